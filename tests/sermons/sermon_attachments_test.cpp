// Attachments: sizes, opening from a private folder, deleting; the date rule.
#include "notes/sermons/sermon_attachments.h"

#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "notes/attached_store_links.h"
#include "support/fake_plugins.h"
#include "userdb/user_errors.h"
#include "userdb/userdb_fixture.h"

namespace tarvene::test {
namespace {

// The label divides by 1024 and stays in KB at any of these sizes: 1536 / 1024 = 1.50 and
// 52,428,800 / 1024 = 51200.00. One byte is about 0.001 KB and rounds to 0.00.
TEST(SermonFileSizeTest, KilobytesWithTwoDecimals) {
  EXPECT_EQ(sermonFileSizeLabel(1536), QStringLiteral("1.50 KB"));
  EXPECT_EQ(sermonFileSizeLabel(52'428'800), QStringLiteral("51200.00 KB"));
  EXPECT_EQ(sermonFileSizeLabel(1), QStringLiteral("0.00 KB"));
}

// Spaces around the date are accepted, but the rest must be ASCII digits in the 4-2-2 form and
// name a real day. 2024 is a leap year and has a February 29, 2023 has none; year 0, full-width
// digits and an added time are refused.
TEST(SermonDateTest, OnlyRealDatesWrittenYyyyMmDd) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-02-29", true},  {" 2024-05-01 ", true}, {"0999-12-31", true},      {"2023-02-29", false},
      {"2024-13-01", false}, {"2024-1-01", false},   {"20240101", false},       {"2024-01-01T10:00", false},
      {"", false},           {"0000-01-01", false},  {"２０２４-01-01", false}, {"2024-04-31", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(isValidSermonDate(QString::fromUtf8(text)), valid) << text;
}

// Points XDG_RUNTIME_DIR at a temporary folder, so a test can tell where an opened file was
// written, and replaces the launcher with a fake that records the URLs it gets. Sermon s1 holds
// one file, f1, and names a note that does not exist until a test writes it.
class SermonAttachmentTest : public UserDbTest {
 protected:
  void SetUp() override {
    attachSermonStore();
    UserDbTest::SetUp();
    ASSERT_TRUE(runtime.isValid());
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The XDG rules ask for a runtime directory that its owner alone can enter.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    fakes = installFakePlugins();
    Sermon s;
    s.uid = "s1";
    s.title = "은혜";
    s.date = "2026-01-04";
    s.note = "n1";
    s.created = s.updated = at(9);
    store().saveSermon(s);
    userDb->execute("INSERT INTO sermon_files VALUES ('f1', 's1', '개요.PDF', ?, ?)", QByteArray("%PDF-1.4"),
                    text(at(9)));
  }
  void TearDown() override {
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    UserDbTest::TearDown();
    attachedStoreLinks().sermons = nullptr;
  }
  SermonStore& store() { return *std::dynamic_pointer_cast<SermonStore>(userDb->sermonStore()); }

  QTemporaryDir runtime;
  QByteArray savedRuntime;
  FakePlugins fakes;
};

TEST_F(SermonAttachmentTest, OpeningWritesIntoAPrivateFolderAndCallsTheLauncher) {
  const auto files = store().listSermonFiles("s1");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size, 8);
  ASSERT_TRUE(openSermonAttachment(store(), files[0]));
  ASSERT_EQ(fakes.urls->opened.size(), 1);
  const QString path = fakes.urls->opened[0].toLocalFile();
  const QFileInfo info(path);
  // The name is the SHA-256 of the file's uid as 64 hex digits plus ".pdf", 68 characters. Nothing
  // of the stored name "개요.PDF" is kept but its extension, in lower case.
  EXPECT_EQ(info.fileName().size(), 68);
  EXPECT_TRUE(info.fileName().endsWith(".pdf"));
  EXPECT_EQ(info.fileName().left(64),
            QString::fromLatin1(QCryptographicHash::hash("f1", QCryptographicHash::Sha256).toHex()));
  EXPECT_TRUE(path.startsWith(runtime.path() + "/"));
  struct stat st {};
  // The mode is read from the folder around the file: 0700 keeps other users out whatever the
  // file's own mode is.
  ASSERT_EQ(::stat(QFile::encodeName(info.absolutePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4"));
}

// Three failures with three outcomes: a launcher that refuses throws, an extension that is not
// accepted throws FormatError although f1 has bytes, and a uid without a row returns false. The
// launcher is still set to fail in the last case, so false also shows that it was not reached.
TEST_F(SermonAttachmentTest, NoViewerAndForeignNamesFail) {
  fakes.urls->succeed = false;
  EXPECT_THROW(openSermonAttachment(store(), store().listSermonFiles("s1")[0]), std::runtime_error);
  SermonFile exe{"f1", "s1", "run.exe", 8, {}};
  EXPECT_THROW(openSermonAttachment(store(), exe), FormatError);
  EXPECT_FALSE(openSermonAttachment(store(), SermonFile{"gone", "s1", "a.pdf", 1, {}}));
}

// The tombstone takes the clock's time, one minute past 12, while the sermon keeps its change time
// of 9.
TEST_F(SermonAttachmentTest, DeletingAFileLeavesItsTombstoneAndTheSermonsTime) {
  clock->advance(std::chrono::minutes(1));
  store().deleteSermonFile("f1");
  EXPECT_TRUE(store().listSermonFiles("s1").empty());
  EXPECT_EQ(store().sermonTombstoneTime("file", "f1"), at(12, 1));
  EXPECT_EQ(store().getSermon("s1")->updated, at(9));
}

// The files go with their sermon, and one tombstone for the sermon stands for them all: f1 gets
// none of its own. The linked note stays.
TEST_F(SermonAttachmentTest, DeletingASermonKeepsItsNote) {
  Note n = initNote();
  n.uid = "n1";
  n.title = "설교 노트";
  userDb->writeNoteRow(n, {});
  store().deleteSermon("s1");
  EXPECT_FALSE(store().getSermon("s1"));
  EXPECT_TRUE(store().listSermonFiles("s1").empty());
  EXPECT_TRUE(store().sermonTombstoneTime("sermon", "s1"));
  EXPECT_FALSE(store().sermonTombstoneTime("file", "f1"));
  EXPECT_TRUE(userDb->findNoteByUid("n1"));
}

}  // namespace
}  // namespace tarvene::test

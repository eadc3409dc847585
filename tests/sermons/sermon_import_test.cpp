// Reading picked documents under the size rules, storing a sermon with its
// documents all or nothing, and the new sermon's note body.
#include "notes/sermons/sermon_import.h"
#include "notes/attached_store_links.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "core/l10n/localize.h"
#include "support/test_support.h"
#include "userdb/user_errors.h"
#include "userdb/userdb_fixture.h"

namespace tarvene::test {
namespace {

// A file of `size` bytes; large ones are sparse, so the 50 MiB cases cost no disk.
QString importFixtureFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
  const QString path = dir.filePath(name);
  QFile file(path);
  // An empty path tells the caller that the file could not be made.
  if (!file.open(QIODevice::WriteOnly)) return {};
  if (size > 0) {
    // One real byte is written and resize extends the file to the wanted length. With size 0 both
    // steps are skipped and the file stays empty.
    file.write("%", 1);
    file.resize(size);
  }
  return path;
}

// 50 * 1024 * 1024 bytes. Two such files come to 104,857,600 bytes, exactly the limit for a batch,
// so one more byte in a third file is too much.
constexpr qint64 kMiB50 = 52'428'800;

TEST(SermonReadImportTest, SizeAndTypeRulesPerFileAndPerBatch) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Both limits are tested on each side: a file of exactly 50 MiB passes and one byte more fails,
  // and the same holds for 100 MiB in a batch. The last case shows that a good file does not save
  // a choice with a bad one.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, qint64>> files;
    bool accepted;
  };
  const Case cases[] = {
      {"an upper-case extension", {{"REPORT.PDF", 10}}, true},
      {"two files of 50 MiB make exactly 100 MiB", {{"a.pdf", kMiB50}, {"b.hwp", kMiB50}}, true},
      {"a third file over 100 MiB", {{"a.pdf", kMiB50}, {"b.hwp", kMiB50}, {"c.txt", 1}}, false},
      {"one byte over 50 MiB", {{"big.pdf", kMiB50 + 1}}, false},
      {"an empty file", {{"empty.txt", 0}}, false},
      {"a type that is not allowed", {{"notes.docm", 10}}, false},
      {"a name without a dot", {{"README", 10}}, false},
      {"a good file before a bad one", {{"good.pdf", 10}, {"bad.exe", 10}}, false},
  };
  for (const Case& c : cases) {
    QStringList paths;
    for (const auto& [name, size] : c.files) paths << importFixtureFile(dir, QString::fromUtf8(name), size);
    if (c.accepted) {
      const auto documents = readImportDocuments(paths);
      ASSERT_EQ(documents.size(), c.files.size()) << c.what;
      for (size_t i = 0; i < documents.size(); ++i) {
        // Documents come back in the order they were picked, under their own names, with letter
        // case kept as in REPORT.PDF.
        EXPECT_EQ(documents[i].name, QString::fromUtf8(c.files[i].first)) << c.what;
        EXPECT_EQ(documents[i].data.size(), c.files[i].second) << c.what;
        EXPECT_EQ(documents[i].uid.size(), 16) << c.what;
      }
    } else {
      try {
        readImportDocuments(paths);
        ADD_FAILURE() << c.what << " was accepted";
      } catch (const std::invalid_argument& error) {
        // Size, type and batch failures share one message, so the text does not tell which rule
        // was broken.
        EXPECT_STREQ(error.what(), "Unsupported file or import batch exceeds 100 MB") << c.what;
      }
    }
    // Removed after each case, so the folder holds the files of one case at a time.
    for (const QString& p : paths) QFile::remove(p);
  }
}

TEST(SermonReadImportTest, AnUnreadableOrMissingFileFailsTheWholeChoice) {
  QTemporaryDir dir;
  const QString good = importFixtureFile(dir, "good.pdf", 10);
  // A folder cannot be opened as a file, even by a user who may read everything.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
  // The two failures have different types: a folder fails on reading with a runtime_error, a
  // missing file is refused as an invalid_argument. Neither type derives from the other, so a
  // caller that wants both must catch both.
  EXPECT_THROW(readImportDocuments({good, dir.filePath("folder.pdf")}), std::runtime_error);
  EXPECT_THROW(readImportDocuments({good, dir.filePath("gone.pdf")}), std::invalid_argument);
}

TEST(SermonReadImportTest, TheWorkerReadsTheSameAndReportsTheSameErrors) {
  QTemporaryDir dir;
  const QString a = importFixtureFile(dir, "설교 1.md", 3);
  const QString b = importFixtureFile(dir, "slides.pptx", 5);
  const auto documents = await(readImportDocumentsInWorker({a, b}));
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0].name, QStringLiteral("설교 1.md"));
  EXPECT_NE(documents[0].uid, documents[1].uid);
  const QString bad = importFixtureFile(dir, "x.exe", 3);
  // The exception thrown while the worker reads must reach the awaiting side with its type kept.
  EXPECT_THROW(await(readImportDocumentsInWorker({a, bad})), std::invalid_argument);
}

TEST(SermonDraftTest, FirstVersionsOfEachFlow) {
  const Sermon fromFiles = draftSermonForDocuments(QStringLiteral("/home/u/Easter 2024.final.pdf"));
  EXPECT_EQ(fromFiles.title, QStringLiteral("Easter 2024.final"));
  EXPECT_TRUE(fromFiles.external);
  EXPECT_FALSE(fromFiles.note);
  // A backslash separates folders too, whatever the platform, so this path gives "주일" and not the
  // whole string.
  EXPECT_EQ(draftSermonForDocuments(QStringLiteral("C:\\docs\\주일.hwp")).title, QStringLiteral("주일"));

  const Sermon fresh = draftNewSermon();
  EXPECT_FALSE(fresh.external);
  // The note's uid is chosen with the draft, before a note exists, and it must differ from the
  // sermon's own uid.
  ASSERT_TRUE(fresh.note);
  EXPECT_EQ(fresh.note->size(), 16);
  EXPECT_NE(*fresh.note, fresh.uid);
  EXPECT_TRUE(fresh.title.isEmpty());
  EXPECT_EQ(fresh.created, fresh.updated);
}

TEST(SermonNoteBodyTest, DateAndPassageLinesThenTheOutline) {
  // The labels and the outline follow the UI language, so it is fixed for the comparison. The
  // numbered lines end in a space, which is part of the expected text.
  const ScopedUiLang korean(UiLang::ko);
  Sermon s;
  s.date = "2024-05-01";
  s.reference = "요 3:16";
  EXPECT_EQ(sermonNoteBody(s),
            QStringLiteral("날짜 : 2024-05-01\n본문 말씀 : 요 3:16\n\n서론\n\n본론\n1. \n2. \n3. \n\n"
                           "적용과 결론\n\n기도\n"));
}

class SermonStoreFilesTest : public UserDbTest {
 protected:
  void SetUp() override {
    attachSermonStore();
    UserDbTest::SetUp();
  }
  void TearDown() override {
    UserDbTest::TearDown();
    attachedStoreLinks().sermons = nullptr;
  }
  // The database hands out its sermon store under a more general type. The cast gives null for
  // another type, so this relies on attachSermonStore having run in SetUp.
  SermonStore& store() { return *std::dynamic_pointer_cast<SermonStore>(userDb->sermonStore()); }
  Sermon sermon() {
    Sermon s;
    s.uid = "s1";
    s.title = "은혜";
    s.date = "2026-01-04";
    s.created = s.updated = at(9);
    return s;
  }
};

TEST_F(SermonStoreFilesTest, StoresTheSermonWithItsDocumentsUnderTheirBaseNames) {
  // Each document is data, name, uid. Both kinds of slash count as separators, so "a/b\c.pdf" is
  // stored as "c.pdf".
  store().saveSermonWithFiles(sermon(), {{"%PDF", "a/b\\c.pdf", "d1"}, {"text", "notes.txt", "d2"}});
  ASSERT_TRUE(store().getSermon("s1"));
  const auto files = store().listSermonFiles("s1");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, QStringLiteral("c.pdf"));
  // Files are stamped with the fixture's clock, at(12), and not with the sermon's own time, at(9).
  EXPECT_EQ(files[0].created, text(at(12)));
  EXPECT_EQ(*store().readSermonFileData("d2"), QByteArray("text"));
}

TEST_F(SermonStoreFilesTest, ABadDocumentOrAFailedInsertStoresNothing) {
  // In turn: an empty document after a good one, a type that is not allowed, an empty uid, and one
  // byte over the size limit. Each must throw.
  const std::vector<std::vector<ImportDocument>> rejected = {
      {{"ok", "a.pdf", "d1"}, {"", "b.pdf", "d2"}},
      {{"ok", "a.exe", "d1"}},
      {{"ok", "a.pdf", ""}},
      {{QByteArray(kMaxSermonFileBytes + 1, 'x'), "a.pdf", "d1"}},
  };
  for (const auto& documents : rejected) {
    try {
      store().saveSermonWithFiles(sermon(), documents);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Unsupported or oversized document");
    }
  }
  // The second insert fails on the repeated uid: the sermon goes back out with the first file.
  EXPECT_ANY_THROW(store().saveSermonWithFiles(sermon(), {{"one", "a.pdf", "d1"}, {"two", "b.pdf", "d1"}}));
  // Checked once after all attempts, so a sermon left behind by any of them would show here.
  EXPECT_FALSE(store().getSermon("s1"));
  EXPECT_EQ(count("sermon_files"), 0);
}

TEST_F(SermonStoreFilesTest, AttachingAddsToAStoredSermonAndStampsItsTime) {
  // The sermon has to be stored first; attaching to an unknown uid is refused.
  EXPECT_THROW(store().attachFilesToSermon("s1", {{"x", "a.pdf", "d1"}}), std::invalid_argument);
  store().saveSermon(sermon());
  // Moves the clock past the sermon's at(9), so the new update time can come only from the
  // attaching.
  clock->setNow(at(13));
  store().attachFilesToSermon("s1", {{"x", "a.pdf", "d1"}});
  EXPECT_EQ(store().getSermon("s1")->updated, at(13));
  EXPECT_EQ(store().getSermon("s1")->title, QStringLiteral("은혜"));
  EXPECT_EQ(store().listSermonFiles("s1").size(), 1u);
}

}  // namespace
}  // namespace tarvene::test

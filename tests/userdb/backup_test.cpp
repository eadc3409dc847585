/*
 * Checks saving the user's records to a JSON file and importing them again, along with the message
 * shown for each outcome. A test queues a path in the fake file dialogs, awaits backupUserData or
 * importBackup, and then looks at the recorded snackbar texts, the counts of reloads and
 * notifications, and the database's own export. The path must be queued before the action runs,
 * because an empty queue stands for a cancelled dialog. The dialogs and the hooks in backupLinks()
 * are reached from outside the fixture, so it prepares them before a test and empties the hooks
 * after it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QWidget>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "core/app_controller.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/backup_actions.h"
#include "userdb_fixture.h"

namespace tarvene::test {
namespace {

class BackupTest : public UserDbTest {
 protected:
  void SetUp() override {
    UserDbTest::SetUp();
    controller.setClock(clock);
    controller.userDatabase = userDb;
    dialogs = std::dynamic_pointer_cast<FakeFileDialogs>(platform::plugins().fileDialogs);
    // The cast gives null if another kind of dialog is installed, and the lines below dereference
    // it.
    ASSERT_TRUE(dialogs);
    dialogs->openAnswers.clear();
    dialogs->saveAnswers.clear();
    // These hooks hold a pointer to the fixture, which is why TearDown has to empty them before it
    // is destroyed.
    backupLinks().showSnackbar = [this](const QString& text) { shown << text; };
    backupLinks().reloadChapterAnnotations = [this](AppController&) { ++reloads; };
    QObject::connect(&controller, &AppController::changed, [this] { ++notified; });
  }
  void TearDown() override {
    backupLinks() = {};
    // The controller gives up its hold on the database before the base class takes its own part
    // down.
    controller.userDatabase.reset();
    UserDbTest::TearDown();
  }

  AppController controller;
  QWidget screen;
  std::shared_ptr<FakeFileDialogs> dialogs;
  QStringList shown;
  int reloads = 0, notified = 0;
};

TEST_F(BackupTest, BackupFileNamePadsMonthAndDay) {
  EXPECT_EQ(backupFileName(QDate(2026, 1, 5)), "tarvene-backup-20260105.json");
}

TEST_F(BackupTest, BackUpThenImportIntoAnotherDevice) {
  userDb->storeVerseMark(VerseMark{43, 3, 16, true, {}, false, {}, 0, at(9)});
  const QString file = path("backup.json");
  dialogs->saveAnswers.push_back(file);
  await(backupUserData(controller, &screen, backupFileName(QDate(2026, 1, 5))));
  EXPECT_EQ(shown, QStringList{QStringLiteral("백업했습니다: ") + file});
  // The file holds exactly the bytes of the export, with nothing added around them.
  EXPECT_EQ(readFile(file), userDb->exportUserData());

  // A fresh database plays the other device, so the mark found after the import can only have come
  // from the file.
  controller.userDatabase = openMemory();
  dialogs->openAnswers.push_back(file);
  await(importBackup(controller, &screen));
  EXPECT_TRUE(controller.userDatabase->findVerseMark(43, 3, 16));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(
      shown.last(),
      "가져왔습니다: 표시 1개, 읽기표 0일, 노트 0편, 포스트잇 0장, 손글씨 0획. 설교 보관함 0편도 확인할 수 있습니다.");
}

TEST_F(BackupTest, CancellingShowsNothing) {
  // No answers are queued, so both actions meet a cancelled dialog.
  await(backupUserData(controller, &screen, "x.json"));
  await(importBackup(controller, &screen));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(notified, 0);
}

TEST_F(BackupTest, FailuresAreReportedAndLoseNothing) {
  // An existing backup survives a write that cannot complete.
  writeFile(path("old.json"), "earlier backup");
  QFile::setPermissions(path("old.json"), QFileDevice::ReadOwner);
  // The folder does not exist, so the write fails and the system's reason is expected in brackets
  // after the path.
  dialogs->saveAnswers.push_back(path("missing-folder/new.json"));
  await(backupUserData(controller, &screen, "x.json"));
  EXPECT_EQ(shown.last(), QStringLiteral("백업 파일을 저장하지 못했습니다: ") + path("missing-folder/new.json") +
                              QStringLiteral(" (No such file or directory)"));

  dialogs->openAnswers.push_back(path("nothing-here.json"));
  await(importBackup(controller, &screen));
  EXPECT_EQ(shown.last(), QStringLiteral("백업 파일을 읽지 못했습니다: ") + path("nothing-here.json"));

  // These parse as JSON but have the wrong shape: a list, another format name or none, and marks
  // given as an object although the format name is right. They share one message.
  for (const char* content : {"[1, 2]", "[]", R"({"format": "something-else"})", R"({"foo": 1})",
                              R"({"format": "tarvene-user", "marks": {"b": 1}})"}) {
    writeFile(path("other.json"), content);
    dialogs->openAnswers.push_back(path("other.json"));
    await(importBackup(controller, &screen));
    EXPECT_EQ(shown.last(), "가져오지 못했습니다: 타르벤 백업 파일이 아닙니다") << content;
  }
  // Not JSON at all: the parser's own reason, behind a fixed prefix.
  writeFile(path("other.json"), "not json");
  dialogs->openAnswers.push_back(path("other.json"));
  await(importBackup(controller, &screen));
  EXPECT_TRUE(shown.last().startsWith(QStringLiteral("가져오지 못했습니다: JSON 파일이 아닙니다: "))) << shown.last().toStdString();
  EXPECT_TRUE(shown.last().contains(QStringLiteral("parse error"))) << shown.last().toStdString();
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(readFile(path("old.json")), "earlier backup");
}

// A backup holds everything the user wrote: it is the user's alone under a
// loose umask, and a disk that fills up is named as the reason.
TEST_F(BackupTest, TheBackupIsPrivateAndAFullDiskIsNamed) {
  std::string why;
  // Only the child goes on to the checks below. When they have already run there, this process
  // returns, and where no namespace can be had the test is skipped with the reason.
  switch (inOwnMountNamespace(QStringLiteral("BackupTest.TheBackupIsPrivateAndAFullDiskIsNamed"), &why)) {
    case MountNamespace::ran: return;
    case MountNamespace::unavailable: GTEST_SKIP() << why;
    case MountNamespace::child: break;
  }
  // Under this umask a file created in the ordinary way would be readable by group and others, so
  // the 0600 found below must come from the backup code itself.
  const mode_t umaskBefore = ::umask(022);
  dialogs->saveAnswers.push_back(path("private.json"));
  await(backupUserData(controller, &screen, "x.json"));
  ::umask(umaskBefore);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path("private.json")).constData(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // More marks than a 16 KiB disk holds.
  for (int verse = 1; verse <= 24; ++verse)
    userDb->storeVerseMark(
        VerseMark{1, 1, verse, true, {}, false, QString(1000, QLatin1Char('a' + verse % 26)), 0, at(9)});
  ASSERT_TRUE(QDir().mkpath(path("disk")));
  const SmallFileSystem disk(path("disk"), 16 * 1024);
  if (!disk.mounted()) GTEST_SKIP();
  dialogs->saveAnswers.push_back(path("disk/backup.json"));
  await(backupUserData(controller, &screen, "x.json"));
  // The reason is built with strerror, so the check follows the wording of the system it runs on.
  EXPECT_EQ(shown.last(), QStringLiteral("백업 파일을 저장하지 못했습니다: ") + path("disk/backup.json") +
                              QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                              QStringLiteral(")"));
  // A write that ran out of space must not leave a partial backup under the chosen name.
  EXPECT_FALSE(QFileInfo::exists(path("disk/backup.json")));
}

TEST_F(BackupTest, NoSnackbarOnceTheScreenIsGone) {
  auto* gone = new QWidget;
  // The pointer turns null when the widget is deleted, so the action is started with no screen.
  // The file is still written; only the message is left out.
  QPointer<QWidget> pointer(gone);
  delete gone;
  dialogs->saveAnswers.push_back(path("b.json"));
  await(backupUserData(controller, pointer, "b.json"));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_TRUE(QFile::exists(path("b.json")));
}

// Files that would crash, exhaust memory or block the window are refused with a
// message, and the records stay as they were.
TEST_F(BackupTest, HostileFilesAreRefusedAndChangeNothing) {
  userDb->storeVerseMark(VerseMark{43, 3, 16, true, {}, false, {}, 0, at(9)});
  // The export serves as a snapshot, compared again after each refused file.
  const QByteArray before = userDb->exportUserData();

  // The brackets nest 200,000 deep where the message allows 64, enough to exhaust the stack of a
  // parser that recurses without a limit.
  const QByteArray deep = QByteArray(R"({"format": "tarvene-user", "sermons": [{"uid": "s", "outline": )") +
                          QByteArray(200000, '[') + QByteArray(200000, ']') + "}]}";
  writeFile(path("deep.json"), deep);
  {
    // Sparse, one byte past the limit: nothing of it needs to be written or read.
    QFile big(path("big.json"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kMaxBackupFileBytes + 1));
  }
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.json")).constData(), 0600), 0);
  // The link leads to a device that never reaches an end, so reading until the end would go on
  // filling memory.
  QFile::link(QStringLiteral("/dev/zero"), path("zero.json"));
  QDir().mkpath(path("folder.json"));

  struct Case {
    const char* file;
    QString message;
  };
  // The first two are ordinary files refused for their content or size. The other three are not
  // regular files and are reported as unreadable, with their path.
  const Case cases[] = {
      {"deep.json", QStringLiteral("가져오지 못했습니다: JSON이 너무 깊이 중첩되어 있습니다 (최대 64단계)")},
      {"big.json", QStringLiteral("가져오지 못했습니다: 백업 파일이 너무 큽니다 (최대 256MB)")},
      {"fifo.json", QStringLiteral("백업 파일을 읽지 못했습니다: ") + path("fifo.json")},
      {"zero.json", QStringLiteral("백업 파일을 읽지 못했습니다: ") + path("zero.json")},
      {"folder.json", QStringLiteral("백업 파일을 읽지 못했습니다: ") + path("folder.json")},
  };
  for (const Case& c : cases) {
    dialogs->openAnswers.push_back(path(c.file));
    await(importBackup(controller, &screen));
    EXPECT_EQ(shown.last(), c.message) << c.file;
    EXPECT_EQ(userDb->exportUserData(), before) << c.file;
  }
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(reloads, 0);
}

TEST_F(BackupTest, RowsLeftOutAreReported) {
  // The mark and the note are good. The image's data is not base64 and the lesson has nothing but
  // a date, which makes the two items reported as left out.
  writeFile(path("partly.json"), R"({"format": "tarvene-user", "marks": [{"b": 1, "c": 1, "v": 1, "bookmark": true}],
    "notes": [{"uid": "n", "title": "t"}], "note_images": [{"id": "i", "note": "n", "data": "%%%"}],
    "daily_lessons": [{"date": "2026-01-01"}]})");
  dialogs->openAnswers.push_back(path("partly.json"));
  await(importBackup(controller, &screen));
  EXPECT_EQ(shown.last(),
            "가져왔습니다: 표시 1개, 읽기표 0일, 노트 1편, 포스트잇 0장, 손글씨 0획. 설교 보관함 0편도 확인할 수 "
            "있습니다. 읽을 수 없는 항목 2개는 가져오지 않았습니다.");
  // Leaving items out does not make the import a failure: the rest is stored and the change is
  // announced once.
  EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace tarvene::test

/*
 * Checks the tables a user database is given, the upgrade of a file with fewer columns, and what
 * opening does with a file that is damaged, too open, unreachable or read-only. The schema tests
 * work on the fixture's userDb. The opening tests close it first and call openUserDatabase with a
 * controller, whose pendingNotice and notSavedFlag show what the user would be told. A damaged
 * file is moved aside and replaced by a new one, while a file that cannot be opened for writing is
 * left in place and the session runs in memory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <set>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_controller.h"
#include "support/test_support.h"
#include "userdb/open_user_database.h"
#include "userdb/user_schema.h"
#include "userdb_fixture.h"

namespace tarvene::test {
namespace {

// Gives entries such as "table marks" or "index ink_place". SQLite's own objects, among them the
// automatic indexes behind UNIQUE, are left out because their names start with sqlite_.
std::set<QString> schemaObjects(db::Database& db) {
  std::set<QString> names;
  auto st = db.prepare("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
  while (st.step()) names.insert(st.text(0));
  return names;
}

using SchemaTest = UserDbTest;

TEST_F(SchemaTest, FreshFileHasEveryTableAndIndex) {
  const std::set<QString> expected{"table visits",
                                   "table daily_lessons",
                                   "table marks",
                                   "table plan_progress",
                                   "table stickies",
                                   "index stickies_place",
                                   "table notes",
                                   "table note_refs",
                                   "index note_refs_place",
                                   "table ink",
                                   "index ink_place",
                                   "table vocab",
                                   "table note_images",
                                   "table deleted",
                                   "table sermons",
                                   "table sermon_files",
                                   "index sermon_files_parent",
                                   "table sermon_deleted",
                                   "table prayers",
                                   "table prayer_deleted"};
  // Comparing whole sets catches an unexpected object as well as a missing one, so a new table or
  // index has to be added to the list above.
  EXPECT_EQ(schemaObjects(userDb->connection()), expected);
  // Migrated columns come after the created ones.
  QStringList columns;
  auto info = userDb->connection().prepare("PRAGMA table_info(marks)");
  while (info.step()) columns << info.text("name");
  // Underline and stars stand after updated because SQLite appends an added column at the end.
  // Code that reads this table by position depends on that order.
  EXPECT_EQ(columns.join(','), "book,chapter,verse,bookmark,color,note,updated,underline,stars");
}

TEST_F(SchemaTest, SecondOpenChangesNothing) {
  // SQLite raises this number whenever the schema changes, so an equal value after reopening shows
  // that no table, index or column was made again.
  const auto version = userDb->connection().scalarInt("PRAGMA schema_version");
  userDb.reset();
  userDb = open(path());
  EXPECT_EQ(userDb->connection().scalarInt("PRAGMA schema_version"), version);
}

// Builds marks, plan_progress and notes without the later columns, puts one row in each, and lets
// a normal open upgrade the file. The rows must survive and read the defaults of the added
// columns.
TEST_F(SchemaTest, OldFileGainsTheMissingColumnsWithDefaults) {
  userDb.reset();
  {
    // The inner block ends this connection before the same file is opened through the fixture.
    auto old = db::Database::open(path(QStringLiteral("old.sqlite")), db::OpenMode::ReadWriteCreate);
    old.exec(
        "CREATE TABLE marks (book INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT NULL, "
        "bookmark INTEGER NOT NULL DEFAULT 0, color INTEGER, note TEXT, updated TEXT NOT NULL, "
        "PRIMARY KEY (book, chapter, verse)) WITHOUT ROWID;"
        "CREATE TABLE plan_progress (plan TEXT NOT NULL, day INTEGER NOT NULL, done_at TEXT NOT NULL, "
        "PRIMARY KEY (plan, day)) WITHOUT ROWID;"
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, title TEXT NOT NULL, "
        "body TEXT NOT NULL, created TEXT NOT NULL, updated TEXT NOT NULL);"
        "INSERT INTO marks VALUES (43, 3, 16, 1, 2, NULL, '2026-01-05T09:00:00.000');"
        "INSERT INTO plan_progress VALUES ('mcheyne', 3, '2026-01-05T09:00:00.000');"
        "INSERT INTO notes VALUES (1, '0123456789abcdef', 'T', 'B', '2026-01-05T09:00:00.000', "
        "'2026-01-05T09:00:00.000');");
  }
  userDb = open(path(QStringLiteral("old.sqlite")));
  auto& db = userDb->connection();
  for (const auto& [table, column] : std::vector<std::pair<const char*, const char*>>{{"marks", "underline"},
                                                                                      {"marks", "stars"},
                                                                                      {"plan_progress", "version"},
                                                                                      {"plan_progress", "mode"},
                                                                                      {"notes", "rich"},
                                                                                      {"notes", "look"}})
    EXPECT_TRUE(db.columnExists(table, column)) << table << "." << column;
  auto mark = db.prepare("SELECT underline, stars FROM marks");
  ASSERT_TRUE(mark.step());
  // Marks written before the columns existed read as not underlined and without stars.
  EXPECT_EQ(mark.int64(0), 0);
  EXPECT_EQ(mark.int64(1), 0);
  auto plan = db.prepare("SELECT mode, version FROM plan_progress");
  ASSERT_TRUE(plan.step());
  // Mode has a default for old rows, while version stays NULL because nothing was recorded for it.
  EXPECT_EQ(plan.text(0), "read");
  EXPECT_TRUE(plan.isNull(1));
  auto note = db.prepare("SELECT rich, look FROM notes");
  ASSERT_TRUE(note.step());
  EXPECT_TRUE(note.isNull(0));
  EXPECT_TRUE(note.isNull(1));
  // The old row's colour index 2 still reads as blue, so the order of the colours is part of the
  // file format.
  EXPECT_EQ(userDb->findVerseMark(43, 3, 16)->highlight, HighlightColor::blue);
}

// The extended code 267 is 256 + 11; its low byte is 11, so it counts as corrupt like the plain
// code.
TEST(CorruptError, OnlyCorruptAndNotADatabaseCount) {
  const std::pair<int, bool> cases[] = {{11, true}, {26, true}, {267, true}, {14, false}, {19, false}, {0, false}};
  for (const auto& [code, corrupt] : cases)
    EXPECT_EQ(isCorruptDatabaseError(db::SqliteError(code & 0xff, code, "x")), corrupt) << code;
  // The type of the error decides, not its wording: the same message in another exception does not
  // count.
  EXPECT_FALSE(isCorruptDatabaseError(std::runtime_error("database disk image is malformed")));
}

// Starts from a closed database so that a test can damage, replace or lock the file itself. The
// base SetUp has to run first, since it makes the clock handed to the controller and has already
// created the file at path().
class OpenTest : public UserDbTest {
 protected:
  void SetUp() override {
    UserDbTest::SetUp();
    userDb.reset();
    controller.setClock(clock);
  }
  AppController controller;
};

TEST_F(OpenTest, RandomBytesAreMovedAsideWithTheirCompanions) {
  QByteArray junk(8192, '\0');
  for (auto& b : junk) b = char(QRandomGenerator::global()->bounded(256));
  writeFile(path(), junk);

  auto opened = openUserDatabase(controller, path());
  // The clock stands still, so the name built from it here equals the one built during the open.
  const QString moved = path() + ".broken-" + QString::number(clock->nowMs());
  EXPECT_EQ(readFile(moved), junk);
  ASSERT_TRUE(controller.pendingNotice.has_value());
  EXPECT_TRUE(controller.pendingNotice->contains(moved));
  // The replacement is a real file, so records are being saved although a notice is pending.
  EXPECT_FALSE(controller.notSavedFlag);
  // The new file works and is kept.
  EXPECT_FALSE(opened->inMemory());
  EXPECT_TRUE(opened->recordVisit(clock->now()));
  // Closed before the second open, which has to find the visit on disk.
  opened.reset();
  auto again = openUserDatabase(controller, path());
  EXPECT_EQ(again->visitDates().size(), 1u);
}

// The user's records, with the files SQLite keeps beside them, are the user's
// alone under a loose umask; a file an earlier version left open is closed.
TEST_F(OpenTest, TheDatabaseAndItsCompanionsAreTheUsersAlone) {
  // Under this mask a new file would usually get mode 0644. The mask belongs to the whole process
  // and is put back below for the tests that follow.
  const mode_t umaskBefore = ::umask(022);
  const auto modeOf = [](const QString& file) {
    struct stat info {};
    // A failed stat gives 0, which cannot pass for 0600.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 0777 : 0u;
  };
  {
    auto opened = openUserDatabase(controller, path());
    EXPECT_TRUE(opened->recordVisit(clock->now()));
    EXPECT_EQ(modeOf(path()), 0600u);
    // Which companions exist depends on the journal mode, so those found are checked and the
    // others passed over.
    for (const char* companion : {"-journal", "-wal", "-shm"})
      if (QFileInfo::exists(path() + companion)) {
        EXPECT_EQ(modeOf(path() + companion), 0600u) << companion;
      }
  }
  ::chmod(QFile::encodeName(path()).constData(), 0644);
  // Opening must narrow the 0644 set above back to 0600 and keep the visit already recorded.
  auto again = openUserDatabase(controller, path());
  ::umask(umaskBefore);
  EXPECT_EQ(modeOf(path()), 0600u);
  EXPECT_EQ(again->visitDates().size(), 1u);
}

TEST_F(OpenTest, AnUnopenableFolderFallsBackToMemory) {
  // A plain file stands where the path needs a folder, so neither opening nor creating the
  // database can succeed, even for root.
  writeFile(path("blocker"), "a file where a folder should be");
  auto opened = openUserDatabase(controller, path("blocker") + "/user.sqlite");
  EXPECT_TRUE(opened->inMemory());
  EXPECT_TRUE(controller.notSavedFlag);
  ASSERT_TRUE(controller.pendingNotice.has_value());
  EXPECT_TRUE(
      controller.pendingNotice->startsWith(QStringLiteral("내 기록 파일을 열 수 없어 이번에는 저장되지 않습니다: ")));
  // Everything works; nothing reaches a disk.
  opened->storeVerseMark(VerseMark{1, 1, 1, true, {}, false, {}, 0, clock->now()});
  EXPECT_TRUE(opened->findVerseMark(1, 1, 1).has_value());
  EXPECT_FALSE(QFileInfo::exists(path("blocker") + "/user.sqlite"));
}

// A file the process may not write: SQLite opens it read-only without a word.
// Root writes through permissions, so for root the file is made immutable.
bool makeUnwritable(const QString& file) {
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // For other users the permission bits are enough.
  if (::geteuid() != 0) return true;
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // The current flags are read first so that setting the immutable one keeps the rest.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags |= FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  // False when the file system has no such flag or refuses it; the caller then skips its test.
  return ok;
}

// Undoes makeUnwritable. The immutable flag has to go first, because Linux refuses to change the
// permissions of an immutable file, and the temporary folder could not be removed with it inside.
void makeWritable(const QString& file) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
  if (fd >= 0) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(OpenTest, AReadOnlyFileFallsBackToMemoryAndIsLeftAlone) {
  {
    auto first = openUserDatabase(controller, path());
    first->storeVerseMark(VerseMark{1, 1, 1, true, {}, false, {}, 0, clock->now()});
  }
  // Taken after the first database is closed, so the bytes are final when compared at the end.
  const QByteArray before = readFile(path());
  if (!makeUnwritable(path())) GTEST_SKIP() << "this file system cannot make a file unwritable for root";
  // Clears what the first open may have left, so that the notice checked below comes from the
  // second.
  controller.pendingNotice.reset();
  std::shared_ptr<UserDatabase> opened;
  ASSERT_NO_THROW(opened = openUserDatabase(controller, path()));
  // A write is where a silently read-only connection would fail; in memory it goes through.
  EXPECT_NO_THROW(opened->recordVisit(clock->now()));
  EXPECT_TRUE(opened->inMemory());
  EXPECT_TRUE(controller.notSavedFlag);
  ASSERT_TRUE(controller.pendingNotice.has_value());
  EXPECT_TRUE(
      controller.pendingNotice->startsWith(QStringLiteral("내 기록 파일을 열 수 없어 이번에는 저장되지 않습니다: ")));
  opened.reset();
  makeWritable(path());
  EXPECT_EQ(readFile(path()), before);
  // Being unwritable is not damage, so the file must not be moved aside as broken.
  EXPECT_TRUE(QDir(QFileInfo(path()).absolutePath()).entryList({QStringLiteral("*.broken-*")}).isEmpty());
}

TEST_F(OpenTest, MoveAsideTakesTheCompanionsAndNeverOverwritesAnEarlierMove) {
  writeFile(path(), "one");
  writeFile(path() + "-journal", "hot journal");
  writeFile(path() + "-wal", "wal");
  // Takes the name that time 1000 would give, so the move has to go on to 1001.
  writeFile(path() + ".reset-1000", "earlier");
  const MovedAside moved = moveDatabaseAside(path(), QStringLiteral("reset"), 1000);
  EXPECT_FALSE(moved.error);
  EXPECT_EQ(moved.database, path() + ".reset-1001");
  // The database comes first, then its companions under the same new stem, which keeps a journal
  // with the database it belongs to. There was no -shm file, so none is listed.
  EXPECT_EQ(moved.moved, QStringList({moved.database, moved.database + "-journal", moved.database + "-wal"}));
  EXPECT_EQ(readFile(moved.database + "-journal"), "hot journal");
  EXPECT_EQ(readFile(moved.database + "-wal"), "wal");
  EXPECT_FALSE(QFileInfo::exists(path() + "-journal"));
  EXPECT_EQ(readFile(path() + ".reset-1000"), "earlier");
  EXPECT_EQ(readFile(moved.database), "one");
}

}  // namespace
}  // namespace tarvene::test

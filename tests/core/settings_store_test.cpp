/*
 * Checks the JSON settings file through a full round trip and through the ways in which opening it
 * can go wrong. Setters change the store at once while the file is written separately, so a test
 * calls waitForWrites before it looks at the disk or loads the file into a second store. Opening
 * has three outcomes for a bad file: broken content is moved aside and the store starts empty, an
 * unreadable file stays in place and the store works in memory, and a broken file that cannot be
 * moved makes the open throw. The names of moved files contain the time from the shared Clock, so
 * tests that check them install a FakeClock first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/settings_store.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Gives each test its own temporary folder, which is deleted with the fixture, and collects the
// debug log lines.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("settings.json"));
    // The sink holds a pointer to this fixture, so TearDown has to clear it before the fixture is
    // destroyed.
    setDebugLogSink([this](const QString& line) { log << line; });
  }
  void TearDown() override {
    setDebugLogSink(nullptr);
    // The clock is shared by the whole process; a fake one left behind would give later tests its
    // fixed time.
    Clock::setInstance(nullptr);
  }
  // Lists the moved-aside copies with the given tag. Only files count, not folders of such a name.
  QStringList asideFiles(const QString& tag) const {
    return QDir(dir.path()).entryList({QStringLiteral("settings.json.") + tag + QStringLiteral("-*")}, QDir::Files);
  }
  QTemporaryDir dir;
  QString path;
  QStringList log;
};

TEST_F(SettingsStoreTest, TypedValuesSurviveReopening) {
  {
    auto store = openSettingsStore(path);
    store->setString(QStringLiteral("uiLang"), QStringLiteral("zh"));
    store->setBool(QStringLiteral("showGuide"), false);
    // Larger than 32 bits can hold, so a narrower integer anywhere on the way would show.
    store->setInt(QStringLiteral("lastAutomaticUpdateCheckMs"), 1767600000123LL);
    store->setDouble(QStringLiteral("fontScale"), 1.25);
    // A whole number stored as a double must still read back as a double.
    store->setDouble(QStringLiteral("readRate"), 1.0);
    store->setStringList(QStringLiteral("parallels"), {QStringLiteral("kjv"), QStringLiteral("웹")});
    store->setString(QStringLiteral("gone"), QStringLiteral("x"));
    // Removing must reach the file too, or the key would be back after the next load.
    store->remove(QStringLiteral("gone"));
    store->waitForWrites();
  }
  auto store = SettingsStore::load(path);
  EXPECT_EQ(store->getString(QStringLiteral("uiLang")), QStringLiteral("zh"));
  EXPECT_EQ(store->getBool(QStringLiteral("showGuide")), false);
  EXPECT_EQ(store->getInt(QStringLiteral("lastAutomaticUpdateCheckMs")), 1767600000123LL);
  EXPECT_EQ(store->getDouble(QStringLiteral("fontScale")), 1.25);
  EXPECT_EQ(store->getDouble(QStringLiteral("readRate")), 1.0);
  EXPECT_EQ(store->getStringList(QStringLiteral("parallels")),
            (QStringList{QStringLiteral("kjv"), QStringLiteral("웹")}));
  EXPECT_FALSE(store->contains(QStringLiteral("gone")));
}

// The get functions return nullopt for a missing or mistyped key; flag, integer and real take a
// default to return instead, and textList gives an empty list.
TEST_F(SettingsStoreTest, AbsentOrMistypedKeysGiveTheDefault) {
  auto store = SettingsStore::inMemory();
  store->setString(QStringLiteral("showGuide"), QStringLiteral("yes"));
  EXPECT_EQ(store->getBool(QStringLiteral("showGuide")), std::nullopt);
  EXPECT_TRUE(store->flag(QStringLiteral("showGuide"), true));
  EXPECT_EQ(store->integer(QStringLiteral("book"), 1), 1);
  EXPECT_EQ(store->real(QStringLiteral("lineHeight"), 1.7), 1.7);
  EXPECT_EQ(store->textList(QStringLiteral("history")), QStringList{});
  store->setInt(QStringLiteral("chapter"), 3);
  EXPECT_EQ(store->getDouble(QStringLiteral("chapter")), 3.0);  // an integer reads as a double too
}

TEST_F(SettingsStoreTest, ManyQuickWritesLandInOrderAndWhole) {
  auto store = openSettingsStore(path);
  // Many writes are requested before the first need be finished. An older one landing last would
  // leave a value below 199 in the file.
  for (int i = 0; i < 200; ++i) store->setInt(QStringLiteral("chapter"), i);
  store->waitForWrites();
  EXPECT_EQ(SettingsStore::load(path)->getInt(QStringLiteral("chapter")), 199);
  // Neither a temporary file nor a moved-aside copy may remain beside settings.json.
  EXPECT_TRUE(
      QDir(dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("settings.json.*")}, QDir::Files).isEmpty());
}

TEST_F(SettingsStoreTest, BrokenFileIsMovedAsideAndTheStoreOpensEmpty) {
  auto clock = std::make_shared<FakeClock>(QDateTime::fromMSecsSinceEpoch(1767600000123LL));
  Clock::setInstance(clock);
  // Three kinds of broken: JSON that is cut off, valid JSON that is not an object, and an empty
  // file.
  for (const QByteArray& broken : {QByteArray("{\"uiLang\": "), QByteArray("[1, 2]"), QByteArray("")}) {
    SCOPED_TRACE(broken.toStdString());
    test::writeFile(path, broken);
    log.clear();
    auto store = openSettingsStore(path);
    EXPECT_TRUE(store->keys().isEmpty());
    const QString aside = path + QStringLiteral(".broken-1767600000123");
    EXPECT_EQ(test::readFile(aside), broken);
    // Two lines in this order: why the file could not be opened, then where it went.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("설정 파일을 열지 못함: ")));
    EXPECT_EQ(log[1], QStringLiteral("깨진 설정 파일을 옮김: ") + aside);
    // The next run finds a valid new file.
    store->setBool(QStringLiteral("welcomeDismissed"), true);
    store->waitForWrites();
    EXPECT_EQ(openSettingsStore(path)->getBool(QStringLiteral("welcomeDismissed")), true);
    // The clock shows the same time in every round, so the next copy gets this same name and the
    // old one has to go first.
    QFile::remove(aside);
    QFile::remove(path);
    clock->advance(std::chrono::milliseconds(1));
    clock->setNow(QDateTime::fromMSecsSinceEpoch(1767600000123LL));
  }
}

TEST_F(SettingsStoreTest, OpeningReplacesTheProcessInstance) {
  auto store = openSettingsStore(path);
  EXPECT_EQ(SettingsStore::instance(), store);
}

TEST_F(SettingsStoreTest, MoveFileAside) {
  // A missing file is no error: there is nothing to move and nothing is logged.
  EXPECT_EQ(moveFileAside(dir.filePath(QStringLiteral("missing.sqlite"))), std::nullopt);
  EXPECT_TRUE(log.isEmpty());

  auto clock = std::make_shared<FakeClock>(QDateTime::fromMSecsSinceEpoch(1700000000999LL));
  Clock::setInstance(clock);
  const QString file = dir.filePath(QStringLiteral("user.sqlite"));
  test::writeFile(file, "data");
  const auto moved = moveFileAside(file, QStringLiteral("reset"));
  ASSERT_TRUE(moved);
  // The new name is the old one plus the tag and the clock's time in milliseconds.
  EXPECT_EQ(*moved, file + QStringLiteral(".reset-1700000000999"));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(test::readFile(*moved), QByteArray("data"));
}

// A settings file that cannot be read is not known to be broken: it stays
// where it is, under its name, and the run keeps its settings in memory.
TEST_F(SettingsStoreTest, UnreadableFileIsLeftInPlaceAndNeverWrittenOver) {
  Clock::setInstance(std::make_shared<FakeClock>(QDateTime::fromMSecsSinceEpoch(42)));
  // A folder in its place cannot be opened, even by root.
  test::writeFile(path + QStringLiteral("/inside"), "x");
  auto store = openSettingsStore(path);
  ASSERT_TRUE(store->unreadableReason().has_value());
  EXPECT_TRUE(store->unreadableReason()->startsWith(path));
  EXPECT_TRUE(store->keys().isEmpty());
  store->setString(QStringLiteral("uiLang"), QStringLiteral("en"));
  // Waiting gives any write that was wrongly started the time to land before the folder is
  // checked.
  store->waitForWrites();
  EXPECT_EQ(store->getString(QStringLiteral("uiLang")), QStringLiteral("en"));
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(test::readFile(path + QStringLiteral("/inside")), QByteArray("x"));
  EXPECT_TRUE(asideFiles(QStringLiteral("broken")).isEmpty());
  // Folders are searched as well, because here the thing that might have been moved aside is
  // itself a folder.
  EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("settings.json.*")}, QDir::Files | QDir::Dirs).isEmpty());
  // A readable file again is read as before.
  QDir(path).removeRecursively();
  // Nothing stands at the path now, and a missing file is an ordinary first start, not an
  // unreadable one.
  EXPECT_FALSE(openSettingsStore(path)->unreadableReason().has_value());
}

TEST_F(SettingsStoreTest, UnmovableBrokenFileFailsTheOpen) {
  // The name it would move to is taken by a folder, so the rename fails (even for root).
  Clock::setInstance(std::make_shared<FakeClock>(QDateTime::fromMSecsSinceEpoch(42)));
  test::writeFile(path, "not json");
  // The clock stands at 42, so this folder has exactly the name the broken file would be given.
  test::writeFile(path + QStringLiteral(".broken-42/keep"), "x");
  // Opening an empty store here would let the next write replace the only copy of the old content,
  // so the open fails instead.
  EXPECT_THROW(openSettingsStore(path), SettingsLoadError);
  EXPECT_EQ(test::readFile(path), QByteArray("not json"));
  EXPECT_TRUE(log.last().startsWith(QStringLiteral("옮기지 못함 ") + path + QStringLiteral(": ")));
}

}  // namespace
}  // namespace tarvene

/*
 * Drives the sync service against a real temporary folder, with in-memory settings, a user
 * database on disk and a fake clock hung on one controller. Each test sets modes and folders
 * through the settings or setSyncFolder, awaits the tasks, and reads the outcome from return
 * values, from the controller's message and state, and from the device's own file in the shared
 * folder. In these tests syncNow reports a refused or failed run as nullopt plus a message rather
 * than by throwing. setSyncFolder already runs a sync, so tests that ask whether a later one wrote
 * anything delete the own file first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "core/sync_links.h"
#include "support/test_support.h"
#include "sync/sync_service.h"
#include "sync/sync_setup.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

class SyncServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_shared<AppController>();
    controller->setClock(clock.clock);
    controller->settingsStore = SettingsStore::inMemory();
    controller->userDatabase =
        UserDatabase::init(db::Database::open(dir.filePath(QStringLiteral("user.sqlite")), db::OpenMode::ReadWriteCreate));
    // The id becomes part of the name of the file this device writes. ownFile() spells the same
    // digits out, so the two have to change together.
    controller->deviceId = QStringLiteral("dddd000000000004");
    shared = dir.filePath(QStringLiteral("shared"));
    // The folder has to exist beforehand: a configured folder that is not there makes the run
    // fail, as the test with "gone" shows.
    QDir().mkpath(shared);
  }
  QString ownFile() const { return QDir(shared).filePath(QStringLiteral("tarvene-sync-dddd000000000004.json")); }
  // Members are destroyed in reverse order, so the controller is let go before dir removes the
  // folder holding its user.sqlite, and before the clock it was given goes away.
  test::UseFakeClock clock;
  QTemporaryDir dir;
  QString shared;
  std::shared_ptr<AppController> controller;
};

TEST_F(SyncServiceTest, ModesFollowTheSettings) {
  auto& settings = controller->settings();
  struct Case {
    std::optional<const char*> mode;
    std::optional<const char*> folder;
    SyncMode expected;
    bool hasFolder;
  };
  // An explicit mode wins, and only without one does a stored folder switch folder mode on. A path
  // is reported in folder mode alone: "google" with a folder set still gives none.
  const Case cases[] = {
      {std::nullopt, std::nullopt, SyncMode::off, false},
      {std::nullopt, "/some/folder", SyncMode::folder, true},  // an installation with only the folder
      {"off", "/some/folder", SyncMode::off, false},
      {"folder", "/some/folder", SyncMode::folder, true},
      {"google", "/some/folder", SyncMode::google, false},
      {"folder", nullptr, SyncMode::folder, false},  // and its run fails (below)
  };
  for (const Case& c : cases) {
    // Settings outlive a round of the loop. Without the removal the last row would still find the
    // "/some/folder" of the row before it and report a folder.
    settings.remove(QStringLiteral("syncMode"));
    settings.remove(QStringLiteral("syncFolder"));
    if (c.mode) settings.setString(QStringLiteral("syncMode"), QString::fromLatin1(*c.mode));
    // The folder can be absent in two ways, as nullopt or as an engaged optional holding nullptr.
    // Both leave the key unset, hence the double check.
    if (c.folder && *c.folder) settings.setString(QStringLiteral("syncFolder"), QString::fromLatin1(*c.folder));
    EXPECT_EQ(currentSyncMode(*controller), c.expected) << c.mode.value_or("-") << " " << (c.folder ? *c.folder : "-");
    EXPECT_EQ(syncFolderPath(*controller).has_value(), c.hasFolder);
  }
}

TEST_F(SyncServiceTest, AFolderTurnsSyncOnAndOffAgain) {
  test::await(setSyncFolder(*controller, shared));
  EXPECT_EQ(currentSyncMode(*controller), SyncMode::folder);
  // No syncNow was called: the file and lastSyncAt come from the sync that setSyncFolder itself
  // runs.
  EXPECT_TRUE(QFileInfo::exists(ownFile()));
  EXPECT_TRUE(syncState(*controller).lastSyncAt);
  EXPECT_TRUE(controller->periodicSyncTimer);
  test::await(setSyncFolder(*controller, std::nullopt));
  EXPECT_EQ(currentSyncMode(*controller), SyncMode::off);
  // The key has to be gone as well, since a folder left behind without a mode would read as folder
  // mode again.
  EXPECT_FALSE(controller->settings().contains(QStringLiteral("syncFolder")));
  EXPECT_FALSE(controller->periodicSyncTimer);
  EXPECT_EQ(test::await(syncNow(*controller)), std::nullopt);
}

TEST_F(SyncServiceTest, AVanishedFolderIsAFailureWithItsPath) {
  controller->settings().setString(QStringLiteral("syncMode"), QStringLiteral("folder"));
  // Folder mode without a folder fails; it never syncs into the current folder.
  EXPECT_EQ(test::await(syncNow(*controller)), std::nullopt);
  EXPECT_EQ(controller->syncMessage, QStringLiteral("동기화 폴더가 정해지지 않았습니다: "));
  // QDir takes an empty path for the current directory, so a missing folder passed on as an empty
  // string would leave its file here.
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("tarvene-sync-dddd000000000004.json"))));
  controller->settings().setString(QStringLiteral("syncFolder"), dir.filePath(QStringLiteral("gone")));
  EXPECT_EQ(test::await(syncNow(*controller)), std::nullopt);
  ASSERT_TRUE(controller->syncMessage);
  EXPECT_EQ(*controller->syncMessage, QStringLiteral("동기화 폴더가 없습니다: ") + dir.filePath(QStringLiteral("gone")));
  // A failed run leaves no sync time, and it has to clear syncRunning too, or the service would
  // look busy from then on.
  EXPECT_FALSE(syncState(*controller).lastSyncAt);
  EXPECT_FALSE(controller->syncRunning);
}

TEST_F(SyncServiceTest, AnUnsavedDatabaseNeverSyncs) {
  test::await(setSyncFolder(*controller, shared));
  QFile::remove(ownFile());
  controller->notSavedFlag = true;
  // The second round shows that the refusal lasts: the first attempt neither clears the flag nor
  // lets the next one through.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(test::await(syncNow(*controller)), std::nullopt);
    EXPECT_EQ(controller->syncMessage, QStringLiteral("내 기록 파일을 열지 못해 이번 실행에서는 동기화하지 않습니다."));
  }
  EXPECT_FALSE(QFileInfo::exists(ownFile()));
}

TEST_F(SyncServiceTest, AnExclusiveOperationHoldsTheSync) {
  AppComposition composition;
  linkSync(composition);  // the hooks the controller's triggers call
  test::await(setSyncFolder(*controller, shared));
  QFile::remove(ownFile());
  controller->scheduleSync();
  // The timer has to be pending here, or finding it gone inside the exclusive action would prove
  // nothing.
  ASSERT_TRUE(controller->syncDebounceTimer && controller->syncDebounceTimer->isActive());
  bool ran = false;
  // The captures live in the closure, not in the coroutine's frame. Awaiting in the same statement
  // keeps that temporary alive until the action has finished.
  test::await(runExclusive(*controller, [&]() -> QCoro::Task<> {
    // The pending debounce is gone and a sync asked for now starts nothing.
    EXPECT_FALSE(controller->syncDebounceTimer);
    EXPECT_EQ(test::await(syncNow(*controller)), std::nullopt);
    ran = true;
    co_return;
  }));
  // Had the action never been run, the expectations inside it would have passed unseen.
  EXPECT_TRUE(ran);
  EXPECT_FALSE(syncState(*controller).exclusive);
  EXPECT_FALSE(QFileInfo::exists(ownFile()));
  // Released, the sync runs again; a failing action releases it too.
  EXPECT_THROW(test::await(runExclusive(*controller, []() -> QCoro::Task<> {
                 throw std::runtime_error("boom");
                 // Never reached, but it makes the lambda a coroutine: the exception then arrives
                 // through the awaited task instead of being thrown by the call itself.
                 co_return;
               })),
               std::runtime_error);
  // Zero is a result, unlike the nullopt of a sync that was held back.
  EXPECT_EQ(test::await(syncNow(*controller)), 0);
  EXPECT_TRUE(QFileInfo::exists(ownFile()));
}

TEST_F(SyncServiceTest, RemovingADeviceDeletesOnlyItsFiles) {
  test::await(setSyncFolder(*controller, shared));
  test::writeFile(QDir(shared).filePath(QStringLiteral("tarvene-sync-eeee.json")), "{}");
  test::writeFile(QDir(shared).filePath(QStringLiteral("tarvene-sync-eeee.enc")), "x");
  test::writeFile(QDir(shared).filePath(QStringLiteral("tarvene-sync-ffff.json")), "{}");
  // One id covers both endings, .json and .enc, while the file of ffff stays.
  test::await(removeSyncDevice(*controller, QStringLiteral("eeee")));
  test::await(removeSyncDevice(*controller, QStringLiteral("dddd000000000004")));  // never the own file
  EXPECT_FALSE(QFileInfo::exists(QDir(shared).filePath(QStringLiteral("tarvene-sync-eeee.json"))));
  EXPECT_FALSE(QFileInfo::exists(QDir(shared).filePath(QStringLiteral("tarvene-sync-eeee.enc"))));
  EXPECT_TRUE(QFileInfo::exists(QDir(shared).filePath(QStringLiteral("tarvene-sync-ffff.json"))));
  EXPECT_TRUE(QFileInfo::exists(ownFile()));
}

}  // namespace
}  // namespace tarvene

/*
 * Drives an AppController on a fake clock to pin when it asks for a sync, where its device id
 * comes from and how it tells its module listeners. The fixture puts lambdas into the global link
 * tables; the controller calls through those tables, and each sync leaves its time in syncTimes.
 * Timers come due inside clock->advance, so nothing here waits in real time. The tables outlive a
 * test, so SetUp keeps their old contents and TearDown puts them back. The last test is apart: it
 * feeds a real window's show and hide events to a LifecycleListener.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include "core/app_controller.h"
#include "core/lifecycle_listener.h"
#include "core/settings_store.h"
#include "home/startup_links.h"
#include "sync/sync_links.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;

// A controller on a fake clock whose sync hooks record every run.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller.setClock(clock);
    controller.settingsStore = SettingsStore::inMemory();
    saved = syncLinks();
    auto& hooks = syncLinks();
    hooks.syncEnabled = [this](AppController&) { return syncOn; };
    hooks.syncNow = [this](AppController&) { syncTimes.push_back(clock->nowMs() - start); };
    // Resetting first makes a restart replace the running timer instead of adding a second one,
    // and with syncOn false it leaves none.
    hooks.restartSyncTimer = [this](AppController& c) {
      c.periodicSyncTimer.reset();
      if (syncOn) c.periodicSyncTimer = c.clock().periodic(300s, [&c] { c.syncNow(); });
    };
    savedVisit = startupLinks().recordVisit;
  }
  // The hooks capture the fixture and locals of the test body, so they must leave the global
  // tables before the fixture is destroyed.
  void TearDown() override {
    syncLinks() = saved;
    startupLinks().recordVisit = savedVisit;
  }
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  // Initialised from clock, so it has to stay declared after it. The recorded sync times are
  // milliseconds counted from here.
  qint64 start = clock->nowMs();
  AppController controller;
  bool syncOn = true;
  std::vector<qint64> syncTimes;
  SyncLinks saved;
  std::function<bool(AppController&, QDateTime)> savedVisit;
};

TEST_F(ControllerTest, BurstOfEditsGivesOneSyncEightSecondsAfterTheLast) {
  // The calls fall at 0 to 9 s and the clock ends at 10 s. Each call comes before the 8 s wait of
  // the one before has run out, so nothing has synced yet.
  for (int i = 0; i < 10; ++i) {
    controller.scheduleSync();
    clock->advance(1s);
  }
  EXPECT_TRUE(syncTimes.empty());
  clock->advance(60s);
  ASSERT_EQ(syncTimes.size(), 1u);
  EXPECT_EQ(syncTimes[0], 9000 + 8000);  // last call at 9 s
}

TEST_F(ControllerTest, DebounceReArmsWhileASyncRuns) {
  controller.scheduleSync();
  controller.syncRunning = true;
  // The debounce comes due at 8 s, finds a sync running and arms itself for another 8 s, so the
  // request is kept and runs at 16 s.
  clock->advance(8s);
  EXPECT_TRUE(syncTimes.empty());
  EXPECT_TRUE(controller.syncDebounceTimer && controller.syncDebounceTimer->isActive());
  controller.syncRunning = false;
  clock->advance(8s);
  EXPECT_EQ(syncTimes, (std::vector<qint64>{16000}));
}

TEST_F(ControllerTest, SyncModeOffArmsNothing) {
  syncOn = false;
  controller.scheduleSync();
  EXPECT_FALSE(controller.syncDebounceTimer);
  clock->advance(30s);
  EXPECT_TRUE(syncTimes.empty());
}

TEST_F(ControllerTest, PauseFlushesAPendingDebounceAndStopsThePeriodicSync) {
  controller.restartSyncTimer();
  controller.scheduleSync();
  clock->advance(2s);
  // Pausing runs the waiting sync at once, at 2 s, instead of dropping it with its timer.
  controller.onAppPaused();
  EXPECT_EQ(syncTimes, (std::vector<qint64>{2000}));
  EXPECT_FALSE(controller.periodicSyncTimer);
  clock->advance(1000s);  // neither the debounce nor the periodic sync fires afterwards
  EXPECT_EQ(syncTimes.size(), 1u);

  controller.onAppPaused();  // nothing pending: nothing starts
  EXPECT_EQ(syncTimes.size(), 1u);
}

TEST_F(ControllerTest, ResumeRecordsTheVisitAndRestartsThePeriodicSync) {
  int newDays = 0;
  bool newDay = true;
  startupLinks().recordVisit = [&](AppController&, QDateTime) {
    ++newDays;
    return newDay;
  };
  int notified = 0;
  QObject::connect(&controller, &AppController::changed, [&] { ++notified; });

  controller.onAppResumed();  // a new day: debounce armed, listeners told, one sync at once
  EXPECT_EQ(newDays, 1);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(syncTimes, (std::vector<qint64>{0}));
  EXPECT_TRUE(controller.syncDebounceTimer && controller.syncDebounceTimer->isActive());
  // The syncs so far are at 0 s from the resume and 8 s from the debounce. The next advance ends
  // at 308 s and passes the periodic one at 300 s; the second resume then adds the fourth at 308
  // s.
  clock->advance(8s);
  EXPECT_EQ(syncTimes.size(), 2u);
  clock->advance(300s);
  EXPECT_EQ(syncTimes.size(), 3u);  // the periodic timer runs

  newDay = false;
  controller.onAppResumed();  // the same day: only the timer and one sync
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(syncTimes.size(), 4u);
}

TEST_F(ControllerTest, DeviceIdComesFromTheVaultTheLegacySettingOrIsNew) {
  std::map<QString, QString> vault;
  bool writeFails = false;
  auto& hooks = syncLinks();
  hooks.readSecret = [&](SecretStore&, QString key) -> QCoro::Task<std::optional<QString>> {
    auto it = vault.find(key);
    co_return it == vault.end() ? std::nullopt : std::optional<QString>(it->second);
  };
  hooks.writeSecret = [&](SecretStore&, QString key, QString value) -> QCoro::Task<> {
    if (writeFails) throw std::runtime_error("disk full");
    vault[key] = value;
    co_return;
  };
  // The hooks never touch the store they are handed, so one char is enough behind the pointer; the
  // deleter casts back to free it as the type it was allocated as.
  controller.secretStore = std::shared_ptr<SecretStore>(reinterpret_cast<SecretStore*>(new char),
                                                        [](SecretStore* p) { delete reinterpret_cast<char*>(p); });

  controller.settings().setString(QStringLiteral("deviceId"), QStringLiteral("0123456789abcdef"));
  QCoro::waitFor(controller.loadDeviceId());
  EXPECT_EQ(controller.deviceId, QStringLiteral("0123456789abcdef"));
  EXPECT_EQ(vault[QStringLiteral("device.id")], QStringLiteral("0123456789abcdef"));
  EXPECT_TRUE(controller.settings().contains(QStringLiteral("deviceId")));  // the legacy setting stays

  // The vault and the legacy setting now hold different ids, which shows that the vault is asked
  // first.
  vault[QStringLiteral("device.id")] = QStringLiteral("fedcba9876543210");
  QCoro::waitFor(controller.loadDeviceId());
  EXPECT_EQ(controller.deviceId, QStringLiteral("fedcba9876543210"));

  // With neither source left a new id is made, and the failing write must not escape loadDeviceId:
  // the id still serves this run although the vault stays empty.
  vault.clear();
  controller.settings().remove(QStringLiteral("deviceId"));
  writeFails = true;
  QCoro::waitFor(controller.loadDeviceId());
  ASSERT_TRUE(controller.deviceId);
  EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{16}")))
                  .match(*controller.deviceId)
                  .hasMatch());
  EXPECT_TRUE(vault.empty());
}

TEST_F(ControllerTest, ModuleListenersMayRemoveThemselves) {
  QStringList heard;
  int self = 0;
  // The listener reads self by reference because its number is known only once addModuleListener
  // has returned. Removing itself in the middle of a notification must not make the next listener
  // miss that same "kjv".
  self = controller.addModuleListener([&](const QString& id) {
    heard << id;
    controller.removeModuleListener(self);
  });
  controller.addModuleListener([&](const QString& id) { heard << id + QStringLiteral("!"); });
  controller.notifyModuleChanged(QStringLiteral("kjv"));
  controller.notifyModuleChanged(QStringLiteral("web"));
  EXPECT_EQ(heard, (QStringList{QStringLiteral("kjv"), QStringLiteral("kjv!"), QStringLiteral("web!")}));
}

TEST(LifecycleListenerTest, MinimisingOrHidingPausesAndFocusLossDoesNot) {
  QStringList calls;
  QMainWindow window;
  new LifecycleListener(
      &window, [&] { calls << QStringLiteral("resume"); }, [&] { calls << QStringLiteral("pause"); });
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(calls.isEmpty());  // the first show is not a resume

  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::processEvents();
  EXPECT_TRUE(calls.isEmpty());

  window.showMinimized();
  QApplication::processEvents();
  window.showNormal();
  QApplication::processEvents();
  window.hide();
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("pause"), QStringLiteral("resume"), QStringLiteral("pause"),
                                QStringLiteral("resume")}));
}

}  // namespace
}  // namespace tarvene

// The progress store: marks replace one another, an unmark leaves a tombstone
// only when there was a mark, every real change is announced once, and the
// chart's record reads skip what they cannot read.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/settings_store.h"
#include "userdb/plan_progress.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

class PlanProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    controller.settingsStore = SettingsStore::inMemory();
    controller.setClock(clock);
    controller.userDatabase =
        UserDatabase::init(db::Database::openMemory(), [this] { return clock->now(); });
  }
  UserDatabase& db() { return *controller.userDatabase; }
  int rows(const QString& plan) {
    auto st = db().connection().prepare("SELECT COUNT(*) FROM plan_progress WHERE plan = ?");
    st.bindAll(plan);
    st.step();
    return st.integer(0);
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(21, 14, 3)));
  AppController controller;
};

TEST_F(PlanProgress, AMarkReplacesTheEarlierOneAndAnUnmarkLeavesATombstone) {
  PlanProgressStore& store = planProgress(controller);
  QSignalSpy spy(&store, &PlanProgressStore::dayChanged);
  store.setDayDone(QStringLiteral("p"), 5, true, QStringLiteral("en-kjv"), QStringLiteral("listen"));
  clock->advance(std::chrono::seconds(30));
  store.setDayDone(QStringLiteral("p"), 5, true);
  EXPECT_EQ(rows(QStringLiteral("p")), 1);
  auto st = db().connection().prepare("SELECT done_at, version, mode FROM plan_progress WHERE plan = 'p'");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(parseDateTime(st.text(0)), clock->now());
  EXPECT_TRUE(st.isNull(1));
  EXPECT_EQ(st.text(2), QStringLiteral("read"));
  EXPECT_EQ(spy.count(), 2);

  // Unmarking a day that is not marked writes and announces nothing.
  store.setDayDone(QStringLiteral("p"), 6, false);
  EXPECT_FALSE(db().tombstoneTime(QStringLiteral("plan"), QStringLiteral("p:6")));
  EXPECT_EQ(spy.count(), 2);

  store.setDayDone(QStringLiteral("p"), 5, false);
  EXPECT_EQ(rows(QStringLiteral("p")), 0);
  EXPECT_EQ(db().tombstoneTime(QStringLiteral("plan"), QStringLiteral("p:5")), clock->now());
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.last(), (QList<QVariant>{QStringLiteral("p"), 5, false}));
  // The export carries the tombstone to the other computers.
  EXPECT_TRUE(QString::fromUtf8(db().exportUserData()).contains(QStringLiteral("\"p:5\"")));
}

TEST_F(PlanProgress, DoneDaysKeepWhateverWasStored) {
  PlanProgressStore& store = planProgress(controller);
  EXPECT_TRUE(planDoneDays(db(), QStringLiteral("p")).empty());
  for (int day : {1, 3, 400}) store.setDayDone(QStringLiteral("p"), day, true);
  store.setDayDone(QStringLiteral("other"), 2, true);
  EXPECT_EQ(planDoneDays(db(), QStringLiteral("p")), (std::set<int>{1, 3, 400}));
}

TEST_F(PlanProgress, ChartRecordsReadBackWithModeVersionAndTime) {
  PlanProgressStore& store = planProgress(controller);
  EXPECT_FALSE(latestChartRecord(db()));
  store.setDayDone(QStringLiteral("p"), 1, true);  // another plan only
  EXPECT_FALSE(latestChartRecord(db()));

  store.setDayDone(kChartPlanId, chartDayKey(1, 3), true, QStringLiteral("en-kjv"), QStringLiteral("listen"));
  clock->advance(std::chrono::minutes(1));
  store.setDayDone(kChartPlanId, chartDayKey(19, 119), true);
  const auto latest = latestChartRecord(db());
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->day, 19119);
  EXPECT_EQ(latest->mode, QStringLiteral("read"));
  EXPECT_EQ(latest->version, std::nullopt);
  EXPECT_EQ(readingVersionLabel(*latest), QStringLiteral("역본 미기록"));
  EXPECT_EQ(readingTimeLabel(*latest), QStringLiteral("2026-03-05 21:15:03"));

  const auto listened = chartChapterRecord(db(), 1003);
  ASSERT_TRUE(listened);
  EXPECT_EQ(listened->day, std::nullopt);
  EXPECT_EQ(readingModeLabel(*listened), QStringLiteral("들음"));
  EXPECT_EQ(readingVersionLabel(*listened), QStringLiteral("en-kjv"));
  EXPECT_FALSE(chartChapterRecord(db(), 1004));

  // A time that does not read hides the record but still counts as marked; a NULL mode reads "read".
  db().execute("INSERT INTO plan_progress (plan, day, done_at, version, mode) VALUES (?, 1005, 'zzz', NULL, 'read')",
               kChartPlanId);
  EXPECT_FALSE(chartChapterRecord(db(), 1005));
  EXPECT_FALSE(latestChartRecord(db()));  // 'zzz' sorts last, so it is the latest
  EXPECT_TRUE(planDoneDays(db(), kChartPlanId).contains(1005));
}

TEST_F(PlanProgress, NothingWithoutAUserDatabase) {
  controller.userDatabase.reset();
  PlanProgressStore& store = planProgress(controller);
  QSignalSpy spy(&store, &PlanProgressStore::dayChanged);
  store.setDayDone(QStringLiteral("p"), 1, true);
  EXPECT_EQ(spy.count(), 0);
}

}  // namespace
}  // namespace tarvene

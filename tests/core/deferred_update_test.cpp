// The screens' one "update later": a burst asks once, a run made at once drops
// the one waiting, and nothing runs once the owner is gone.
#include <gtest/gtest.h>

#include <QObject>
#include <memory>

#include "core/deferred_update.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;

struct Counted {
  QObject owner;
  int runs = 0;
  DeferredUpdate update{&owner, [this] { ++runs; }};
};

TEST(DeferredUpdate, ABurstRunsOnceOnTheNextTurn) {
  Counted c;
  for (int i = 0; i < 5; ++i) c.update.schedule();
  EXPECT_TRUE(c.update.pending());
  EXPECT_EQ(c.runs, 0) << "nothing runs inside the burst";
  test::settle();
  EXPECT_EQ(c.runs, 1);
  EXPECT_FALSE(c.update.pending());
  c.update.schedule();
  test::settle();
  EXPECT_EQ(c.runs, 2) << "a later notice asks again";
}

TEST(DeferredUpdate, RunningNowDropsTheWaitingRun) {
  Counted c;
  c.update.schedule();
  c.update.runNow();
  EXPECT_EQ(c.runs, 1);
  test::settle();
  EXPECT_EQ(c.runs, 1);
  c.update.schedule();
  c.update.cancel();
  test::settle();
  EXPECT_EQ(c.runs, 1);
}

TEST(DeferredUpdate, ADelayedRunWaitsAndNothingRunsAfterTheOwner) {
  int runs = 0;
  {
    auto owner = std::make_unique<QObject>();
    DeferredUpdate update(
        owner.get(), [&runs] { ++runs; }, 30ms);
    update.schedule();
    test::settle();
    EXPECT_EQ(runs, 0) << "waits for its delay";
    EXPECT_TRUE(test::waitUntil([&] { return runs == 1; }, 2000));
    update.schedule();
    owner.reset();
  }
  test::waitUntil([] { return false; }, 80);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tarvene

#pragma once
// The one "update later" of the screens: a burst of notices within one turn of
// the event loop runs the update once, on the next turn (or after `delay`).
// The owner is the update's context: once it is gone nothing runs. A screen
// that must be current at once (a test, a resize) calls runNow, which also
// drops the run still waiting.
#include <QObject>
#include <chrono>
#include <functional>

namespace tarvene {

class DeferredUpdate {
 public:
  DeferredUpdate(QObject* owner, std::function<void()> update,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0))
      : owner_(owner), update_(std::move(update)), delay_(delay) {}
  DeferredUpdate(const DeferredUpdate&) = delete;
  DeferredUpdate& operator=(const DeferredUpdate&) = delete;

  void schedule() { scheduleIn(delay_); }
  // Once, after this delay (a throttle reckons it from the last run).
  void scheduleIn(std::chrono::milliseconds delay);
  // Runs the update now; a scheduled run is dropped.
  void runNow();
  // Drops a scheduled run (the owner updated itself another way).
  void cancel() { pending_ = false; }
  bool pending() const { return pending_; }

 private:
  QObject* owner_;
  std::function<void()> update_;
  std::chrono::milliseconds delay_;
  bool pending_ = false;
};

}  // namespace tarvene

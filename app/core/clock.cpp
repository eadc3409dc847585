/*
 * Hands out the current time and timers from one of two clocks: one driven by Qt's event loop, and
 * one whose time moves only by hand. A caller must hold on to the Timer it gets, since destroying
 * it cancels the callback. The hand-moved clock shares its map of pending entries with its timer
 * handles, and setNow() steps through the due ones in time order.
 */
#include "core/clock.h"

#include <QCoroSignal>
#include <QTimer>

#include "core/error_hooks.h"

namespace tarvene {

namespace {

std::shared_ptr<Clock>& installedClock() {
  static std::shared_ptr<Clock> clock;
  return clock;
}

class QtTimer final : public Timer {
 public:
  QtTimer(std::chrono::milliseconds delay, bool repeat, Clock::Callback callback) {
    timer_.setSingleShot(!repeat);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, guarded([this, repeat, callback = std::move(callback)] {
      // Set before the callback runs, so a callback that asks isActive() already sees a
      // single-shot timer as finished.
      if (!repeat) fired_ = true;
      runGuarded(callback);
    }));
    timer_.start(delay);
  }
  void cancel() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive() && !fired_; }

 private:
  QTimer timer_;
  bool fired_ = false;
};

// Fires once when the clock's timer does; sleep() awaits the signal.
class Wakeup : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void fired();
};

}  // namespace

Clock& Clock::instance() {
  static SystemClock system;
  auto& clock = installedClock();
  return clock ? *clock : system;
}

void Clock::setInstance(std::shared_ptr<Clock> clock) { installedClock() = std::move(clock); }

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay) {
  // Lives in the coroutine's frame, so the reference in the callback holds while the sleep is
  // suspended. The timer is declared after it and so destroyed first: dropping the frame cancels
  // the callback before the signal's owner goes.
  Wakeup wakeup;
  auto timer = singleShot(delay, [&wakeup] { Q_EMIT wakeup.fired(); });
  co_await qCoro(&wakeup, &Wakeup::fired);
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::unique_ptr<Timer> SystemClock::singleShot(std::chrono::milliseconds delay, Callback callback) {
  return std::make_unique<QtTimer>(delay, false, std::move(callback));
}

std::unique_ptr<Timer> SystemClock::periodic(std::chrono::milliseconds interval, Callback callback) {
  return std::make_unique<QtTimer>(interval, true, std::move(callback));
}

struct FakeClock::Entry {
  QDateTime due;
  qint64 intervalMs = 0;
  bool repeat = false;
  int order = 0;  // timers due at the same moment fire in creation order
  Callback callback;
};

// Holds the entries weakly, so a handle may outlive its clock; cancel() then does nothing. Ids are
// not reused, so cancelling twice cannot hit another timer.
class FakeTimer final : public Timer {
 public:
  FakeTimer(std::weak_ptr<std::map<int, std::shared_ptr<FakeClock::Entry>>> entries, int id)
      : entries_(std::move(entries)), id_(id) {}
  ~FakeTimer() override { cancel(); }
  void cancel() override {
    if (auto entries = entries_.lock()) entries->erase(id_);
  }
  bool isActive() const override {
    auto entries = entries_.lock();
    return entries && entries->count(id_) > 0;
  }

 private:
  std::weak_ptr<std::map<int, std::shared_ptr<FakeClock::Entry>>> entries_;
  int id_;
};

FakeClock::FakeClock(QDateTime start)
    : now_(std::move(start)), entries_(std::make_shared<std::map<int, std::shared_ptr<Entry>>>()) {}
FakeClock::~FakeClock() = default;

std::unique_ptr<Timer> FakeClock::add(std::chrono::milliseconds delay, bool repeat, Callback callback) {
  const int id = nextId_++;
  auto entry = std::make_shared<Entry>();
  entry->due = now_.addMSecs(delay.count());
  // At least 1 ms, or a periodic timer of interval 0 would stay due at the same moment and
  // setNow() would not end.
  entry->intervalMs = std::max<qint64>(1, delay.count());
  entry->repeat = repeat;
  entry->order = id;
  entry->callback = std::move(callback);
  (*entries_)[id] = std::move(entry);
  return std::make_unique<FakeTimer>(entries_, id);
}

std::unique_ptr<Timer> FakeClock::singleShot(std::chrono::milliseconds delay, Callback callback) {
  return add(delay, false, std::move(callback));
}

std::unique_ptr<Timer> FakeClock::periodic(std::chrono::milliseconds interval, Callback callback) {
  return add(interval, true, std::move(callback));
}

void FakeClock::advance(std::chrono::milliseconds by) { setNow(now_.addMSecs(by.count())); }

void FakeClock::setNow(const QDateTime& to) {
  for (;;) {
    // The earliest due timer at or before the target; callbacks may add or cancel timers.
    int nextId = 0;
    // A shared copy keeps the entry and its callback alive even when the callback cancels its own
    // timer and so erases it from the map.
    std::shared_ptr<Entry> next;
    for (const auto& [id, e] : *entries_) {
      if (e->due > to) continue;
      if (!next || e->due < next->due || (e->due == next->due && e->order < next->order)) {
        next = e;
        nextId = id;
      }
    }
    if (!next) break;
    if (next->due > now_) now_ = next->due;
    // The entry is moved on or erased before its callback runs, so the callback sees the new state
    // and may cancel it. With an interval of 10 ms, a move of 25 ms fires at 10 and 20 and leaves
    // the timer due at 30.
    if (next->repeat) {
      next->due = next->due.addMSecs(next->intervalMs);
      next->order = nextId_++;
    } else {
      entries_->erase(nextId);
    }
    runGuarded(next->callback);
  }
  now_ = to;
}

int FakeClock::pendingTimers() const { return static_cast<int>(entries_->size()); }

}  // namespace tarvene

#include "clock.moc"

#pragma once
// The one source of "now" and of timers. Product code asks the clock (through
// the AppController or Clock::instance()) instead of QDateTime or QTimer, so
// tests can replace it with a FakeClock and move time by hand.
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace tarvene {

// A pending timer. Destroying it cancels it.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void cancel() = 0;
  // True while a single-shot timer has not fired yet, and while a periodic one runs.
  virtual bool isActive() const = 0;
};

class Clock {
 public:
  using Callback = std::function<void()>;
  virtual ~Clock() = default;

  // Local time.
  virtual QDateTime now() const = 0;
  qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

  // Callbacks run on the event loop inside the error guard.
  virtual std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, Callback callback) = 0;
  virtual std::unique_ptr<Timer> periodic(std::chrono::milliseconds interval, Callback callback) = 0;

  // Completes after the delay on this clock.
  QCoro::Task<> sleep(std::chrono::milliseconds delay);

  // The process-wide clock: the system clock unless a test put another in place.
  static Clock& instance();
  static void setInstance(std::shared_ptr<Clock> clock);  // nullptr restores the system clock
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override;
  std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, Callback callback) override;
  std::unique_ptr<Timer> periodic(std::chrono::milliseconds interval, Callback callback) override;
};

// Time stands still until advance() moves it; due timers fire in time order.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
  ~FakeClock() override;

  QDateTime now() const override { return now_; }
  std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, Callback callback) override;
  std::unique_ptr<Timer> periodic(std::chrono::milliseconds interval, Callback callback) override;

  void advance(std::chrono::milliseconds by);
  void setNow(const QDateTime& to);  // moves forward (firing timers) or jumps back (firing nothing)
  int pendingTimers() const;

 private:
  struct Entry;
  friend class FakeTimer;
  std::unique_ptr<Timer> add(std::chrono::milliseconds delay, bool repeat, Callback callback);
  QDateTime now_;
  std::shared_ptr<std::map<int, std::shared_ptr<Entry>>> entries_;
  int nextId_ = 1;
};

}  // namespace tarvene

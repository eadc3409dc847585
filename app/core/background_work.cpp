#include "core/background_work.h"

#include <QThreadPool>

#include "core/settings_store.h"

namespace tarvene {

namespace {

std::atomic<bool> stopping{false};
thread_local CancelFlag threadFlag;

QThreadPool& startReadAheadPool() {
  // Two threads, so that the texts and the typefaces are read side by side.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;  // lives as long as the process; its threads end in stopBackgroundWork
    p->setMaxThreadCount(2);
    return p;
  }();
  return *pool;
}

}  // namespace

void runStartReadAhead(std::function<void()> fn) { startReadAheadPool().start(std::move(fn)); }

void stopBackgroundWork() {
  stopping.store(true);
  startReadAheadPool().waitForDone();
  QThreadPool::globalInstance()->waitForDone();
  SettingsStore::instance()->waitForWrites();
}

bool backgroundWorkStopping() { return stopping.load(std::memory_order_relaxed); }

ThreadCancelScope::ThreadCancelScope(CancelFlag flag) : previous_(std::exchange(threadFlag, std::move(flag))) {}

ThreadCancelScope::~ThreadCancelScope() { threadFlag = std::move(previous_); }

bool threadWorkCancelled() {
  return stopping.load(std::memory_order_relaxed) || (threadFlag && threadFlag->load(std::memory_order_relaxed));
}

}  // namespace tarvene

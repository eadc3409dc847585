#include "core/background_work.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "core/settings_store.h"

namespace tarvene {

namespace {

std::atomic<bool> stopping{false};
thread_local CancelFlag threadFlag;

// The start's own workers: made with the application object and ended with it
// (its destruction waits for them), as the shared pool is; an idle thread never
// outlives the application to end on its own while the process winds down.
QPointer<QThreadPool>& startReadAheadPool() {
  static QPointer<QThreadPool> pool;
  if (!pool && QCoreApplication::instance()) {
    pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(3);  // the texts, the typefaces and the module files side by side
  }
  return pool;
}

}  // namespace

void runStartReadAhead(std::function<void()> fn) {
  if (QThreadPool* pool = startReadAheadPool())
    pool->start(std::move(fn));
  else
    fn();  // no application object yet: nothing to read ahead of
}

void stopBackgroundWork() {
  stopping.store(true);
  if (QThreadPool* pool = startReadAheadPool()) pool->waitForDone();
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

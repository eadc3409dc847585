#include "core/background_work.h"

#include <QThreadPool>

#include "core/settings_store.h"

namespace tarvene {

namespace {

std::atomic<bool> stopping{false};
thread_local CancelFlag threadFlag;

}  // namespace

void stopBackgroundWork() {
  stopping.store(true);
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

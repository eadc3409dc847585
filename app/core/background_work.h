#pragma once
// Work that runs beside the event loop (imports in worker threads) and the
// quit that waits for it: the process must not outlive its single-instance
// lock while a worker still writes into the support folder.
#include <atomic>
#include <functional>
#include <memory>

namespace tarvene {

// One job's request to stop, shared with its worker.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
inline CancelFlag makeCancelFlag() { return std::make_shared<std::atomic<bool>>(false); }

// Marks every worker to stop and waits until the shared thread pool and the
// settings writer are idle. The runner calls it after the event loop ends,
// before it lets go of the instance lock.
void stopBackgroundWork();
// Runs fn on a worker of the start's own: the reads ahead of the first screen
// (texts, typefaces, module files). Not on the shared pool, over whose threads the toolkit
// splits its image work while painting: the first paint waited there until
// the typefaces were read. stopBackgroundWork waits for these workers too.
void runStartReadAhead(std::function<void()> fn);
// True once stopBackgroundWork began.
bool backgroundWorkStopping();

// The flag of the job whose work runs on this thread, for the loops that check it.
class ThreadCancelScope {
 public:
  explicit ThreadCancelScope(CancelFlag flag);
  ~ThreadCancelScope();
  ThreadCancelScope(const ThreadCancelScope&) = delete;
  ThreadCancelScope& operator=(const ThreadCancelScope&) = delete;

 private:
  CancelFlag previous_;
};
// The job of this thread was cancelled, or the program is quitting.
bool threadWorkCancelled();

}  // namespace tarvene

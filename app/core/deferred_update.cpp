#include "core/deferred_update.h"

#include <QTimer>

#include "core/error_hooks.h"

namespace tarvene {

void DeferredUpdate::scheduleIn(std::chrono::milliseconds delay) {
  if (pending_) return;
  pending_ = true;
  // A run made at once in between leaves this one nothing to do.
  QTimer::singleShot(delay, owner_, guarded([this] {
                       if (pending_) runNow();
                     }));
}

void DeferredUpdate::runNow() {
  pending_ = false;
  update_();
}

}  // namespace tarvene

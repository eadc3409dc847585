/*
 * Turns a window's state, hide and show events into one pause or resume callback per change
 * between away and present.
 */
#include "core/lifecycle_listener.h"

#include <QEvent>
#include <QWidget>

#include "core/error_hooks.h"

namespace tarvene {

LifecycleListener::LifecycleListener(QWidget* window, std::function<void()> onResume, std::function<void()> onPause)
    : QObject(window), window_(window), onResume_(std::move(onResume)), onPause_(std::move(onPause)) {
  window->installEventFilter(this);
}

bool LifecycleListener::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::WindowStateChange: update(window_->isMinimized() || !window_->isVisible()); break;
      case QEvent::Hide: update(true); break;
      case QEvent::Show: update(window_->isMinimized()); break;
      default: break;
    }
  }
  // The filter only watches: the base class returns false, so the window still receives the event.
  return QObject::eventFilter(watched, event);
}

void LifecycleListener::update(bool away) {
  // Hiding a minimised window reports away twice; the second stops here.
  if (away == paused_) return;
  paused_ = away;
  runGuarded(away ? onPause_ : onResume_);
}

}  // namespace tarvene

#include "core/ui/paint_slices.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "core/error_hooks.h"

namespace tarvene {

namespace {
// Well inside a frame.
constexpr qint64 kSliceNs = 4'000'000;
}  // namespace

PaintSlices::PaintSlices(QWidget* widget, std::function<bool()> makeNext, std::function<void()> afterSlice)
    : QObject(widget), makeNext_(std::move(makeNext)), afterSlice_(std::move(afterSlice)) {
  widget->installEventFilter(this);
  // A widget already on screen paints again only where something changed:
  // the whole of it is painted anew, so the slices start after that frame.
  if (widget->isVisible()) widget->update();
}

bool PaintSlices::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && !started_) {
    started_ = true;
    watched->removeEventFilter(this);
    QTimer::singleShot(0, this, guarded([this] { slice(); }));
  }
  return false;
}

void PaintSlices::slice() {
  if (!makeNext_) return;
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  while (more && clock.nsecsElapsed() < kSliceNs) more = makeNext_();
  if (afterSlice_) afterSlice_();
  if (!more) {
    makeNext_ = nullptr;
    return;
  }
  QTimer::singleShot(0, this, guarded([this] { slice(); }));
}

}  // namespace tarvene

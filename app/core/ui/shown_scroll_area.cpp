#include "core/ui/shown_scroll_area.h"

#include <QEvent>

namespace tarvene {

QSize ShownScrollArea::sizeHint() const { return QAbstractScrollArea::sizeHint(); }

void ShownScrollArea::setWidget(QWidget* widget) {
  if (widget && widgetResizable() && !widget->testAttribute(Qt::WA_Resized)) widget->resize(viewport()->size());
  QScrollArea::setWidget(widget);
}

bool ShownScrollArea::event(QEvent* event) {
  if (!isVisible() && (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutRequest)) {
    measureOnShow_ = true;
    // The frame and the scroll bars still take the change; only the measure waits.
    return QAbstractScrollArea::event(event);
  }
  return QScrollArea::event(event);
}

void ShownScrollArea::resizeEvent(QResizeEvent* event) {
  // Measures the content at the new size (the show sends the resize a page
  // made off screen was given, just before the show itself).
  QScrollArea::resizeEvent(event);
  measureOnShow_ = false;
}

void ShownScrollArea::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // Shown at the size it had (no resize came with the show): measured here,
  // before the first paint.
  if (measureOnShow_) {
    measureOnShow_ = false;
    QEvent request(QEvent::LayoutRequest);
    QScrollArea::event(&request);
  }
}

}  // namespace tarvene

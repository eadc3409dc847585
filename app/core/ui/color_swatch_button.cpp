/*
 * Paints a filled circle with a ring inside its edge and accepts presses only within that circle.
 * The checked state decides the ring's width and colour, but a click merely calls the callback;
 * the owner then updates the selection.
 */
#include "core/ui/color_swatch_button.h"

#include <QPainter>

#include "core/l10n/localize.h"

namespace tarvene {

ColorSwatchButton::ColorSwatchButton(QColor colour, bool selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), colour_(colour) {
  setCheckable(true);
  setChecked(selected);
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(localize("색 고르기"));
  setToolTip(localize("색 고르기"));
  // An empty std::function throws when called, so it is never connected.
  if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

// The side margins and corners don't count: in the 32 by 26 box, (4, 13) is 12 px from the centre
// and hits, (2, 13) is 14 px away and misses.
bool ColorSwatchButton::hitButton(const QPoint& pos) const {
  const QPointF centre(width() / 2.0, height() / 2.0);
  const QPointF d = QPointF(pos) - centre;
  return d.x() * d.x() + d.y() * d.y() <= (kDiameter / 2.0) * (kDiameter / 2.0);
}

void ColorSwatchButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double ring = isChecked() ? 3 : 1;
  const QRectF circle(kSpace, 0, kDiameter, kDiameter);
  p.setPen(Qt::NoPen);
  p.setBrush(colour_);
  p.drawEllipse(circle);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(isChecked() ? QColor(Qt::white) : QColor(255, 255, 255, 0x3D), ring));
  // A pen straddles its path, so insetting by half the ring width keeps the stroke inside the
  // disc.
  p.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
  if (hasFocus()) {
    p.setPen(QPen(palette().highlight().color(), 1.5, Qt::DotLine));
    p.drawEllipse(circle.adjusted(-1, -1, 1, 1));
  }
}

}  // namespace tarvene

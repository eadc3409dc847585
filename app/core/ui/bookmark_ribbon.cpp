/*
 * Paints V-notched ribbons with a soft shadow from one shared outline. The two painters draw from
 * the origin of the painter they are given, so a caller with its own canvas can use them as well
 * as the widgets here. Both keep the lowest 2 px of the given height for the shadow, which is why
 * the widgets make themselves height + 2 tall.
 */
#include "core/ui/bookmark_ribbon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/color_scheme.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

QPainterPath ribbonPath(const QSizeF& size, double notch) {
  const double w = size.width(), h = size.height();
  QPainterPath path;
  path.moveTo(0, 0);
  path.lineTo(w, 0);
  path.lineTo(w, h);
  // The notch is a share of the width: at width 16 and notch 0.55 its tip lies 8.8 above the lower
  // corners.
  path.lineTo(w / 2, h - notch * w);
  path.lineTo(0, h);
  path.closeSubpath();
  return path;
}

// A soft drop shadow of the outline, a few translucent offsets deep.
void paintShadow(QPainter& p, const QPainterPath& path, double elevation) {
  p.save();
  p.setPen(Qt::NoPen);
  const int steps = 3;
  for (int i = steps; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, 22));
    // Elevation 1.5 gives offsets of 1.5, 1 and 0.5; where the copies overlap the shadow is
    // darkest, close to the ribbon.
    p.drawPath(path.translated(0, elevation * i / steps));
  }
  p.restore();
}

}  // namespace

void BookmarkRibbonPainter::paint(QPainter& p, const QSizeF& size, const QColor& color) {
  // Leave room at the bottom for the shadow.
  const QSizeF body(size.width(), size.height() - 2);
  const QPainterPath path = ribbonPath(body, 0.55);
  p.setRenderHint(QPainter::Antialiasing);
  paintShadow(p, path, 1.5);
  QLinearGradient gradient(0, 0, size.width(), 0);
  gradient.setColorAt(0, color);
  gradient.setColorAt(1, mixColors(color, QColor(0, 0, 0, color.alpha()), 0.22));
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawPath(path);
}

void BookRibbonPainter::paint(QPainter& p, const QSizeF& size) {
  const QSizeF body(size.width(), size.height() - 2);
  const double w = body.width(), h = body.height();
  const QPainterPath path = ribbonPath(body, 0.7);
  p.setRenderHint(QPainter::Antialiasing);
  paintShadow(p, path, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(hexColor(0x9B1C1C));
  p.drawPath(path);
  p.setPen(QPen(QColor(255, 255, 255, 38), 1));
  // Ends above the notch: for 14 × 90 the body is 88 high, the line stops at 74 and the notch's
  // tip is at 78.2.
  p.drawLine(QPointF(0.3 * w, 0), QPointF(0.3 * w, h - w));
}

BookmarkRibbon::BookmarkRibbon(int width, int height, QWidget* parent) : QWidget(parent) {
  setFixedSize(width, height + 2);
  // Clicks on the ribbon reach the card below it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BookmarkRibbon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  BookmarkRibbonPainter::paint(p, size(), currentTheme().scheme.primary);
}

HomeCardRibbon::HomeCardRibbon(int width, int height, QWidget* parent) : QWidget(parent) {
  setFixedSize(width, height + 2);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HomeCardRibbon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  BookRibbonPainter::paint(p, size());
}

}  // namespace tarvene

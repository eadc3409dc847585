/*
 * Draws a white icon centred on a coloured rounded square; the constructor taking an IconKind
 * fills kind_, the one taking a QIcon leaves it empty, and paintEvent picks the rendering path by
 * that.
 */
#include "core/ui/icon_badge.h"

#include <QPainter>

namespace tarvene {

IconBadge::IconBadge(IconKind icon, const QColor& background, int side, QWidget* parent)
    : QWidget(parent), kind_(icon), background_(background) {
  setFixedSize(side, side);
}

IconBadge::IconBadge(const QIcon& icon, const QColor& background, int side, QWidget* parent)
    : QWidget(parent), icon_(icon), background_(background) {
  setFixedSize(side, side);
}

void IconBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(background_);
  p.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
  const int s = iconSize();
  // At side 30 the icon is 18 (18.6 cut down), leaving 6 on each side.
  const QRect box((width() - s) / 2, (height() - s) / 2, s, s);
  if (kind_) {
    p.drawPixmap(box, iconPixmap(*kind_, Qt::white, s, devicePixelRatioF()));
  } else {
    p.drawPixmap(box, tintedPixmap(icon_, Qt::white, s, devicePixelRatioF()));
  }
}

}  // namespace tarvene

#include "core/ui/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvene {

namespace {

void drawIcon(QPainter& p, IconKind kind, const QColor& color) {
  // Drawn on a 24 × 24 grid.
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case IconKind::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case IconKind::chevronRight:
      p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
      break;
    case IconKind::chevronLeft:
      p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
      break;
    case IconKind::chevronDown:
      p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(12, 16), QPointF(19, 9)}));
      break;
    case IconKind::book: {
      // A solid closed book with a page edge.
      QPainterPath path;
      path.addRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawPath(path);
      p.setPen(QPen(QColor(255, 255, 255, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(8, 17.5), QPointF(17, 17.5));
      p.drawLine(QPointF(9, 7), QPointF(15, 7));
      break;
    }
    case IconKind::home:
      p.drawPolyline(QPolygonF({QPointF(4, 11), QPointF(12, 4), QPointF(20, 11)}));
      p.drawPolyline(QPolygonF({QPointF(6, 9.5), QPointF(6, 20), QPointF(18, 20), QPointF(18, 9.5)}));
      break;
    case IconKind::search:
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      p.drawLine(QPointF(15, 15), QPointF(20, 20));
      break;
    case IconKind::note:
      p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
      p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
      p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
      p.drawLine(QPointF(8.5, 16), QPointF(13, 16));
      break;
    case IconKind::bookmark:
      p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(17, 3), QPointF(17, 21), QPointF(12, 16.5), QPointF(7, 21)}));
      break;
    case IconKind::check:
      p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
      break;
    case IconKind::menu:
      for (double y : {7.0, 12.0, 17.0}) p.drawLine(QPointF(4, y), QPointF(20, y));
      break;
    case IconKind::alert:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
      p.drawPoint(QPointF(12, 16.5));
      break;
    case IconKind::folder:
      p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 6), QPointF(11, 8), QPointF(21, 8), QPointF(21, 19),
                               QPointF(3, 19)}));
      break;
    case IconKind::refresh:
      p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 280 * 16);
      p.drawPolyline(QPolygonF({QPointF(15.5, 3.5), QPointF(16.5, 6.8), QPointF(13.2, 7.8)}));
      break;
    case IconKind::plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case IconKind::settings:
      p.drawEllipse(QPointF(12, 12), 3, 3);
      p.drawEllipse(QPointF(12, 12), 8, 8);
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -8), QPointF(0, -10));
        p.restore();
      }
      break;
    case IconKind::tag:
      p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(11, 3), QPointF(21, 13), QPointF(13, 21), QPointF(3, 11)}));
      p.setBrush(color);
      p.drawEllipse(QPointF(7.5, 7.5), 1.2, 1.2);
      break;
  }
}

}  // namespace

QPixmap paintIconGrid(int size, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw) {
  QPixmap pm(QSize(size, size) * devicePixelRatio);
  pm.setDevicePixelRatio(devicePixelRatio);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);
  draw(p);
  return pm;
}

QPixmap iconPixmap(IconKind kind, const QColor& color, int size, qreal devicePixelRatio) {
  return paintIconGrid(size, devicePixelRatio, [&](QPainter& p) { drawIcon(p, kind, color); });
}

QIcon themedIcon(IconKind kind, const QColor& color, int size) {
  QIcon icon;
  icon.addPixmap(iconPixmap(kind, color, size), QIcon::Normal);
  QColor faded = color;
  faded.setAlphaF(color.alphaF() * 0.4f);
  icon.addPixmap(iconPixmap(kind, faded, size), QIcon::Disabled);
  return icon;
}

QPixmap tintedPixmap(const QIcon& icon, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pm = icon.pixmap(QSize(size, size), devicePixelRatio);
  QPainter tint(&pm);
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(pm.rect(), color);
  return pm;
}

}  // namespace tarvene

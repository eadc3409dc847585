/*
 * Paints the module screens' own line icons from coordinates and returns them as a QIcon in the
 * asked colour and size. moduleIcon hands paintIconGrid a callback that runs draw, which sets one
 * round-ended pen and then switches on the kind. The two cloud icons share the outline cloudPath
 * adds. The padlock and the seal change the brush or the pen for their filled parts.
 */
#include "modules/manager/module_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "core/ui/icons.h"

namespace tarvene {

namespace {

void cloudPath(QPainterPath& path) {
  path.moveTo(7, 18);
  path.cubicTo(3.5, 18, 2.5, 13.5, 5.8, 12.2);
  path.cubicTo(5.8, 7.5, 11.5, 5.5, 14, 9);
  path.cubicTo(17.5, 7.5, 20.5, 10.5, 19.2, 13);
  path.cubicTo(22, 14, 21, 18, 18, 18);
  path.closeSubpath();
}

void draw(QPainter& p, ModuleIcon kind, const QColor& color) {
  // Drawn on a 24 × 24 grid, like the shared icons.
  p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case ModuleIcon::cloud: {
      QPainterPath path;
      cloudPath(path);
      p.drawPath(path);
      break;
    }
    case ModuleIcon::cloudDownload: {
      QPainterPath path;
      cloudPath(path);
      p.drawPath(path);
      p.drawLine(QPointF(12, 10.5), QPointF(12, 16));
      p.drawPolyline(QPolygonF({QPointF(9.5, 13.8), QPointF(12, 16.3), QPointF(14.5, 13.8)}));
      break;
    }
    case ModuleIcon::downloadArrow:
      p.drawLine(QPointF(12, 4), QPointF(12, 16));
      p.drawPolyline(QPolygonF({QPointF(7, 11), QPointF(12, 16), QPointF(17, 11)}));
      p.drawLine(QPointF(5, 20), QPointF(19, 20));
      break;
    case ModuleIcon::clock:
      p.drawEllipse(QPointF(12, 12), 8, 8);
      p.drawPolyline(QPolygonF({QPointF(12, 7.5), QPointF(12, 12), QPointF(15, 14)}));
      break;
    case ModuleIcon::trash:
      p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
      p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(15, 6.5)}));
      p.drawPolyline(QPolygonF({QPointF(6.5, 6.5), QPointF(7.5, 20), QPointF(16.5, 20), QPointF(17.5, 6.5)}));
      p.drawLine(QPointF(10.3, 10), QPointF(10.3, 16.5));
      p.drawLine(QPointF(13.7, 10), QPointF(13.7, 16.5));
      break;
    case ModuleIcon::padlock:
      p.setBrush(color);
      p.drawRoundedRect(QRectF(5.5, 10.5, 13, 10), 2, 2);
      p.setBrush(Qt::NoBrush);
      // QPainter counts arc angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half
      // of the ellipse. Its ends lie at y = 4 + 11 / 2 = 9.5, where the two short lines take over
      // down to the body at 10.5.
      p.drawArc(QRectF(8, 4, 8, 11), 0, 180 * 16);
      p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
      p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
      break;
    case ModuleIcon::seal: {
      QPainterPath star;
      // Sixteen points 22.5° apart switch between radius 9.6 and 7.6, which gives eight tips.
      // Point 0 is the top tip at (12, 2.4); the cosine is subtracted because y grows downwards.
      for (int i = 0; i < 16; ++i) {
        const double angle = i * 3.14159265 / 8;
        const double r = i % 2 ? 7.6 : 9.6;
        const QPointF point(12 + r * std::sin(angle), 12 - r * std::cos(angle));
        if (i == 0)
          star.moveTo(point);
        else
          star.lineTo(point);
      }
      star.closeSubpath();
      // Without a pen the star keeps its exact size; the tick then needs a new pen, white whatever
      // colour was asked for.
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawPath(star);
      p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(8.3, 12.3), QPointF(11, 15), QPointF(15.8, 9.5)}));
      break;
    }
    case ModuleIcon::splitPages:
      p.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2, 2);
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      break;
    case ModuleIcon::document:
      // One stroke runs round the sheet back to its start and goes on to draw the folded corner.
      p.drawPolyline(QPolygonF({QPointF(14, 3.5), QPointF(6, 3.5), QPointF(6, 20.5), QPointF(18, 20.5),
                                QPointF(18, 7.5), QPointF(14, 3.5), QPointF(14, 7.5), QPointF(18, 7.5)}));
      p.drawLine(QPointF(9, 12), QPointF(15, 12));
      p.drawLine(QPointF(9, 16), QPointF(15, 16));
      break;
  }
}

}  // namespace

QIcon moduleIcon(ModuleIcon kind, const QColor& color, int size) {
  return QIcon(paintIconGrid(size, 2.0, [&](QPainter& p) { draw(p, kind, color); }));
}

}  // namespace tarvene

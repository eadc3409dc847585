/*
 * Paints the home icons from vector paths and keeps the finished pixmaps. homeIcon asks
 * homeIconPixmap, which looks in its cache and on a miss has paintIconGrid run draw, where one
 * switch case builds each icon in grid units. Most cases go through two local helpers: shape
 * paints a body, solid in the filled form, and inner adds the marks on it, which the filled form
 * cuts out as transparent. Some icons ignore the filled flag and look the same in both forms. The
 * cache is shared by all callers without a lock, so calls belong on the GUI thread, where QPixmap
 * is used anyway.
 */
#include "home/home_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/icons.h"

namespace tarvene {

namespace {

// Paths on a 24 × 24 grid.
QPainterPath roundRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath p;
  p.addRoundedRect(QRectF(x, y, w, h), r, r);
  return p;
}

QPainterPath circle(qreal cx, qreal cy, qreal r) {
  QPainterPath p;
  p.addEllipse(QPointF(cx, cy), r, r);
  return p;
}

// An open path of one segment: it has no area, so only the pen shows.
QPainterPath line(QPointF a, QPointF b) {
  QPainterPath p(a);
  p.lineTo(b);
  return p;
}

// Changes the painter's pen, and its font for the icons with letters, without putting them back,
// so the painter should serve this one icon.
void draw(QPainter& p, HomeIcon icon, bool filled, const QColor& color) {
  // The pen reaches 0.9 to either side of a path, which coordinates must leave room for: a circle
  // of radius 9 around 12 spans 3 to 21 and, with its stroke, 2.1 to 21.9.
  QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QBrush fill(color);
  // Strokes the path in both forms and fills it when solid. solid is separate from filled, so a
  // case can pass true for a part that is solid in both forms. The brush is emptied again so that
  // later paths are not filled by accident.
  auto shape = [&](const QPainterPath& path, bool solid) {
    p.setBrush(solid ? fill : Qt::NoBrush);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
  };
  // Marks drawn on a filled shape stay visible in the background colour.
  auto inner = [&](const QPainterPath& path) {
    if (!filled) return p.drawPath(path);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawPath(path);
    p.restore();
  };
  switch (icon) {
    case HomeIcon::house: {
      QPainterPath h(QPointF(3.5, 11));
      h.lineTo(12, 3.8);
      h.lineTo(20.5, 11);
      h.lineTo(20.5, 20);
      h.lineTo(3.5, 20);
      h.closeSubpath();
      shape(h, filled);
      // The door spans 10 to 14, centred on 12, and ends at 20, on the base line of the house.
      inner(roundRect(10, 14, 4, 6, 1));
      break;
    }
    case HomeIcon::book: {
      QPainterPath b = roundRect(5, 3, 14, 18, 2);
      shape(b, filled);
      inner(line({8, 3.5}, {8, 20.5}));
      inner(line({10.5, 8}, {16, 8}));
      break;
    }
    // Not affected by filled. The rim at 45 degrees lies at 10.5 + 6 × 0.707 = 14.74, so a handle
    // from 15 touches it through the width of the stroke.
    case HomeIcon::magnifier:
      p.drawPath(circle(10.5, 10.5, 6));
      p.drawPath(line({15, 15}, {20.5, 20.5}));
      break;
    case HomeIcon::searchDocument:
      shape(roundRect(4, 3, 12, 17, 2), filled);
      p.setBrush(Qt::NoBrush);
      p.drawPath(circle(15, 14, 3.6));
      p.drawPath(line({17.6, 16.6}, {21, 20}));
      break;
    // Both names give the same drawing, yet each has its own cache entry, because the key holds
    // the enum value.
    case HomeIcon::document:
    case HomeIcon::newspaper:
      shape(roundRect(5, 3, 14, 18, 2), filled);
      inner(line({8.5, 8}, {15.5, 8}));
      inner(line({8.5, 12}, {15.5, 12}));
      inner(line({8.5, 16}, {13, 16}));
      break;
    case HomeIcon::pencilSquare: {
      p.drawPath(roundRect(3.5, 5, 14, 15.5, 2.5));
      QPainterPath pencil(QPointF(10, 14));
      pencil.lineTo(19, 5);
      pencil.lineTo(21, 7);
      pencil.lineTo(12, 16);
      pencil.lineTo(9.5, 16.5);
      pencil.closeSubpath();
      // The pencil is solid in both forms, so filled changes nothing in this icon.
      shape(pencil, true);
      break;
    }
    case HomeIcon::calendar:
      p.drawPath(roundRect(3.5, 5, 17, 15.5, 2.5));
      p.drawPath(line({3.5, 9.5}, {20.5, 9.5}));
      p.drawPath(line({8, 3}, {8, 6.5}));
      p.drawPath(line({16, 3}, {16, 6.5}));
      // The filled form differs only by this day mark; the sheet itself stays an outline.
      if (filled) shape(roundRect(13, 13, 4, 4, 1), true);
      break;
    case HomeIcon::folder: {
      QPainterPath f(QPointF(3, 7));
      f.lineTo(9, 7);
      f.lineTo(11, 9);
      f.lineTo(21, 9);
      f.lineTo(21, 19);
      f.lineTo(3, 19);
      f.closeSubpath();
      shape(f, filled);
      break;
    }
    // Four curves from the bottom tip round to it again, mirrored about x = 12: matching x values
    // add up to 24, such as 4 and 20 or 2.5 and 21.5. Move both sides together.
    case HomeIcon::heart: {
      QPainterPath h(QPointF(12, 20));
      h.cubicTo(4, 14.5, 2.5, 10, 4.5, 7);
      h.cubicTo(6.5, 4, 10.5, 4.5, 12, 7.5);
      h.cubicTo(13.5, 4.5, 17.5, 4, 19.5, 7);
      h.cubicTo(21.5, 10, 20, 14.5, 12, 20);
      shape(h, filled);
      break;
    }
    case HomeIcon::abc: {
      QFont font;
      font.setPixelSize(10);
      font.setBold(true);
      p.setFont(font);
      if (filled) shape(roundRect(2, 5, 20, 14, 3), true);
      p.save();
      // inner takes paths only, so the text switches to Clear by itself. In the filled form the
      // letters become holes in the tile; otherwise they are drawn in the pen's colour.
      if (filled) p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("abc"));
      p.restore();
      break;
    }
    case HomeIcon::bubbles: {
      QPainterPath a = roundRect(2.5, 4, 12, 9, 3);
      QPainterPath b = roundRect(9.5, 10, 12, 9, 3);
      shape(a, filled);
      shape(b, filled);
      // The bubbles overlap from 9.5 to 14.5 across and 10 to 13 down. Filled with one colour they
      // would merge, so the outline of the second is cut out to part them.
      if (filled) inner(roundRect(9.5, 10, 12, 9, 3));
      break;
    }
    case HomeIcon::bookCircle:
      shape(circle(12, 12, 9), filled);
      inner(roundRect(8.5, 7.5, 7, 9, 1));
      break;
    case HomeIcon::grid:
      // i % 2 is the column and i / 2 the row. Tiles start at 4 or 13 and are 7 wide, leaving 2
      // between them; i = 2 gives the lower left one at (4, 13).
      for (int i = 0; i < 4; ++i) shape(roundRect(4 + (i % 2) * 9, 4 + (i / 2) * 9, 7, 7, 1.8), filled);
      break;
    case HomeIcon::question:
      shape(circle(12, 12, 9), filled);
      {
        QPainterPath q(QPointF(9.5, 9.5));
        q.cubicTo(9.5, 6.5, 14.5, 6.5, 14.5, 9.5);
        q.cubicTo(14.5, 11.5, 12, 11.5, 12, 13.8);
        inner(q);
        // The radius is smaller than half the pen, so the stroke closes the middle and leaves a
        // dot of radius 0.4 + 0.9 = 1.3.
        inner(circle(12, 16.8, 0.4));
      }
      break;
    case HomeIcon::gear:
      for (int i = 0; i < 8; ++i) {
        // Each tooth turns from the unrotated grid. Without the restore the angles would add up
        // from one round to the next.
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -7), QPointF(0, -9.3));
        p.restore();
      }
      // The body's stroke reaches 6.5 + 0.9 = 7.4, past the start of the teeth at 7, so they join
      // without a gap.
      shape(circle(12, 12, 6.5), filled);
      inner(circle(12, 12, 2.5));
      break;
    case HomeIcon::bookmark: {
      QPainterPath b(QPointF(6, 3.5));
      b.lineTo(18, 3.5);
      b.lineTo(18, 20.5);
      b.lineTo(12, 16);
      b.lineTo(6, 20.5);
      b.closeSubpath();
      shape(b, filled);
      break;
    }
    case HomeIcon::people:
      shape(circle(9, 8, 3.3), filled);
      shape(circle(16.5, 9, 2.7), filled);
      // Arc angles are in sixteenths of a degree, counterclockwise from three o'clock. 0 and 180 ×
      // 16 give the upper half of the box, here from y = 13 down to 18. Arcs are not filled, so
      // the shoulders are lines in both forms.
      p.drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
      p.drawArc(QRectF(12.5, 14, 8.5, 8), 0, 180 * 16);
      break;
    case HomeIcon::tag: {
      QPainterPath t(QPointF(3.5, 4));
      t.lineTo(11.5, 4);
      t.lineTo(20.5, 13);
      t.lineTo(12.5, 21);
      t.lineTo(3.5, 12);
      t.closeSubpath();
      shape(t, filled);
      inner(circle(8, 8.5, 1.2));
      break;
    }
    case HomeIcon::globe:
      p.drawPath(circle(12, 12, 9));
      // As high as the circle but 8 wide, so one ellipse gives both curved meridians.
      p.drawEllipse(QRectF(8, 3, 8, 18));
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      break;
    case HomeIcon::sun:
      // Solid in both forms. The disc with its stroke ends at 5.1 and the rays with their round
      // caps begin at 6.1, which keeps them apart, unlike the teeth of the gear.
      shape(circle(12, 12, 4.2), true);
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -7), QPointF(0, -9.5));
        p.restore();
      }
      break;
    case HomeIcon::playCircle: {
      shape(circle(12, 12, 9), filled);
      QPainterPath t(QPointF(10, 8));
      t.lineTo(16, 12);
      t.lineTo(10, 16);
      t.closeSubpath();
      // inner uses the brush set here. The outline form gets a solid triangle; in the filled form
      // the brush is empty and just the triangle's edge is cut from the disc.
      p.setBrush(filled ? QBrush(Qt::NoBrush) : fill);
      inner(t);
      p.setBrush(Qt::NoBrush);
      break;
    }
    case HomeIcon::clock:
      p.drawPath(circle(12, 12, 9));
      p.drawLine(QPointF(12, 7), QPointF(12, 12));
      p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
      break;
    case HomeIcon::wrench: {
      p.drawPath(circle(8.5, 8.5, 4.5));
      // A copy of the pen, so the handle keeps the colour and round caps and differs only in
      // width.
      QPen thick = pen;
      thick.setWidthF(3);
      p.setPen(thick);
      p.drawLine(QPointF(11.5, 11.5), QPointF(19.5, 19.5));
      p.setPen(pen);
      break;
    }
    case HomeIcon::compass: {
      shape(circle(12, 12, 9), filled);
      // The needle is symmetric about the centre (12, 12): opposite corners add up to 24 in x and
      // in y.
      QPainterPath n(QPointF(15.5, 8.5));
      n.lineTo(13.2, 13.2);
      n.lineTo(8.5, 15.5);
      n.lineTo(10.8, 10.8);
      n.closeSubpath();
      inner(n);
      break;
    }
    case HomeIcon::copy:
      p.drawPath(roundRect(8, 8, 12, 13, 2));
      // Of the sheet behind only the left and top edges are drawn, so nothing crosses the one in
      // front.
      p.drawPath(line({5, 16}, {5, 5}));
      p.drawPath(line({5, 5}, {15, 5}));
      break;
    case HomeIcon::append:
      p.drawPath(roundRect(4, 3, 13, 17, 2));
      p.drawLine(QPointF(17, 17), QPointF(22, 17));
      p.drawLine(QPointF(19.5, 14.5), QPointF(19.5, 19.5));
      break;
    case HomeIcon::plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case HomeIcon::arrowCircle:
      shape(circle(12, 12, 9), filled);
      inner(line({7.5, 12}, {16, 12}));
      inner(line({12.5, 8.5}, {16, 12}));
      inner(line({12.5, 15.5}, {16, 12}));
      break;
    case HomeIcon::refresh:
    case HomeIcon::syncArrows:
      // The arcs run from 30 to 180 and from 210 to 360 degrees on a radius of 7.5, leaving two
      // gaps of 30. The first begins at x = 12 + 7.5 × cos 30° = 18.5 and y = 12 - 7.5 × sin 30° =
      // 8.25, where the arrowhead below meets it; the second head is the same point turned by 180
      // degrees. A change to an arc must move its head too.
      p.drawArc(QRectF(4.5, 4.5, 15, 15), 30 * 16, 150 * 16);
      p.drawArc(QRectF(4.5, 4.5, 15, 15), 210 * 16, 150 * 16);
      p.drawLine(QPointF(18.5, 8.2), QPointF(18.7, 4.5));
      p.drawLine(QPointF(18.5, 8.2), QPointF(15, 8));
      p.drawLine(QPointF(5.5, 15.8), QPointF(5.3, 19.5));
      p.drawLine(QPointF(5.5, 15.8), QPointF(9, 16));
      break;
    case HomeIcon::speaker: {
      QPainterPath body(QPointF(4, 10));
      body.lineTo(8, 10);
      body.lineTo(13, 6);
      body.lineTo(13, 18);
      body.lineTo(8, 14);
      body.lineTo(4, 14);
      body.closeSubpath();
      shape(body, filled);
      // A negative start goes clockwise: from -60 degrees a span of 120 ends at +60, so the waves
      // open to the right.
      p.drawArc(QRectF(11, 8.5, 6, 7), -60 * 16, 120 * 16);
      p.drawArc(QRectF(10, 5.5, 10, 13), -60 * 16, 120 * 16);
      break;
    }
    case HomeIcon::headphones:
      // The band ends at (5, 12) and (19, 12), exactly where the two straight sides begin.
      p.drawArc(QRectF(5, 5, 14, 14), 0, 180 * 16);
      p.drawLine(QPointF(5, 12), QPointF(5, 16));
      p.drawLine(QPointF(19, 12), QPointF(19, 16));
      // Both ear pads go into one path, so a single call fills or outlines them together.
      shape([] {
        QPainterPath ear;
        ear.addRoundedRect(QRectF(4, 13, 4, 6.5), 1.5, 1.5);
        ear.addRoundedRect(QRectF(16, 13, 4, 6.5), 1.5, 1.5);
        return ear;
      }(), filled);
      break;
    case HomeIcon::swapArrows:
      p.drawLine(QPointF(5, 8.5), QPointF(19, 8.5));
      p.drawLine(QPointF(15.5, 5), QPointF(19, 8.5));
      p.drawLine(QPointF(15.5, 12), QPointF(19, 8.5));
      p.drawLine(QPointF(19, 15.5), QPointF(5, 15.5));
      p.drawLine(QPointF(8.5, 12), QPointF(5, 15.5));
      p.drawLine(QPointF(8.5, 19), QPointF(5, 15.5));
      break;
    case HomeIcon::downloadCircle:
      shape(circle(12, 12, 9), filled);
      inner(line({12, 7}, {12, 16}));
      inner(line({8.5, 12.5}, {12, 16}));
      inner(line({15.5, 12.5}, {12, 16}));
      break;
    case HomeIcon::closeCircle:
      shape(circle(12, 12, 9), filled);
      inner(line({9, 9}, {15, 15}));
      inner(line({15, 9}, {9, 15}));
      break;
    case HomeIcon::hand: {
      p.drawPath(line({10, 13}, {10, 4.5}));
      QPainterPath palm(QPointF(10, 11));
      palm.lineTo(18, 11);
      palm.cubicTo(19, 11, 19.5, 12, 19.5, 13);
      palm.lineTo(19, 17);
      palm.cubicTo(18.5, 19.5, 16.5, 21, 14, 21);
      palm.lineTo(12, 21);
      palm.cubicTo(9.5, 21, 7, 18, 6, 15);
      palm.lineTo(6.5, 13.5);
      p.drawPath(palm);
      break;
    }
    case HomeIcon::cursor: {
      QPainterPath c(QPointF(9, 8));
      c.lineTo(19, 13);
      c.lineTo(14.5, 14.5);
      c.lineTo(13, 19);
      c.closeSubpath();
      shape(c, true);
      p.drawLine(QPointF(6, 3), QPointF(6, 5.5));
      p.drawLine(QPointF(2.5, 6.5), QPointF(5, 6.5));
      p.drawLine(QPointF(3.5, 3.5), QPointF(5, 5));
      break;
    }
    case HomeIcon::textSize: {
      QFont font;
      font.setPixelSize(15);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRectF(1, 2, 14, 20), Qt::AlignCenter, QStringLiteral("A"));
      font.setPixelSize(10);
      // The painter keeps its own copy of the font, so the smaller size takes effect only when the
      // font is set again.
      p.setFont(font);
      p.drawText(QRectF(12, 6, 11, 16), Qt::AlignCenter, QStringLiteral("a"));
      break;
    }
  }
}

}  // namespace

QPixmap homeIconPixmap(HomeIcon icon, bool filled, const QColor& color, int size, qreal dpr) {
  // The rail and the cards paint their icons on every paint: each drawing is
  // made once per icon, colour and size (a few dozen in a run).
  static QHash<QString, QPixmap> drawn;
  // The key must hold everything that changes the drawing. A new parameter left out of it would
  // bring back a pixmap made for another value.
  const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                          .arg(static_cast<int>(icon))
                          .arg(filled)
                          .arg(color.rgba())
                          .arg(size)
                          .arg(dpr);
  if (const auto it = drawn.constFind(key); it != drawn.constEnd()) return *it;
  QPixmap pixmap = paintIconGrid(size, dpr, [&](QPainter& p) { draw(p, icon, filled, color); });
  // Entries are not removed. Once 512 are held, those still serve, and a new combination is
  // painted again on each call.
  if (drawn.size() < 512) drawn.insert(key, pixmap);
  return pixmap;
}

// Takes the default dpr of 2.0 from the header, whatever the screen's own ratio is.
QIcon homeIcon(HomeIcon icon, bool filled, const QColor& color, int size) {
  return QIcon(homeIconPixmap(icon, filled, color, size));
}

}  // namespace tarvene

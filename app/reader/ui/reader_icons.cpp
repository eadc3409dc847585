/*
 * Paints the reader's icons from vector strokes and hands them out as pixmaps or as cached QIcons.
 * readerIcon looks in its cache first; on a miss it calls readerIconPixmap twice, for the normal
 * and the disabled look, and that runs draw through paintIconGrid. Because draw works in grid
 * units, one set of coordinates serves all sizes. The cache is a function static without a lock
 * and holds pixmaps, so calls belong on the GUI thread.
 */
#include "reader/ui/reader_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "core/ui/icons.h"

namespace tarvene {

namespace {

// Every icon is drawn on a 24 × 24 grid.
void draw(QPainter& p, ReaderIcon icon, const QColor& c) {
  // The pen width is in grid units as well: on a 20 pixel icon 1.8 comes to 1.5 pixels. Half of
  // it, 0.9, lies outside a shape's outline, which is why the shapes keep a margin to the grid's
  // edge.
  QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Changes the brush only and lasts until it is set again: shapes drawn earlier in a case stay
  // outlines, later ones are filled. The pen still strokes them, so a filled shape is 0.9 larger
  // on each side than its coordinates say.
  auto fill = [&] { p.setBrush(c); };
  switch (icon) {
    case ReaderIcon::sun:
      p.drawEllipse(QPointF(12, 12), 4, 4);
      for (int i = 0; i < 8; ++i) {
        // Eight rays, 45 degrees apart, run from radius 7 to 9.5 and leave a gap around the disc
        // of radius 4. For i = 2 the angle is 90 degrees, and since y grows downwards that ray
        // points down, from (12, 19) to (12, 21.5).
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)), QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
      }
      break;
    case ReaderIcon::moon: {
      QPainterPath outer, inner;
      outer.addEllipse(QPointF(12, 12), 8, 8);
      // The cutting circle reaches past the outer one at the upper right, so subtracting it leaves
      // a crescent that is open there and thickest at the lower left.
      inner.addEllipse(QPointF(16, 8.5), 7, 7);
      p.drawPath(outer.subtracted(inner));
      break;
    }
    case ReaderIcon::book:
    case ReaderIcon::commentary:
      p.drawLine(QPointF(12, 6), QPointF(12, 19));
      p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(8, 4.5), QPointF(3, 4.5), QPointF(3, 17.5), QPointF(8, 17.5), QPointF(12, 19)}));
      p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(16, 4.5), QPointF(21, 4.5), QPointF(21, 17.5), QPointF(16, 17.5), QPointF(12, 19)}));
      // Both icons share the open book; the commentary adds two lines of text on its right page.
      if (icon == ReaderIcon::commentary) {
        p.drawLine(QPointF(14.5, 9), QPointF(18.5, 9));
        p.drawLine(QPointF(14.5, 12.5), QPointF(18.5, 12.5));
      }
      break;
    case ReaderIcon::panes:
      // Three equal panes with gaps of 1.25: the first ends at 8 and the next starts at 9.25. The
      // outer margins are both 2.5, so a change of one width shifts the other panes too.
      p.drawRoundedRect(QRectF(2.5, 5, 5.5, 14), 1.2, 1.2);
      p.drawRoundedRect(QRectF(9.25, 5, 5.5, 14), 1.2, 1.2);
      p.drawRoundedRect(QRectF(16, 5, 5.5, 14), 1.2, 1.2);
      break;
    case ReaderIcon::headphones:
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
      // is the upper half of the circle. It ends at (4, 12) and (20, 12), where the two side lines
      // go on.
      p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16);
      p.drawLine(QPointF(4, 12), QPointF(4, 16));
      p.drawLine(QPointF(20, 12), QPointF(20, 16));
      fill();
      p.drawRoundedRect(QRectF(3, 13, 4, 6.5), 1.5, 1.5);
      p.drawRoundedRect(QRectF(17, 13, 4, 6.5), 1.5, 1.5);
      break;
    case ReaderIcon::stopCircle:
      fill();
      p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      // DestinationOut erases what is already painted, so the square becomes a hole that shows the
      // button's background. White matters only for being opaque; the colour itself does not
      // appear. The pen is off, or its stroke would widen the hole.
      p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
      p.drawRect(QRectF(8.5, 8.5, 7, 7));
      // The painter belongs to the caller, so the normal mode is put back before returning.
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
    case ReaderIcon::compass:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      fill();
      p.drawPolygon(QPolygonF({QPointF(15.5, 8.5), QPointF(13, 13), QPointF(8.5, 15.5), QPointF(11, 11)}));
      break;
    case ReaderIcon::search:
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      p.drawLine(QPointF(15, 15), QPointF(20, 20));
      break;
    case ReaderIcon::moreDots:
      fill();
      // With the stroke each dot has a radius of 1.4 + 0.9 = 2.3; at a spacing of 6.5 that leaves
      // gaps of 1.9.
      for (double y : {5.5, 12.0, 18.5}) p.drawEllipse(QPointF(12, y), 1.4, 1.4);
      break;
    case ReaderIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case ReaderIcon::copy:
      p.drawRoundedRect(QRectF(8.5, 8.5, 11, 12), 2, 2);
      // The back sheet is an open line that stops short of the front one. Nothing is filled here,
      // so a full rectangle would show through the front sheet.
      p.drawPolyline(QPolygonF({QPointF(15.5, 5.5), QPointF(15.5, 4.5), QPointF(4.5, 4.5), QPointF(4.5, 16.5), QPointF(5.5, 16.5)}));
      break;
    case ReaderIcon::share:
      p.drawLine(QPointF(12, 3.5), QPointF(12, 14.5));
      p.drawPolyline(QPolygonF({QPointF(8, 7.5), QPointF(12, 3.5), QPointF(16, 7.5)}));
      p.drawPolyline(QPolygonF({QPointF(8.5, 10.5), QPointF(5, 10.5), QPointF(5, 20.5), QPointF(19, 20.5), QPointF(19, 10.5), QPointF(15.5, 10.5)}));
      break;
    case ReaderIcon::noteAdd:
      p.drawPolyline(QPolygonF({QPointF(13, 3.5), QPointF(5.5, 3.5), QPointF(5.5, 20.5), QPointF(18.5, 20.5), QPointF(18.5, 9)}));
      p.drawLine(QPointF(13, 3.5), QPointF(18.5, 9));
      p.drawLine(QPointF(12, 11), QPointF(12, 17));
      p.drawLine(QPointF(9, 14), QPointF(15, 14));
      break;
    case ReaderIcon::compare:
      p.drawLine(QPointF(4, 8), QPointF(19, 8));
      p.drawPolyline(QPolygonF({QPointF(15.5, 4.5), QPointF(19, 8), QPointF(15.5, 11.5)}));
      p.drawLine(QPointF(5, 16), QPointF(20, 16));
      p.drawPolyline(QPolygonF({QPointF(8.5, 12.5), QPointF(5, 16), QPointF(8.5, 19.5)}));
      break;
    case ReaderIcon::present:
      p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
      fill();
      p.drawPolygon(QPolygonF({QPointF(10, 8.5), QPointF(15.5, 12), QPointF(10, 15.5)}));
      break;
    case ReaderIcon::chevronLeft: p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)})); break;
    case ReaderIcon::chevronRight: p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)})); break;
    case ReaderIcon::chevronDown: p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)})); break;
    // The filled bookmark differs by its brush alone and falls through to the same polygon, which
    // keeps the two outlines identical when toggled.
    case ReaderIcon::bookmarkFilled: fill(); [[fallthrough]];
    case ReaderIcon::bookmark:
      p.drawPolygon(QPolygonF({QPointF(6, 3.5), QPointF(18, 3.5), QPointF(18, 20.5), QPointF(12, 16), QPointF(6, 20.5)}));
      break;
    case ReaderIcon::underline:
      p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(7, 11), QPointF(8.5, 14.5), QPointF(12, 16), QPointF(15.5, 14.5), QPointF(17, 11), QPointF(17, 4)}));
      p.drawLine(QPointF(5, 20), QPointF(19, 20));
      break;
    case ReaderIcon::checkBox:
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
      p.drawPolyline(QPolygonF({QPointF(7.5, 12), QPointF(10.5, 15), QPointF(16.5, 9)}));
      break;
    case ReaderIcon::stickyNote:
      // The outline stays open at the lower right, where the next line cuts the corner off as a
      // fold.
      p.drawPolyline(QPolygonF({QPointF(20.5, 13), QPointF(20.5, 3.5), QPointF(3.5, 3.5), QPointF(3.5, 20.5), QPointF(13, 20.5)}));
      p.drawLine(QPointF(13, 20.5), QPointF(20.5, 13));
      p.drawLine(QPointF(7.5, 8.5), QPointF(16.5, 8.5));
      p.drawLine(QPointF(7.5, 12.5), QPointF(13, 12.5));
      break;
    case ReaderIcon::globe:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawEllipse(QRectF(8, 3, 8, 18));
      p.drawLine(QPointF(3, 12), QPointF(21, 12));
      break;
    case ReaderIcon::map:
      p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 3.5), QPointF(15, 6), QPointF(21, 3.5), QPointF(21, 18), QPointF(15, 20.5), QPointF(9, 18), QPointF(3, 20.5)}));
      p.drawLine(QPointF(9, 3.5), QPointF(9, 18));
      p.drawLine(QPointF(15, 6), QPointF(15, 20.5));
      break;
    case ReaderIcon::document:
      // One stroke draws the sheet and its fold: after closing the outline at (13, 3.5) it runs on
      // down to (13, 9) and right to (18.5, 9).
      p.drawPolyline(QPolygonF({QPointF(13, 3.5), QPointF(5.5, 3.5), QPointF(5.5, 20.5), QPointF(18.5, 20.5), QPointF(18.5, 9), QPointF(13, 3.5), QPointF(13, 9), QPointF(18.5, 9)}));
      p.drawLine(QPointF(8.5, 13), QPointF(15.5, 13));
      p.drawLine(QPointF(8.5, 16.5), QPointF(15.5, 16.5));
      break;
    case ReaderIcon::pencil:
      p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(16, 4.5), QPointF(19.5, 8), QPointF(8.5, 19)}));
      p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
      break;
    case ReaderIcon::repeat:
      p.drawPolyline(QPolygonF({QPointF(4, 11), QPointF(4, 8), QPointF(18, 8)}));
      p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(18, 8), QPointF(15, 11)}));
      p.drawPolyline(QPolygonF({QPointF(20, 13), QPointF(20, 16), QPointF(6, 16)}));
      p.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(6, 16), QPointF(9, 19)}));
      break;
    case ReaderIcon::speakerOff:
    case ReaderIcon::speakerLow:
    case ReaderIcon::speakerLoud:
      fill();
      p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(7, 9), QPointF(12, 4.5), QPointF(12, 19.5), QPointF(7, 15), QPointF(3, 15)}));
      p.setBrush(Qt::NoBrush);
      if (icon == ReaderIcon::speakerOff) {
        p.drawLine(QPointF(15, 9), QPointF(21, 15));
        p.drawLine(QPointF(21, 9), QPointF(15, 15));
      } else {
        // The arc starts 50 degrees below three o'clock and spans 100 degrees, so it bulges to the
        // right, away from the speaker. The loud icon adds a second, larger arc outside this one.
        p.drawArc(QRectF(10, 8, 8, 8), -50 * 16, 100 * 16);
        if (icon == ReaderIcon::speakerLoud) p.drawArc(QRectF(9, 4, 13, 16), -50 * 16, 100 * 16);
      }
      break;
    case ReaderIcon::speed:
      // The dial is the upper half of a circle with centre (12, 14) and radius 9; the base line
      // and the needle both start from that geometry and must move with it.
      p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
      p.drawLine(QPointF(3, 14), QPointF(21, 14));
      p.drawLine(QPointF(12, 14), QPointF(16.5, 8.5));
      break;
    case ReaderIcon::check: p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)})); break;
    case ReaderIcon::trash:
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6.5)}));
      p.drawPolyline(QPolygonF({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)}));
      break;
    case ReaderIcon::hand: {
      // A raised open hand: four fingers, the thumb, the palm.
      QPainterPath path;
      // Each moveTo starts a separate stroke, so the fingers are not joined to one another.
      path.moveTo(7, 13);
      path.lineTo(7, 6.5);
      path.moveTo(10, 11.5);
      path.lineTo(10, 4);
      path.moveTo(13, 11.5);
      path.lineTo(13, 4.5);
      path.moveTo(16, 12);
      path.lineTo(16, 6.5);
      p.drawPath(path);
      QPainterPath palm;
      palm.moveTo(7, 12);
      palm.lineTo(7, 15.5);
      palm.cubicTo(7, 19, 9.5, 21, 12.5, 21);
      palm.cubicTo(16, 21, 18.5, 18.5, 19, 15.5);
      palm.lineTo(20, 11.5);
      palm.cubicTo(20.3, 10.3, 18.8, 9.6, 18, 10.6);
      palm.lineTo(16, 13.5);
      palm.moveTo(16, 12);
      palm.lineTo(16, 15);
      p.drawPath(palm);
      break;
    }
    case ReaderIcon::pencilFilled:
      fill();
      // Same outline as the plain pencil, without the dividing line, which would vanish in the
      // fill.
      p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(16, 4.5), QPointF(19.5, 8), QPointF(8.5, 19)}));
      break;
    case ReaderIcon::sparkles: {
      fill();
      const auto star = [&](QPointF c, double r) {
        // The star alternates four tips at distance r with four inner corners at (k, k). For r =
        // 7, k is 1.96 and the inner corners lie about 2.8 from the centre; a larger factor makes
        // the star blunter. In this lambda c is the centre and hides the colour c, which the brush
        // already holds.
        const double k = r * 0.28;
        p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(k, -k), c + QPointF(r, 0), c + QPointF(k, k),
                                 c + QPointF(0, r), c + QPointF(-k, k), c + QPointF(-r, 0), c + QPointF(-k, -k)}));
      };
      star(QPointF(10, 13), 7);
      star(QPointF(18, 6), 3.5);
      star(QPointF(18.5, 18), 2.5);
      break;
    }
    case ReaderIcon::undo: {
      // An anticlockwise u-turn: the arrow head at the left end.
      QPainterPath path;
      path.moveTo(19, 19);
      path.lineTo(19, 12);
      path.cubicTo(19, 8.5, 16.5, 6.5, 13, 6.5);
      // The path must end at (5.5, 6.5), the tip of the arrow head drawn below.
      path.lineTo(5.5, 6.5);
      p.drawPath(path);
      p.drawPolyline(QPolygonF({QPointF(9, 3), QPointF(5.5, 6.5), QPointF(9, 10)}));
      break;
    }
    case ReaderIcon::textSize:
      // A large and a small letter T.
      p.drawLine(QPointF(3, 5), QPointF(14, 5));
      p.drawLine(QPointF(8.5, 5), QPointF(8.5, 19));
      p.drawLine(QPointF(13, 11), QPointF(21, 11));
      p.drawLine(QPointF(17, 11), QPointF(17, 19));
      break;
    case ReaderIcon::letterSizes:
      p.drawPolyline(QPolygonF({QPointF(2.5, 19), QPointF(8, 5), QPointF(13.5, 19)}));
      // The crossbar ends just inside the legs: at y = 14 the left leg is at x = 4.46 and the bar
      // starts at 4.7.
      p.drawLine(QPointF(4.7, 14), QPointF(11.3, 14));
      p.drawPolyline(QPolygonF({QPointF(14, 19), QPointF(17.5, 10), QPointF(21, 19)}));
      p.drawLine(QPointF(15.2, 16), QPointF(19.8, 16));
      break;
    case ReaderIcon::stackedSquares:
      p.drawRoundedRect(QRectF(8, 3, 13, 13), 2, 2);
      // The two squares behind show just their left and bottom edges, each set 2.5 further left
      // and down than the one before: left edges at 8, 5.5 and 3.
      p.drawPolyline(QPolygonF({QPointF(5.5, 6.5), QPointF(5.5, 18.5), QPointF(17.5, 18.5)}));
      p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(3, 21), QPointF(15, 21)}));
      break;
    case ReaderIcon::info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 17));
      fill();
      p.drawEllipse(QPointF(12, 7.5), 0.9, 0.9);
      break;
    case ReaderIcon::tag:
      p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(12, 3), QPointF(21, 12), QPointF(12, 21), QPointF(3, 12)}));
      p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
      break;
  }
}

}  // namespace

// Draws anew on each call; for icons needed repeatedly readerIcon keeps the result.
QPixmap readerIconPixmap(ReaderIcon icon, const QColor& color, int size, qreal dpr) {
  return paintIconGrid(size, dpr, [&](QPainter& p) { draw(p, icon, color); });
}

QIcon readerIcon(ReaderIcon icon, const QColor& color, int size) {
  // The bars are rebuilt on every change of the reader: their icons are drawn
  // once per look and kept (a handful per theme).
  static QHash<quint64, QIcon> drawn;
  // Packs the look into one number: icon in bits 48 to 63, size in bits 32 to 47, colour with
  // alpha in the low 32. The casts to 16 bits keep a part from spilling into its neighbour. A new
  // property that changes the drawing must go into the key, or looks would be mixed up.
  const quint64 key = (quint64(static_cast<quint16>(icon)) << 48) | (quint64(static_cast<quint16>(size)) << 32) |
                      quint64(color.rgba());
  if (const auto it = drawn.constFind(key); it != drawn.constEnd()) return *it;
  // Bounds the memory if colours keep changing. Emptying the whole cache does no harm to icons
  // already handed out, since QIcon shares its data by reference count.
  if (drawn.size() > 1000) drawn.clear();
  QIcon result;
  result.addPixmap(readerIconPixmap(icon, color, size), QIcon::Normal);
  QColor faded = color;
  // Sets the alpha outright rather than scaling it, so the disabled look has the same strength
  // whatever alpha the colour came with.
  faded.setAlphaF(0.38);
  // With a pixmap of its own for Disabled, Qt does not derive a greyed one from the normal pixmap.
  result.addPixmap(readerIconPixmap(icon, faded, size), QIcon::Disabled);
  drawn.insert(key, result);
  return result;
}

}  // namespace tarvene

/*
 * Paints small icons in one colour onto a transparent pixmap and wraps it in a QIcon. blockIcon
 * prepares the painter and a round-capped pen, then draws the chosen shape, with helpers for the
 * star, the letter and the chain. Coordinates are fractions of the requested size, so shapes scale
 * with it. The painter starts without a brush, so outlines stay hollow unless a case sets one.
 */
#include "reader/ui/block_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace tarvene {

namespace {

// Ten points, 36 degrees apart, alternate between the outer and inner radius, starting straight up
// because y grows downwards. At size 22 the box is 16.72 wide, so the tips lie 8.36 from the
// centre and the notches about 3.51.
QPainterPath starPath(const QRectF& box) {
  QPainterPath path;
  const QPointF c = box.center();
  const double outer = box.width() / 2.0, inner = outer * 0.42;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? inner : outer;
    const double a = -M_PI / 2 + i * M_PI / 5;
    const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) path.moveTo(p); else path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

void drawLetter(QPainter& p, const QRectF& box, double size, const QColor& color) {
  QFont font;
  // The cast drops the fraction: at icon size 22 the three letter icons get 11, 14 and 17 pixels.
  font.setPixelSize(static_cast<int>(size));
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, QStringLiteral("가"));
}

void drawLink(QPainter& p, const QRectF& b, double s) {
  // Two rounded links on a diagonal.
  p.save();
  p.translate(b.center());
  p.rotate(-45);
  // The links overlap by 0.12 s around the centre, from -0.06 s to 0.06 s, which makes them look
  // joined. The corner radius is half their height, so the ends are half circles.
  const QRectF left(-s * 0.42, -s * 0.16, s * 0.48, s * 0.32);
  const QRectF right(-s * 0.06, -s * 0.16, s * 0.48, s * 0.32);
  p.drawRoundedRect(left, s * 0.16, s * 0.16);
  p.drawRoundedRect(right, s * 0.16, s * 0.16);
  p.restore();
}

}  // namespace

QIcon blockIcon(BlockIcon kind, const QColor& color, int size) {
  const qreal dpr = 2.0;
  QPixmap pixmap(static_cast<int>(size * dpr), static_cast<int>(size * dpr));
  // With the ratio set before painting begins, a size of 22 gives 44 by 44 real pixels while the
  // drawing code keeps to coordinates from 0 to 22.
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  const QRectF box(s * 0.12, s * 0.12, s * 0.76, s * 0.76);
  // The line is about 1.69 wide at size 22; below 18.2 the minimum of 1.4 takes over, so small
  // icons keep a visible stroke.
  QPen pen(color, std::max(1.4, s / 13.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  // There is no default case: a kind added to the enum without one here would give a fully
  // transparent icon.
  switch (kind) {
    case BlockIcon::starFilled:
      p.setBrush(color);
      p.drawPath(starPath(box));
      break;
    case BlockIcon::starOutlined:
      p.drawPath(starPath(box));
      break;
    case BlockIcon::textSmaller:
      drawLetter(p, QRectF(0, 0, s, s), s * 0.5, color);
      break;
    case BlockIcon::textLarger:
      drawLetter(p, QRectF(0, 0, s, s), s * 0.8, color);
      break;
    case BlockIcon::letter:
      drawLetter(p, QRectF(0, 0, s, s), s * 0.66, color);
      break;
    case BlockIcon::systemMode: {
      p.drawEllipse(box);
      QPainterPath half;
      half.moveTo(box.center().x(), box.top());
      // Arc angles run counter-clockwise from three o'clock, so this goes from the top over the
      // left side to the bottom; closing the path along the diameter fills the left half.
      half.arcTo(box, 90, 180);
      half.closeSubpath();
      p.setBrush(color);
      p.drawPath(half);
      break;
    }
    case BlockIcon::sun: {
      p.setBrush(color);
      const QPointF c = box.center();
      p.drawEllipse(c, s * 0.18, s * 0.18);
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(c.x() + s * 0.29 * std::cos(a), c.y() + s * 0.29 * std::sin(a)),
                   QPointF(c.x() + s * 0.4 * std::cos(a), c.y() + s * 0.4 * std::sin(a)));
      }
      break;
    }
    case BlockIcon::moon: {
      QPainterPath moon;
      moon.addEllipse(box.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));
      QPainterPath bite;
      // The bite is larger than the disc and shifted right and up, which leaves a crescent at the
      // lower left.
      bite.addEllipse(box.translated(s * 0.26, -s * 0.18));
      p.setBrush(color);
      p.drawPath(moon.subtracted(bite));
      break;
    }
    case BlockIcon::splitColumns:
      p.drawRoundedRect(box, s * 0.08, s * 0.08);
      p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
      break;
    case BlockIcon::linkChain:
      drawLink(p, QRectF(0, 0, s, s), s);
      break;
    case BlockIcon::linkCircled:
      p.drawEllipse(box);
      // At 0.7 of the size the chain reaches 0.294 s from the centre, inside the circle's radius
      // of 0.38 s.
      drawLink(p, QRectF(0, 0, s, s), s * 0.7);
      break;
    case BlockIcon::plus:
      p.drawLine(QPointF(s / 2, s * 0.2), QPointF(s / 2, s * 0.8));
      p.drawLine(QPointF(s * 0.2, s / 2), QPointF(s * 0.8, s / 2));
      break;
    case BlockIcon::clear:
      p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
      p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
      break;
    case BlockIcon::download:
      p.drawLine(QPointF(s / 2, s * 0.15), QPointF(s / 2, s * 0.65));
      p.drawLine(QPointF(s * 0.3, s * 0.45), QPointF(s / 2, s * 0.65));
      p.drawLine(QPointF(s * 0.7, s * 0.45), QPointF(s / 2, s * 0.65));
      p.drawLine(QPointF(s * 0.2, s * 0.85), QPointF(s * 0.8, s * 0.85));
      break;
  }
  p.end();
  return QIcon(pixmap);
}

}  // namespace tarvene

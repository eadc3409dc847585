#include "reader/ui/marker_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"

namespace tarvene {

namespace {

QPainterPath markerStarPath(const QRectF& r) {
  QPainterPath path;
  const QPointF c = r.center();
  const qreal outer = r.width() / 2;
  const qreal inner = outer * 0.45;
  for (int i = 0; i < 10; ++i) {
    const qreal angle = -M_PI / 2 + i * M_PI / 5;
    const qreal radius = i % 2 == 0 ? outer : inner;
    const QPointF p(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    if (i == 0) path.moveTo(p);
    else path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

}  // namespace

void paintMarkerIcon(QPainter& painter, MarkerKind kind, const QRectF& rect, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal u = rect.width() / 24.0;  // drawn on a 24-unit grid
  auto at = [&](qreal x, qreal y) { return QPointF(rect.left() + x * u, rect.top() + y * u); };
  QPen pen(color, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (kind) {
    case MarkerKind::star:
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPath(markerStarPath(rect));
      break;
    case MarkerKind::bookmark: {
      QPainterPath path;
      path.moveTo(at(6, 3));
      path.lineTo(at(18, 3));
      path.lineTo(at(18, 21));
      path.lineTo(at(12, 16.5));
      path.lineTo(at(6, 21));
      path.closeSubpath();
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPath(path);
      break;
    }
    case MarkerKind::memo: {
      // A speech bubble with two lines of writing.
      QPainterPath path;
      path.addRoundedRect(QRectF(at(3, 4), at(21, 17)), 3 * u, 3 * u);
      QPainterPath tail;
      tail.moveTo(at(7, 16));
      tail.lineTo(at(7, 21));
      tail.lineTo(at(12, 16));
      path = path.united(tail);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPath(path);
      painter.setPen(QPen(Qt::white, 1.6 * u, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(at(7, 8.5), at(17, 8.5));
      painter.drawLine(at(7, 12.5), at(14, 12.5));
      break;
    }
    case MarkerKind::noted: {
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      QPainterPath page;
      page.moveTo(at(6, 3));
      page.lineTo(at(14, 3));
      page.lineTo(at(19, 8));
      page.lineTo(at(19, 21));
      page.lineTo(at(6, 21));
      page.closeSubpath();
      painter.drawPath(page);
      painter.drawLine(at(9, 12), at(16, 12));
      painter.drawLine(at(9, 16), at(16, 16));
      break;
    }
    case MarkerKind::hiddenStickies: {
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(at(3, 5), at(19, 21)), 2.5 * u, 2.5 * u);
      painter.setPen(QPen(color, 2.4 * u, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(at(10, 14), at(20, 4));
      break;
    }
    case MarkerKind::selectedCheck: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(QRectF(at(2, 2), at(22, 22)));
      painter.setPen(QPen(Qt::white, 2.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath tick;
      tick.moveTo(at(7.5, 12.5));
      tick.lineTo(at(10.8, 15.8));
      tick.lineTo(at(16.8, 9));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(tick);
      break;
    }
  }
  painter.restore();
}

QFont stickyFont() { return currentTheme().text.bodySmall.font(); }

void paintStickyNote(QPainter& painter, const QRectF& rect, const Sticky& sticky, bool dark) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, dark ? 60 : 22));
  painter.drawRoundedRect(rect.translated(0, 1.5), 8, 8);
  painter.setBrush(stickyPaperColor(sticky.color, dark));
  painter.drawRoundedRect(rect, 8, 8);
  painter.setFont(stickyFont());
  painter.setPen(dark ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x1D, 0x1D, 0x1F));
  const QRectF textRect = rect.adjusted(kStickyPad, kStickyPad, -kStickyPad, -kStickyPad);
  const QFontMetricsF fm(stickyFont());
  QString shown = sticky.text;
  if (fm.boundingRect(QRectF(0, 0, textRect.width(), 1e6), Qt::TextWordWrap, shown).height() > textRect.height() + 1) {
    while (shown.size() > 1 &&
           fm.boundingRect(QRectF(0, 0, textRect.width(), 1e6), Qt::TextWordWrap, shown + QStringLiteral("…")).height() >
               textRect.height() + 1)
      shown.chop(1);
    shown += QStringLiteral("…");
  }
  painter.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
  painter.restore();
}

}  // namespace tarvene

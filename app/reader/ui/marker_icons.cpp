/*
 * Paints the reader's marker symbols and its sticky notes with a painter supplied by the caller.
 * Markers are mapped from their kind to a shared symbol and tinted, while a note is built up in
 * layers: shadow, paper, then text shortened to fit.
 */
#include "reader/ui/marker_icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"

namespace tarvene {

namespace {

ReaderIcon markerSymbol(MarkerKind kind) {
  switch (kind) {
    case MarkerKind::star: return ReaderIcon::starFilled;
    case MarkerKind::bookmark: return ReaderIcon::bookmarkFilled;
    case MarkerKind::memo: return ReaderIcon::memo;
    case MarkerKind::noted: return ReaderIcon::document;
    case MarkerKind::hiddenStickies: return ReaderIcon::stickyNote;
    case MarkerKind::selectedCheck: return ReaderIcon::checkCircleFilled;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new kind is left out.
  return ReaderIcon::info;
}

}  // namespace

void paintMarkerIcon(QPainter& painter, MarkerKind kind, const QRectF& rect, const QColor& color) {
  paintSymbol(painter, symbolOf(markerSymbol(kind)), rect, color);
}

QFont stickyFont() { return currentTheme().text.bodySmall.font(); }

void paintStickyNote(QPainter& painter, const QRectF& rect, const Sticky& sticky, bool dark) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The shadow goes first, 1.5 lower than the paper that then covers most of it, and is more
  // opaque in dark mode.
  painter.setBrush(QColor(0, 0, 0, dark ? 60 : 22));
  painter.drawRoundedRect(rect.translated(0, 1.5), 8, 8);
  painter.setBrush(stickyPaperColor(sticky.color, dark));
  painter.drawRoundedRect(rect, 8, 8);
  painter.setFont(stickyFont());
  painter.setPen(dark ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x1D, 0x1D, 0x1F));
  const QRectF textRect = rect.adjusted(kStickyPad, kStickyPad, -kStickyPad, -kStickyPad);
  const QFontMetricsF fm(stickyFont());
  QString shown = sticky.text;
  // Measured with the font it is drawn in and almost unlimited height, so only the width wraps it.
  // One unit of slack is allowed: a text area 40 high accepts up to 41.
  if (fm.boundingRect(QRectF(0, 0, textRect.width(), 1e6), Qt::TextWordWrap, shown).height() > textRect.height() + 1) {
    while (
        shown.size() > 1 &&
        fm.boundingRect(QRectF(0, 0, textRect.width(), 1e6), Qt::TextWordWrap, shown + QStringLiteral("…")).height() >
            textRect.height() + 1)
      shown.chop(1);
    shown += QStringLiteral("…");
  }
  painter.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
  painter.restore();
}

}  // namespace tarvene

#pragma once
// The small pictures of a verse paragraph, drawn with the painter: the marker
// column's icons and the sticky notes under the text.
#include <QColor>
#include <QFont>
#include <QRectF>

#include "reader/ui/verse_paragraph_model.h"
#include "userdb/annotation_records.h"

class QPainter;

namespace tarvene {

void paintMarkerIcon(QPainter& painter, MarkerKind kind, const QRectF& rect, const QColor& color);

// A sticky note as the paragraph shows it: its paper, its text cut after four lines.
inline constexpr qreal kStickyPad = 10;
inline constexpr int kStickyMaxLines = 4;
QFont stickyFont();
void paintStickyNote(QPainter& painter, const QRectF& rect, const Sticky& sticky, bool dark);

}  // namespace tarvene

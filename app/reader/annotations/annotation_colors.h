#pragma once
// How the annotation colours look and are named: the one source for every
// highlight and sticky note on screen, the note pages' stickies included.
#include <QColor>
#include <QString>

#include "userdb/annotation_records.h"

namespace tarvene {

// The opaque highlighter colour; screens apply their own opacity.
QColor highlightColorValue(HighlightColor color);
QString highlightColorLabel(HighlightColor color);

QColor stickyPaperColor(StickyColor color, bool dark);
QString stickyColorLabel(StickyColor color);

}  // namespace tarvene

#pragma once
// The reader's line icons, drawn with QPainter in the theme's colours.
#include <QColor>
#include <QIcon>

namespace tarvene {

enum class ReaderIcon {
  sun, moon, book, panes, headphones, stopCircle, compass, commentary, search, moreDots, close, copy, share,
  noteAdd, compare, present, chevronLeft, chevronRight, chevronDown, bookmark, bookmarkFilled, underline,
  checkBox, stickyNote, globe, map, document, pencil, repeat, speakerOff, speakerLow, speakerLoud, speed, check,
  trash, hand, pencilFilled, sparkles, undo, textSize, letterSizes, stackedSquares, info, tag,
};

QPixmap readerIconPixmap(ReaderIcon icon, const QColor& color, int size, qreal dpr = 2.0);
QIcon readerIcon(ReaderIcon icon, const QColor& color, int size = 22);

}  // namespace tarvene

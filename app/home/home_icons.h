#pragma once
// The line icons of the home screens, drawn with QPainter: an outline form and
// a filled form for the selected navigation entry.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tarvene {

enum class HomeIcon {
  house, book, magnifier, searchDocument, document, pencilSquare, calendar, folder, heart, abc, bubbles,
  bookCircle, grid, question, gear, bookmark, people, tag, globe, sun, playCircle, clock, newspaper, wrench,
  compass, copy, append, plus, arrowCircle, refresh, downloadCircle, closeCircle, hand, cursor, textSize,
  syncArrows, speaker, headphones, swapArrows,
};

QPixmap homeIconPixmap(HomeIcon icon, bool filled, const QColor& color, int size, qreal dpr = 2.0);
QIcon homeIcon(HomeIcon icon, bool filled, const QColor& color, int size = 22);

}  // namespace tarvene

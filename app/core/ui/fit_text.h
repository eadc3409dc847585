#pragma once
// One-line labels in boxes of a fixed width (grid cells, action tiles): the
// text keeps its size when it fits, else shrinks a little, and only then ends
// in an ellipsis, so that names like "1 Thessalonians" stay whole and tell
// apart from their neighbours.
#include <QFont>
#include <QString>

namespace tarvene {

struct FittedText {
  QFont font;
  QString text;
  bool shrunk = false;  // the font is smaller than the one asked for
  bool elided = false;  // the text ends in an ellipsis
};

// The font shrinks in steps of a pixel (or point) down to `smallestShare` of
// its size; below that the text is elided at the end at the smallest size.
FittedText fitTextInWidth(const QString& text, const QFont& font, int width, double smallestShare = 0.8);

}  // namespace tarvene

/*
 * Measures a label at ever smaller font sizes until its advance fits, returning the font and text
 * to draw together.
 */
#include "core/ui/fit_text.h"

#include <QFontMetrics>
#include <cmath>

namespace tarvene {

FittedText fitTextInWidth(const QString& text, const QFont& font, int width, double smallestShare) {
  FittedText out{font, text};
  // A width of zero or less also returns the text whole, unelided.
  if (width <= 0 || QFontMetrics(font).horizontalAdvance(text) <= width) return out;
  const bool pixels = font.pixelSize() > 0;
  const double size = pixels ? font.pixelSize() : font.pointSizeF();
  const double smallest = std::max(1.0, std::floor(size * smallestShare));
  // 13 px at a share of 0.8 tries 12, 11, 10; 10.5 pt first drops to 10.
  for (double s = std::ceil(size) - 1; s >= smallest; s -= 1) {
    QFont f = font;
    if (pixels)
      f.setPixelSize(static_cast<int>(s));
    else
      f.setPointSizeF(s);
    out.font = f;
    out.shrunk = true;
    if (QFontMetrics(f).horizontalAdvance(text) <= width) return out;
  }
  out.text = QFontMetrics(out.font).elidedText(text, Qt::ElideRight, width);
  out.elided = out.text != text;
  return out;
}

}  // namespace tarvene

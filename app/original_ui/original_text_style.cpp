/*
 * Turns a language's font family, a size and a line height into a QFont or inline CSS.
 */
#include "original_ui/original_text_style.h"

#include <cmath>

#include "core/ui/fonts.h"

namespace tarvene {

QFont OriginalTextStyle::font(const QFont& base) const {
  QFont f = base;
  if (family) f.setFamilies({*family});
  // QFont takes no pixel size below 1, so 0.4 becomes 1.
  f.setPixelSize(std::max(1, int(std::lround(size))));
  return f;
}

QString OriginalTextStyle::css() const {
  // The line height is written in percent: 1.5 becomes 150%.
  QString style =
      QStringLiteral("font-size:%1px; line-height:%2%;").arg(std::lround(size)).arg(std::lround(lineHeight * 100));
  // A single quote in the name would end the quoted CSS value early.
  if (family) style += QStringLiteral(" font-family:'%1';").arg(QString(*family).remove(QLatin1Char('\'')));
  return style;
}

OriginalTextStyle originalTextStyle(const AppController* controller, const QString& language, double size) {
  OriginalTextStyle style;
  style.family = controller ? bibleFontFamily(*controller, language) : defaultFontFamily(language);
  style.size = size;
  return style;
}

}  // namespace tarvene

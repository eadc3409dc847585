/*
 * Takes a bounded piece off the front of a string first, so the replacing and trimming work on
 * that piece alone.
 */
#include "core/text_excerpt.h"

namespace tarvene {

QString textExcerpt(QStringView text, qsizetype chars) {
  qsizetype end = std::min(text.size(), std::max<qsizetype>(chars, 0));
  // With chars 1, a leading emoji yields an empty string.
  if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate()) --end;
  QString piece = text.first(end).toString();
  for (QChar& c : piece)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  return piece.trimmed();
}

}  // namespace tarvene

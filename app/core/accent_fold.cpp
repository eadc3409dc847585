/*
 * Reduces Greek and Hebrew text to bare letters for comparison. The Greek table is built once, on
 * first use, from Unicode decompositions; foldAccents lower-cases, drops marks, then maps what is
 * left through it.
 */
#include "core/accent_fold.h"

#include <QChar>

namespace tarvene {

namespace {

QHash<char32_t, char32_t> buildGreekFoldTable() {
  QHash<char32_t, char32_t> table;
  const auto addBlock = [&table](char32_t first, char32_t last) {
    for (char32_t cp = first; cp <= last; ++cp) {
      if (!QChar::isLetter(cp)) continue;
      // The decomposition starts with the base letter: ᾅ breaks into α and three marks, so it is
      // stored as α.
      const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D);
      const char32_t head = QChar::toLower(decomposed.toUcs4().value(0, cp));
      if (head != cp) table.insert(cp, head);
    }
  };
  addBlock(0x0370, 0x03FF);
  addBlock(0x1F00, 0x1FFF);
  // The loop adds no entry for ς, which is already lower case and has no decomposition.
  table.insert(0x03C2, 0x03C3);
  return table;
}

bool isDroppedMark(char32_t cp) {
  if (cp >= 0x0300 && cp <= 0x036F) return true;
  if (cp >= 0x0591 && cp <= 0x05BD) return true;
  return cp == 0x05BF || cp == 0x05C1 || cp == 0x05C2 || cp == 0x05C4 || cp == 0x05C5 || cp == 0x05C7;
}

}  // namespace

const QHash<char32_t, char32_t>& greekFoldTable() {
  static const QHash<char32_t, char32_t> table = buildGreekFoldTable();
  return table;
}

QString foldAccents(const QString& text) {
  const auto& table = greekFoldTable();
  const QList<uint> points = text.toLower().toUcs4();
  QList<uint> folded;
  folded.reserve(points.size());
  // Precomposed and decomposed Greek meet here: ά maps to α, and α followed by U+0301 loses the
  // mark.
  for (const uint point : points) {
    const char32_t cp = point;
    if (isDroppedMark(cp)) continue;
    char32_t out = table.value(cp, cp);
    if (out == 0x03C2) out = 0x03C3;
    folded.append(out);
  }
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(folded.constData()), folded.size());
}

}  // namespace tarvene

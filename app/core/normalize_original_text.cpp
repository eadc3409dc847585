/*
 * Brings Greek and Hebrew text to comparable forms in steps: Greek letters are split through a
 * table, marks are sorted by combining class, and the loose form then drops case and marks. Both
 * tables are built on first use and only read afterwards. originalFormKey starts from the form
 * with marks, conciseSearchForm from the loose one, and both fold final sigma last.
 */
#include "core/normalize_original_text.h"

#include <QChar>
#include <QList>

namespace tarvene {

namespace {

std::map<char16_t, QString> buildGreekDecompositions() {
  std::map<char16_t, QString> table;
  const auto addBlock = [&table](char16_t first, char16_t last) {
    for (char32_t cp = first; cp <= last; ++cp) {
      // Compatibility decompositions are left out: U+03D0 stays as it is, while U+03AC becomes
      // U+03B1 U+0301.
      if (QChar::decompositionTag(cp) != QChar::Canonical) continue;
      table.emplace(static_cast<char16_t>(cp),
                    QString(QChar(static_cast<char16_t>(cp))).normalized(QString::NormalizationForm_D));
    }
  };
  addBlock(0x0370, 0x03FF);
  addBlock(0x1F00, 0x1FFF);
  return table;
}

std::map<char32_t, int> buildCombiningClasses() {
  std::map<char32_t, int> table;
  const auto addRange = [&table](char32_t first, char32_t last) {
    for (char32_t cp = first; cp <= last; ++cp)
      if (const int c = QChar::combiningClass(cp); c != 0) table.emplace(cp, c);
  };
  addRange(0x0300, 0x036F);
  addRange(0x0483, 0x0487);
  addRange(0x0591, 0x05C7);
  return table;
}

bool isStrippedMark(char32_t cp) {
  if (cp >= 0x0300 && cp <= 0x036F) return true;
  if (cp >= 0x0591 && cp <= 0x05BD) return true;
  return cp == 0x05BF || cp == 0x05C1 || cp == 0x05C2 || cp == 0x05C4 || cp == 0x05C5 || cp == 0x05C7;
}

int classOf(const std::map<char32_t, int>& classes, char32_t cp) {
  const auto it = classes.find(cp);
  return it == classes.end() ? 0 : it->second;
}

}  // namespace

const std::map<char16_t, QString>& greekDecompositions() {
  static const std::map<char16_t, QString> table = buildGreekDecompositions();
  return table;
}

const std::map<char32_t, int>& combiningClasses() {
  static const std::map<char32_t, int> table = buildCombiningClasses();
  return table;
}

QString normalizeOriginalText(const QString& text, bool keepMarks) {
  const auto& decompositions = greekDecompositions();
  QString decomposed;
  decomposed.reserve(text.size() + 8);
  for (const QChar unit : text) {
    const auto it = decompositions.find(unit.unicode());
    if (it != decompositions.end())
      decomposed += it->second;
    else
      decomposed += unit;
  }
  QList<char32_t> points;
  points.reserve(decomposed.size());
  for (const uint cp : decomposed.toUcs4()) points.append(cp);
  // Canonical order within each run of marks: a stable insertion sort that
  // moves a mark left past marks of a greater class only.
  const auto& classes = combiningClasses();
  // For U+03B1 U+0345 U+0301 the classes are 0, 240 and 230: U+0301 moves left past U+0345 and
  // stops at the letter, since class 0 is never greater than c. Marks of equal class keep their
  // typed order.
  for (qsizetype j = 1; j < points.size(); ++j) {
    const char32_t cp = points[j];
    const int c = classOf(classes, cp);
    if (c == 0) continue;
    qsizetype i = j;
    while (i > 0 && classOf(classes, points[i - 1]) > c) {
      points[i] = points[i - 1];
      --i;
    }
    points[i] = cp;
  }
  if (!keepMarks) {
    QList<char32_t> loose;
    loose.reserve(points.size());
    for (const char32_t cp : points) {
      const char32_t lower = QChar::toLower(cp);
      if (!isStrippedMark(lower)) loose.append(lower);
    }
    points = std::move(loose);
  }
  return QString::fromUcs4(points.constData(), points.size()).simplified();
}

QString originalFormKey(const QString& text) {
  const QString canonical = normalizeOriginalText(text, true);
  QString key;
  key.reserve(canonical.size());
  for (const QChar c : canonical) {
    const char16_t u = c.unicode();
    if (u >= 0x0300 && u <= 0x036F && u != 0x0345) continue;                   // accents, breathings
    if ((u >= 0x0591 && u <= 0x05AF) || u == 0x05BD || u == 0x05C0) continue;  // cantillation, meteg, paseq
    // Greek Extended capitals are already split here, so their base letter falls in this range:
    // U+1F08 became U+0391 U+0313, the mark was skipped above, and U+03B1 is added.
    key += (u >= 0x0370 && u <= 0x03FF) ? c.toLower() : c;
  }
  return key.replace(QChar(0x03C2), QChar(0x03C3));
}

QString conciseSearchForm(const QString& text) {
  QString form = normalizeOriginalText(text, false);
  // Lower-casing already turned U+03A3 into U+03C3; this catches the final sigmas that stood in
  // the text itself.
  form.replace(QChar(0x03C2), QChar(0x03C3));
  return form;
}

}  // namespace tarvene

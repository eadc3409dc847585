#include "reader/data/verse_ref.h"

#include <QRegularExpression>

namespace tarvene {

VerseRef::VerseRef(int book, int chapter, std::optional<int> verse, std::optional<int> verseEnd)
    : book(book), chapter(chapter), verse(verse) {
  if (verse && verseEnd && *verseEnd > *verse) this->verseEnd = verseEnd;
}

size_t qHash(const VerseRef& ref, size_t seed) noexcept {
  return qHashMulti(seed, ref.book, ref.chapter, ref.verse.value_or(-1), ref.verseEnd.value_or(-1));
}

QString verseRefText(const VerseRef& ref) {
  QString text = QString::number(ref.book) + QLatin1Char(' ') + QString::number(ref.chapter);
  if (ref.verse) text += QLatin1Char(':') + QString::number(*ref.verse);
  if (ref.verseEnd) text += QLatin1Char('-') + QString::number(*ref.verseEnd);
  return text;
}

namespace {

// Blanks as a typed address may carry them: the ASCII ones plus the no-break
// and ideographic spaces an input method may insert.
#define TV_BLANK "[\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"
#define TV_NAME_CHAR \
  "[^\\d\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}:.]"

const QRegularExpression& typedVerseRefPattern() {
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromUtf8(
      TV_BLANK "*(\\d?" TV_BLANK "*" TV_NAME_CHAR "+(?:" TV_BLANK "+" TV_NAME_CHAR "+)*?)\\.?" TV_BLANK
               "*(\\d+)" TV_BLANK "*(?:장|편|:|\\.|,)?" TV_BLANK "*(?:(\\d+)" TV_BLANK "*절?" TV_BLANK
               "*(?:[-~]" TV_BLANK "*(\\d+)" TV_BLANK "*절?)?)?" TV_BLANK "*")));
  return pattern;
}

const QRegularExpression& inTextVerseRefPattern() {
  static const QRegularExpression pattern(
      QString::fromUtf8("(?<![\\p{L}\\d])((?:[1-3] ?)?\\p{L}+(?: \\p{L}+)?)\\.? ?(\\d{1,3}) *(?::|장 *)(\\d{1,3}) "
                        "*절?(?: *[-~] *(\\d{1,3}) *절?)?"));
  return pattern;
}

#undef TV_BLANK
#undef TV_NAME_CHAR

// A number too long for an int is out of range like any other.
std::optional<int> number(const QString& digits) {
  if (digits.isEmpty()) return std::nullopt;
  bool ok = false;
  const int value = digits.toInt(&ok);
  return ok ? std::optional<int>(value) : std::optional<int>(-1);
}

bool chapterExists(const ChapterCounts& counts, int book, std::optional<int> chapter) {
  const auto it = counts.find(book);
  const int count = it == counts.end() ? 0 : it->second;
  return chapter && *chapter >= 1 && *chapter <= count;
}

}  // namespace

std::optional<VerseRef> parseVerseRef(const QString& text, const BookNameIndex& index, const ChapterCounts& counts) {
  const auto match = typedVerseRefPattern().match(text);
  if (!match.hasMatch()) return std::nullopt;
  const auto book = index.resolve(match.captured(1).trimmed());
  if (!book) return std::nullopt;
  const auto chapter = number(match.captured(2));
  if (!chapterExists(counts, *book, chapter)) return std::nullopt;
  const auto verse = number(match.captured(3));
  if (verse && *verse < 1) return std::nullopt;
  return VerseRef(*book, *chapter, verse, verse ? number(match.captured(4)) : std::nullopt);
}

std::vector<FoundVerseRef> findVerseRefsInText(const QString& text, const BookNameIndex& index,
                                               const ChapterCounts& counts) {
  std::vector<FoundVerseRef> found;
  auto matches = inTextVerseRefPattern().globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const QString name = match.captured(1);
    int start = static_cast<int>(match.capturedStart(0));
    auto book = index.resolve(name);
    if (!book) {
      // "see John 3:16": the word before the name is not part of it.
      const qsizetype blank = name.indexOf(QLatin1Char(' '));
      if (blank < 0) continue;
      book = index.resolve(name.mid(blank + 1));
      if (!book) continue;
      start += static_cast<int>(blank) + 1;
    }
    const auto chapter = number(match.captured(2));
    const auto verse = number(match.captured(3));
    if (!chapterExists(counts, *book, chapter) || !verse || *verse < 1) continue;
    // The pattern's optional blanks may run past the reference: they are not part of it.
    int end = static_cast<int>(match.capturedEnd(0));
    while (end > start && text.at(end - 1) == QLatin1Char(' ')) --end;
    found.push_back({start, VerseRef(*book, *chapter, verse, number(match.captured(4))), end});
  }
  return found;
}

}  // namespace tarvene

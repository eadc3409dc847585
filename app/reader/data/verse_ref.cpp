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
  // Without book names nothing resolves: the scan would only retry every name
  // character by character (seconds over a long note).
  if (index.isEmpty()) return {};
  const QRegularExpression& pattern = inTextVerseRefPattern();
  // The match's chapter exists in the book and it has a verse.
  const auto refOf = [&](const QRegularExpressionMatch& match, int book) -> std::optional<VerseRef> {
    const auto chapter = number(match.captured(2));
    const auto verse = number(match.captured(3));
    if (!chapterExists(counts, book, chapter) || !verse || *verse < 1) return std::nullopt;
    return VerseRef(book, *chapter, verse, number(match.captured(4)));
  };
  // The pattern's optional blanks may run past the reference: they are not part of it.
  const auto trimmedEnd = [&](qsizetype start, qsizetype end) {
    while (end > start && text.at(end - 1) == QLatin1Char(' ')) --end;
    return static_cast<int>(end);
  };

  // The engine checks the whole rest of the text for valid UTF-16 at every
  // call unless told not to: over a long note, once for each reference, that
  // was most of the time of storing it. Checked once here instead; text that
  // is not valid UTF-16 keeps the engine's own check.
  const QRegularExpression::MatchOptions checked =
      QStringView(text).isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                       : QRegularExpression::NoMatchOption;
  std::vector<FoundVerseRef> found;
  qsizetype from = 0;
  while (from < text.size()) {
    const auto match = pattern.match(text, from, QRegularExpression::NormalMatch, checked);
    if (!match.hasMatch()) break;
    const qsizetype start = match.capturedStart(0);
    const auto book = index.resolve(match.captured(1));
    if (!book) {
      // The words taken for a name may hold a reference's start ("see John 3:16",
      // "John 3 and John 3:16"): look again one character on.
      from = start + (text.at(start).isHighSurrogate() ? 2 : 1);
      continue;
    }
    auto ref = refOf(match, *book);
    if (!ref) {
      // A book without that chapter: "1 John 6:1" is not John 6:1.
      from = match.capturedEnd(1);
      continue;
    }
    qsizetype end = match.capturedEnd(0);
    qsizetype next = end;
    if (match.hasCaptured(4)) {
      // "Rom 5:8 - 1 Cor 13:4": the end verse is the next reference's book number.
      const qsizetype endVerse = match.capturedStart(4);
      const auto following =
          pattern.match(text, endVerse, QRegularExpression::NormalMatch,
                        checked | QRegularExpression::AnchorAtOffsetMatchOption);
      const auto followingBook = following.hasMatch() ? index.resolve(following.captured(1)) : std::nullopt;
      if (followingBook && refOf(following, *followingBook)) {
        ref->verseEnd.reset();
        next = endVerse;
        end = match.capturedEnd(3);
        qsizetype mark = end;
        while (mark < text.size() && text.at(mark) == QLatin1Char(' ')) ++mark;
        if (mark < text.size() && text.at(mark) == QChar(u'절')) end = mark + 1;
      }
    }
    found.push_back({static_cast<int>(start), *ref, trimmedEnd(start, end)});
    from = next;
  }
  return found;
}

}  // namespace tarvene

/*
 * Gathers verses from all readers into one map and decides which are kept. A text has its white
 * space joined, then its reference, emptiness and length are tested in that order before it is
 * stored under its numeric key.
 */
#include "modules/import/parsed_bible.h"

#include <set>

#include "modules/import/bible_canon.h"

namespace tarvene::bibleimport {

bool isImportSpace(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

QString trimImportSpace(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isImportSpace(text[start])) ++start;
  while (end > start && isImportSpace(text[end - 1])) --end;
  return text.mid(start, end - start);
}

namespace {

QString joinSpace(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool pendingBlank = false;
  for (const QChar c : text) {
    if (isImportSpace(c)) {
      // Leading white space sets no blank and trailing white space is never written, so " a \n b "
      // becomes "a b".
      pendingBlank = !out.isEmpty();
      continue;
    }
    if (pendingBlank) out += QLatin1Char(' ');
    pendingBlank = false;
    out += c;
  }
  return out;
}

}  // namespace

void addVerse(ParsedBible& bible, int64_t book, int64_t chapter, int64_t verse, const QString& text) {
  const QString clean = joinSpace(text);
  // The cap of 999 keeps a verse within its three key digits: 43, 3, 16 becomes 43003016.
  const bool inCanon =
      book >= 1 && book <= kBookCount && chapter >= 1 && chapter <= chapterCount(book) && verse >= 1 && verse <= 999;
  if (!inCanon) {
    ++bible.skipped;
    return;
  }
  if (clean.isEmpty()) return;
  if (clean.size() > kMaxVerseLength) {
    ++bible.skipped;
    return;
  }
  // The first text of a verse wins; a later one leaves it untouched.
  const auto [it, inserted] = bible.verses.try_emplace(verseKey(int(book), int(chapter), int(verse)), clean);
  if (!inserted) ++bible.skipped;
}

int countBooks(const ParsedBible& bible) {
  std::set<int> books;
  for (const auto& [key, text] : bible.verses) books.insert(keyBook(key));
  return int(books.size());
}

}  // namespace tarvene::bibleimport

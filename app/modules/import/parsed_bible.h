#pragma once
// What every Bible-file reader fills: verse texts by canonical key, and a count
// of what could not be used. Readers store verses only through addVerse.
#include <QString>
#include <cstdint>
#include <map>

namespace tarvene::bibleimport {

// Formats as stored in the module's `format` key.
inline constexpr const char* kFormatUsfm = "USFM";
inline constexpr const char* kFormatOsis = "OSIS";
inline constexpr const char* kFormatText = "Text";
inline constexpr const char* kFormatMyBible = "MyBible";
inline constexpr const char* kFormatMySword = "MySword";
inline constexpr const char* kFormatESword = "e-Sword";

inline constexpr int kMaxVerseLength = 10000;
// What a reader looks at for one verse before its markup is cleaned: far more
// than any verse's markup, little enough that one verse never costs much.
inline constexpr qsizetype kMaxVerseSourceLength = 1000000;
// The attributes of one tag: a verse tag names a few references, never pages.
inline constexpr qsizetype kMaxTagLength = 8192;

struct ParsedBible {
  QString format;
  // book × 1,000,000 + chapter × 1,000 + verse, so key order is canonical order.
  std::map<int64_t, QString> verses;
  int skipped = 0;
};

inline int64_t verseKey(int book, int chapter, int verse) {
  return int64_t(book) * 1000000 + int64_t(chapter) * 1000 + verse;
}
inline int keyBook(int64_t key) { return int(key / 1000000); }
inline int keyChapter(int64_t key) { return int((key / 1000) % 1000); }
inline int keyVerse(int64_t key) { return int(key % 1000); }

// The one validation gate: joins white space, refuses references outside the
// canon, texts over 10,000 characters and second texts of a verse (counted as
// skipped); an empty text is dropped without counting.
void addVerse(ParsedBible& bible, int64_t book, int64_t chapter, int64_t verse, const QString& text);

int countBooks(const ParsedBible& bible);

// Unicode white space, U+FEFF included.
bool isImportSpace(QChar c);
QString trimImportSpace(const QString& text);

}  // namespace tarvene::bibleimport

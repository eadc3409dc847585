/*
 * Fixed tables for the 66 books of the Bible, and the lookups that turn another format's book code
 * or number into a book number from 1 to 66. The tables run in parallel: position i describes book
 * i + 1 in every one, so a book number links a code to its name and chapter count. The lookups
 * build their hash from these same tables on first use and only read it afterwards, so a table and
 * its lookup cannot disagree. Input that names no known book gives nullopt, or 0 for a chapter
 * count, never an error.
 */
#include "modules/import/bible_canon.h"

#include <QHash>

namespace tarvene::bibleimport {

// The order is the contract here, as bookFromOsisCode derives the book number from the position:
// "Gen" at 0 is book 1, "Matt" at 39 is book 40. Moving an entry would renumber books without any
// compile error. A list that is too short compiles too, leaving null pointers at its end.
const std::array<const char*, kBookCount>& osisBookCodes() {
  static const std::array<const char*, kBookCount> codes = {
      "Gen",   "Exod", "Lev",  "Num",  "Deut", "Josh", "Judg",  "Ruth",   "1Sam",   "2Sam",  "1Kgs",
      "2Kgs",  "1Chr", "2Chr", "Ezra", "Neh",  "Esth", "Job",   "Ps",     "Prov",   "Eccl",  "Song",
      "Isa",   "Jer",  "Lam",  "Ezek", "Dan",  "Hos",  "Joel",  "Amos",   "Obad",   "Jonah", "Mic",
      "Nah",   "Hab",  "Zeph", "Hag",  "Zech", "Mal",  "Matt",  "Mark",   "Luke",   "John",  "Acts",
      "Rom",   "1Cor", "2Cor", "Gal",  "Eph",  "Phil", "Col",   "1Thess", "2Thess", "1Tim",  "2Tim",
      "Titus", "Phlm", "Heb",  "Jas",  "1Pet", "2Pet", "1John", "2John",  "3John",  "Jude",  "Rev"};
  return codes;
}

// Same book order as the OSIS list, but these codes stay in capitals because bookFromUsfmCode
// compares them exactly.
const std::array<const char*, kBookCount>& usfmBookCodes() {
  static const std::array<const char*, kBookCount> codes = {
      "GEN", "EXO", "LEV", "NUM", "DEU", "JOS", "JDG", "RUT", "1SA", "2SA", "1KI", "2KI", "1CH", "2CH",
      "EZR", "NEH", "EST", "JOB", "PSA", "PRO", "ECC", "SNG", "ISA", "JER", "LAM", "EZK", "DAN", "HOS",
      "JOL", "AMO", "OBA", "JON", "MIC", "NAM", "HAB", "ZEP", "HAG", "ZEC", "MAL", "MAT", "MRK", "LUK",
      "JHN", "ACT", "ROM", "1CO", "2CO", "GAL", "EPH", "PHP", "COL", "1TH", "2TH", "1TI", "2TI", "TIT",
      "PHM", "HEB", "JAS", "1PE", "2PE", "1JN", "2JN", "3JN", "JUD", "REV"};
  return codes;
}

// No reverse lookup is built from the names in this table; they are read by position, so book 22
// is names[21], "Song of Solomon".
const std::array<const char*, kBookCount>& englishBookNames() {
  static const std::array<const char*, kBookCount> names = {"Genesis",
                                                            "Exodus",
                                                            "Leviticus",
                                                            "Numbers",
                                                            "Deuteronomy",
                                                            "Joshua",
                                                            "Judges",
                                                            "Ruth",
                                                            "1 Samuel",
                                                            "2 Samuel",
                                                            "1 Kings",
                                                            "2 Kings",
                                                            "1 Chronicles",
                                                            "2 Chronicles",
                                                            "Ezra",
                                                            "Nehemiah",
                                                            "Esther",
                                                            "Job",
                                                            "Psalms",
                                                            "Proverbs",
                                                            "Ecclesiastes",
                                                            "Song of Solomon",
                                                            "Isaiah",
                                                            "Jeremiah",
                                                            "Lamentations",
                                                            "Ezekiel",
                                                            "Daniel",
                                                            "Hosea",
                                                            "Joel",
                                                            "Amos",
                                                            "Obadiah",
                                                            "Jonah",
                                                            "Micah",
                                                            "Nahum",
                                                            "Habakkuk",
                                                            "Zephaniah",
                                                            "Haggai",
                                                            "Zechariah",
                                                            "Malachi",
                                                            "Matthew",
                                                            "Mark",
                                                            "Luke",
                                                            "John",
                                                            "Acts",
                                                            "Romans",
                                                            "1 Corinthians",
                                                            "2 Corinthians",
                                                            "Galatians",
                                                            "Ephesians",
                                                            "Philippians",
                                                            "Colossians",
                                                            "1 Thessalonians",
                                                            "2 Thessalonians",
                                                            "1 Timothy",
                                                            "2 Timothy",
                                                            "Titus",
                                                            "Philemon",
                                                            "Hebrews",
                                                            "James",
                                                            "1 Peter",
                                                            "2 Peter",
                                                            "1 John",
                                                            "2 John",
                                                            "3 John",
                                                            "Jude",
                                                            "Revelation"};
  return names;
}

// The counts follow the English chapter division, with 3 chapters for Joel and 4 for Malachi;
// Hebrew editions divide these two as 4 and 3.
const std::array<int, kBookCount>& bookChapterCounts() {
  static const std::array<int, kBookCount> counts = {
      50, 40, 27, 36, 34, 24, 21, 4, 31, 24, 22, 25, 29, 36, 10, 13, 10, 42, 150, 31, 12, 8,
      66, 52, 5,  48, 12, 14, 3,  9, 1,  4,  7,  3,  3,  3,  2,  14, 4,  28, 16,  24, 21, 28,
      16, 16, 13, 6,  6,  4,  4,  5, 3,  6,  4,  3,  1,  13, 5,  5,  3,  5,  1,   1,  1,  22};
  return counts;
}

// Numbers go up in tens but skip some values, so they are computed in runs between the gaps. The
// book number cannot be had by dividing by ten: 190 is book 17, not 19.
const std::array<int, kBookCount>& myBibleBookNumbers() {
  static const std::array<int, kBookCount> numbers = [] {
    std::array<int, kBookCount> n{};
    // Books 1 to 16 have no gap before them: Genesis is 10, Nehemiah 160.
    for (int b = 1; b <= 16; ++b) n[b - 1] = b * 10;
    n[16] = 190;  // Esther
    n[17] = 220;  // Job
    // Psalms to Song of Solomon, books 19 to 22, become 230 to 260; the next book jumps to 290.
    for (int b = 19; b <= 22; ++b) n[b - 1] = 230 + (b - 19) * 10;
    n[22] = 290;  // Isaiah
    n[23] = 300;
    n[24] = 310;
    // Ezekiel to Revelation: book 26 gives 330, book 40 gives 330 + 14 * 10 = 470, and book 66
    // gives 730. With this run every element has been set.
    for (int b = 26; b <= 66; ++b) n[b - 1] = 330 + (b - 26) * 10;
    return n;
  }();
  return numbers;
}

// Takes the full 64-bit value and checks the range before subscripting, so a number read from a
// file needs no check by the caller. Book 19 gives 150; 0, 67 or a negative number gives 0.
int chapterCount(int64_t book) { return book >= 1 && book <= kBookCount ? bookChapterCounts()[book - 1] : 0; }

namespace {

// Inverts a code table into code to book number. The lower flag has to match how the caller
// prepares its search key: a lowered index searched with an unlowered key would miss every code
// that has a capital.
QHash<QString, int> indexOf(const std::array<const char*, kBookCount>& codes, bool lower) {
  QHash<QString, int> index;
  for (int i = 0; i < kBookCount; ++i) {
    const QString code = QString::fromLatin1(codes[i]);
    // Positions start at 0 and book numbers at 1, hence i + 1.
    index.insert(lower ? code.toLower() : code, i + 1);
  }
  return index;
}

}  // namespace

// Ignores case by lowering both the index and the key, so "1Sam", "1SAM" and "1sam" all give 9.
// Spaces are not trimmed, and full names such as "Genesis" are not found.
std::optional<int> bookFromOsisCode(const QString& code) {
  static const QHash<QString, int> index = indexOf(osisBookCodes(), true);
  const auto it = index.constFind(code.toLower());
  if (it == index.cend()) return std::nullopt;
  return *it;
}

// Matches case exactly: "GEN" gives 1 while "gen" gives nullopt, so a caller with mixed-case input
// must raise it to capitals first.
std::optional<int> bookFromUsfmCode(const QString& code) {
  static const QHash<QString, int> index = indexOf(usfmBookCodes(), false);
  const auto it = index.constFind(code);
  if (it == index.cend()) return std::nullopt;
  return *it;
}

// Inverse of myBibleBookNumbers, which it reads while building its hash. A number in one of the
// gaps, such as 170 or 320, gives nullopt rather than the nearest book.
std::optional<int> bookFromMyBibleNumber(int64_t number) {
  // Keys are 64 bits wide like the argument, so a huge number is compared whole and cannot wrap
  // round to a valid book.
  static const QHash<int64_t, int> index = [] {
    QHash<int64_t, int> h;
    for (int i = 0; i < kBookCount; ++i) h.insert(myBibleBookNumbers()[i], i + 1);
    return h;
  }();
  const auto it = index.constFind(number);
  if (it == index.cend()) return std::nullopt;
  return *it;
}

}  // namespace tarvene::bibleimport

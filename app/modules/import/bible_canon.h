#pragma once
// The 66-book canon every Bible-file reader maps its book names and numbers onto.
#include <QString>
#include <array>
#include <optional>

namespace tarvene::bibleimport {

inline constexpr int kBookCount = 66;

// Indexed by book number - 1.
const std::array<const char*, kBookCount>& osisBookCodes();
const std::array<const char*, kBookCount>& usfmBookCodes();
const std::array<const char*, kBookCount>& englishBookNames();
const std::array<int, kBookCount>& bookChapterCounts();
const std::array<int, kBookCount>& myBibleBookNumbers();

// Chapters of a book 1-66, 0 for any other number.
int chapterCount(int64_t book);

// Book number of an OSIS code compared lower-cased ("gen", "1sam").
std::optional<int> bookFromOsisCode(const QString& code);
// Book number of an upper-case USFM code ("GEN").
std::optional<int> bookFromUsfmCode(const QString& code);
// Book number of a MyBible book number (10 → 1, 730 → 66).
std::optional<int> bookFromMyBibleNumber(int64_t number);

}  // namespace tarvene::bibleimport

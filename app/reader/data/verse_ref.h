#pragma once
// Verse references: typed addresses ("요 3:16", "1 John 4:8") and references
// found inside longer texts, resolved through one book-name index.
#include <QHash>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "reader/data/book_name_index.h"

namespace tarvene {

struct VerseRef {
  int book = 0;
  int chapter = 1;
  std::optional<int> verse;
  std::optional<int> verseEnd;  // only when greater than verse

  VerseRef() = default;
  // Drops an end verse that is not after the verse.
  VerseRef(int book, int chapter, std::optional<int> verse = std::nullopt, std::optional<int> verseEnd = std::nullopt);
  bool operator==(const VerseRef&) const = default;
};
size_t qHash(const VerseRef& ref, size_t seed = 0) noexcept;

// "43 3:16-18": book number, chapter, then the verse and end verse where present.
QString verseRefText(const VerseRef& ref);

// A reference found in a text: [start, end) in UTF-16 offsets.
struct FoundVerseRef {
  int start = 0;
  VerseRef ref;
  int end = 0;
  bool operator==(const FoundVerseRef&) const = default;
};

using ChapterCounts = std::map<int, int>;

// A whole typed address, or none. Never throws.
std::optional<VerseRef> parseVerseRef(const QString& text, const BookNameIndex& index, const ChapterCounts& counts);
// Every reference with a verse inside a text, in text order, without overlaps.
std::vector<FoundVerseRef> findVerseRefsInText(const QString& text, const BookNameIndex& index,
                                               const ChapterCounts& counts);

}  // namespace tarvene

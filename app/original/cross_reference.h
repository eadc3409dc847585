#pragma once
// One target of a verse's cross references: a verse, or a range when the ends are set.
#include <optional>

namespace tarvene {

struct CrossReference {
  int book = 0, chapter = 0, verse = 0;
  std::optional<int> chapterEnd, verseEnd;
  bool operator==(const CrossReference&) const = default;
};

}  // namespace tarvene

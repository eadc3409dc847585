#pragma once
// The cross-reference module: the verse references the World English Bible's
// translators put in its crossReference notes (mostly where the New Testament
// quotes the Old). Small, but the only public-domain set Debian ships.
#include <memory>
#include <string>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

class SwordSource;

struct CrossReferenceTarget {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  int chapterEnd = 0;  // 0: a single verse
  int verseEnd = 0;
  bool operator==(const CrossReferenceTarget&) const = default;
};

// The targets a note's reference text names ("Exodus 23:13; Psalm 16:4",
// "Deuteronomy 18:15,18-19", "See Job 1:1", "34:4" after a named book), in
// order. Books outside the 66 (Wisdom, Sirach …) and what follows them without
// a book name of its own are left out.
std::vector<CrossReferenceTarget> crossReferenceTargets(const std::string& text);

// The reference texts of a verse's crossReference notes, in order.
std::vector<std::string> crossReferenceNoteTexts(const std::string& markup);

class CrossReferenceWriter : public ModuleWriter {
 public:
  explicit CrossReferenceWriter(std::shared_ptr<const SwordSource> sword);
  std::string id() const override { return "crossref-web"; }
  std::string kind() const override { return "crossref"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
};

}  // namespace tarvene::library

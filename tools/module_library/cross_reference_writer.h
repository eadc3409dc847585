#pragma once
// The cross-reference module: the verse references the World English Bible's
// translators put in its crossReference notes (mostly where the New Testament
// quotes the Old), with the parallel passages of both testaments and the Old
// Testament quotations in the New that Debian's Bible-editor data lists.
#include <QString>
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

// One set of passages that run parallel or quote one another, in the file's order.
using PassageSet = std::vector<CrossReferenceTarget>;

// The sets of a "related" file of the Bible-editor data (<passages> of <set>s
// of <reference book="Matthew" chapter="3" verse="1-2"/>, in <section>s or
// not). A reference without a book name is taken as the one book that lies
// between its named neighbours in the canon (the Gospels: Matthew, "", Luke
// is Mark) and is left out where that is not one book. Throws when the file
// cannot be read.
std::vector<PassageSet> readPassageSets(const QString& path);

// The links a set gives: every verse of each member to each other member,
// in both directions; with quotationsOnly, only between a New Testament
// member and an Old Testament one (a quotation and its sources).
struct PassageLink {
  int book, chapter, verse;
  CrossReferenceTarget target;
};
std::vector<PassageLink> passageLinks(const PassageSet& set, bool quotationsOnly);

class CrossReferenceWriter : public ModuleWriter {
 public:
  // relatedDir: the folder of the parallel-passage and quotation files;
  // empty, or without them, for the World English Bible's notes alone.
  CrossReferenceWriter(std::shared_ptr<const SwordSource> sword, QString relatedDir = {});
  std::string id() const override { return "crossref-web"; }
  std::string kind() const override { return "crossref"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  QString relatedDir_;
};

}  // namespace tarvene::library

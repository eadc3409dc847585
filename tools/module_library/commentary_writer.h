#pragma once
// A commentary module (kind "commentary": notes on verses and verse ranges,
// verse 0 for a chapter's introduction) from Matthew Henry's Concise
// Commentary as the SWORD module "MHCC" holds it.
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "module_library/module_writer.h"
#include "module_library/sword_source.h"

namespace tarvene::library {

struct CommentaryNote {
  int book = 0;
  int chapter = 0;
  int verse = 0;                // 0: on the whole chapter (book and chapter introductions)
  std::optional<int> verseEnd;  // last verse of a range
  QString subject;              // empty: none
  QString body;                 // plain text, paragraphs separated by "\n"
};

// The notes of one chapter from the source's entries of that chapter (verse 0
// first). An entry holds a book introduction, the chapter's outline and one
// note per "Verses 3-5" heading; an entry without headings is one note on the
// verses it is linked to. emptyVerses are the chapter's verses with no text in
// the source: a note runs on over them up to the next note.
std::vector<CommentaryNote> commentaryNotesOfChapter(const std::vector<RawCommentaryEntry>& entries,
                                                     const std::set<int>& emptyVerses);

class CommentaryWriter : public ModuleWriter {
 public:
  CommentaryWriter(std::shared_ptr<const SwordSource> sword, std::string swordModule = "MHCC");
  std::string id() const override { return "commentary-mhcc"; }
  std::string kind() const override { return "commentary"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  std::string swordModule_;
};

}  // namespace tarvene::library

#pragma once
// Commentary modules (kind "commentary": notes on verses and verse ranges,
// verse 0 for a chapter's introduction) from SWORD commentaries: Matthew
// Henry's Concise Commentary ("MHCC") and C. H. Spurgeon's Treasury of David
// ("TDavid", the Psalms).
#include <QString>
#include <functional>
#include <memory>
#include <map>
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
  bool bookIntroduction = false;  // verse 0: the book's introduction, not the chapter's
};

// One item of a chapter outline: "Noah finds grace. (8-11)" is the text
// "Noah finds grace." on verses 8 to 11 (range "8-11").
struct OutlineItem {
  QString text;
  QString range;  // the verses as the source gives them, book and chapter left out: "8-11", "7,8"
  int verse = 0;  // the first of them
  bool operator==(const OutlineItem&) const = default;
};

// The items of an outline in the source's order, each its text followed by
// its verses in brackets ("(1-3)", "(15)", "(Eccl. 4:7,8)", "(Ezek 22:1-16)"),
// a leading "Chapter Outline" left out; none unless the items are all of it.
std::vector<OutlineItem> outlineItems(const QString& text);

// The notes of one chapter from the source's entries of that chapter (verse 0
// first). An entry holds a book introduction, the chapter's outline and one
// note per "Verses 3-5" heading; an entry without headings is one note on the
// verses it is linked to (a line before "--" its subject and the chapter's
// one-item outline: "David's wars. --Though the Lord …"). The outline is a
// verse-0 note with the subject "Chapter Outline", one item a line as
// "Text. (range)", whether the source sets it as a table, as paragraphs or
// both. The text before the first chapter's own title (or, without a book
// title, that of chapter 1's verse 0) is the book's introduction. emptyVerses are the chapter's verses with no text in
// the source: a note runs on over them up to the next note.
std::vector<CommentaryNote> commentaryNotesOfChapter(const std::vector<RawCommentaryEntry>& entries,
                                                     const std::set<int>& emptyVerses);

// The notes of one psalm of the Treasury of David, whose source holds each
// psalm as one entry: the overview, title and division (and the sayings on the
// whole psalm) at verse 0, then one note per verse heading ("Verse 3.",
// "Verses 1-4.", "Ver. 5.") of each part (exposition, explanatory notes, hints
// to preachers), subject the part's name; headings of one verse in a row
// within a part make one note.
std::vector<CommentaryNote> treasuryNotesOfPsalm(const std::vector<RawCommentaryEntry>& entries,
                                                 const std::set<int>& emptyVerses);

// One SWORD commentary as a module.
struct CommentarySource {
  std::string id;
  std::string swordModule;
  TextPairs titles;
  std::string work;  // the credit's opening words
  std::function<std::vector<CommentaryNote>(const std::vector<RawCommentaryEntry>&, const std::set<int>&)>
      notesOfChapter;
  size_t minimumNotes = 1;  // fewer means the source is not what it should be
};
CommentarySource matthewHenrySource();
CommentarySource treasuryOfDavidSource();

// Every note of the commentary by (book, chapter), in Bible order; transform,
// when given, rewrites each entry's markup first.
std::map<std::pair<int, int>, std::vector<CommentaryNote>> readCommentaryNotes(
    const SwordSource& sword, const CommentarySource& source,
    const std::function<std::string(const std::string&)>& transform = {});

class CommentaryWriter : public ModuleWriter {
 public:
  explicit CommentaryWriter(std::shared_ptr<const SwordSource> sword, CommentarySource source = matthewHenrySource());
  std::string id() const override { return source_.id; }
  std::string kind() const override { return "commentary"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  CommentarySource source_;
};

}  // namespace tarvene::library

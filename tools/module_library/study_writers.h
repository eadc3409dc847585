#pragma once
// Two modules made from Matthew Henry's Concise Commentary besides the
// commentary itself: the chapter summaries (kind "summary", from the outline
// each chapter opens with) and his introductions to the books as an article
// library (kind "library"), grouped by testament and division.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "module_library/commentary_writer.h"
#include "module_library/module_writer.h"
#include "module_library/sword_source.h"

namespace tarvene::library {

struct ChapterSummaryRow {
  int book = 0;
  int chapter = 0;
  QString title;  // the outline's first section
  QString body;   // the outline, a section a line with its verses
};

// The summary of a chapter from its notes: its "Chapter Outline" note, none without one.
std::optional<ChapterSummaryRow> chapterSummaryOf(const std::vector<CommentaryNote>& notes);

// "<reference osisRef="1John.5.20">1Jo 5:20</reference>" as "1 John 5:20",
// so that a reader finds the reference by the book's English name; a range
// within one chapter as "Genesis 1:1-3". Other references keep their text.
std::string spellOutReferences(const std::string& markup);

// The first sentence of a text, cut at a word before max characters with "…".
QString firstSentence(const QString& text, int max = 200);

class SummaryWriter : public ModuleWriter {
 public:
  explicit SummaryWriter(std::shared_ptr<const SwordSource> sword) : sword_(std::move(sword)) {}
  std::string id() const override { return "summary-mhcc"; }
  std::string kind() const override { return "summary"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
};

// The introductions written for this program to the books the commentary leaves without one.
inline QString bookIntroductionsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/book_introductions.tsv"); }

class IntroductionLibraryWriter : public ModuleWriter {
 public:
  explicit IntroductionLibraryWriter(std::shared_ptr<const SwordSource> sword,
                                     QString writtenPath = bookIntroductionsTable())
      : sword_(std::move(sword)), writtenPath_(std::move(writtenPath)) {}
  std::string id() const override { return "library-mhcc-introductions"; }
  std::string kind() const override { return "library"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  QString writtenPath_;
};

}  // namespace tarvene::library

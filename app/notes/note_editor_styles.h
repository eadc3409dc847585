#pragma once
// The block styles of the note body on its page: every text line on the grid's
// fixed line height, headings bold and larger on whole grid lines, quotes in
// italics. The look lives in the document's formats, derived from each line's
// and run's own attributes, so restyling never changes what is stored.
#include <QColor>
#include <QFont>
#include <QStringList>

#include "notes/note_page_grid.h"

class QTextBlock;
class QTextDocument;

namespace tarvene {

struct NoteBodyStyle {
  QStringList families;  // the note's family first, then the theme's fallbacks
  NotePageMetrics metrics;
  QColor text;  // the paper's text colour
  QColor line;  // the paper's line colour
};

// The body style for a look resolved to a family (none: the theme's) and metrics.
NoteBodyStyle noteBodyStyle(const std::optional<QString>& family, const NotePageMetrics& metrics,
                            const PaperStyle& paper);
QFont noteBodyFont(const NoteBodyStyle& style);

// Heading sizes of levels 1 to 3; 0 for any other line.
double headingFactor(const QTextBlock& block);
bool isQuoteBlock(const QTextBlock& block);
// A line holding an embed (picture, shape, table): it keeps its own height and gets no rules.
bool isUnruledBlock(const QTextBlock& block);

// Brings every line and run of the document to the styles; true when anything
// changed. `joinLastEdit` makes the change part of the edit just made, so undo
// takes both back together; without it the change is no undo step of its own
// only while undo is off.
bool applyNoteEditorStyles(QTextDocument& document, const NoteBodyStyle& style, bool joinLastEdit);
// The same for the lines holding positions from..to only: an edit restyles the
// lines it touched and leaves the rest of a long note alone.
bool applyNoteEditorStyles(QTextDocument& document, const NoteBodyStyle& style, bool joinLastEdit, int from, int to);

}  // namespace tarvene

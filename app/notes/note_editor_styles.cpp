/*
 * Turns a line's and a run's own attributes into Qt block and character formats, so the look can
 * be derived again whenever they change. noteBodyStyle gathers fonts, metrics and paper colours
 * into the value the other steps take. applyNoteEditorStyles walks the blocks in a range, compares
 * the formats they have with the wanted ones and collects the differences, then writes them in one
 * edit block. The attribute helpers read JSON so that a line's attributes are fetched once and
 * shared by its block format and its runs.
 */
#include "notes/note_editor_styles.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/ui/theme.h"
#include "notes/note_document.h"

namespace tarvene {

namespace {

QColor withAlpha(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

bool isEmbedFormat(const QTextCharFormat& f) { return f.objectType() == notedoc::EmbedObject || f.isImageFormat(); }

// The heading's size factor and the quote mark of a line, from its attributes
// (read once a line: a long note has thousands).
double headingFactorOf(const nlohmann::ordered_json& attrs) {
  const auto it = attrs.find("header");
  // A header given as text or as a fraction counts as no heading, like a level outside 1 to 3.
  if (it == attrs.end() || !it->is_number_integer()) return 0;
  switch (it->get<int>()) {
    case 1: return 1.6;
    case 2: return 1.35;
    case 3: return 1.15;
    default: return 0;
  }
}

bool isQuoteOf(const nlohmann::ordered_json& attrs) {
  const auto it = attrs.find("blockquote");
  return it != attrs.end() && it->is_boolean() && it->get<bool>();
}

// What a run of a line looks like before its own attributes.
QTextCharFormat blockRunBase(const nlohmann::ordered_json& attrs, const NoteBodyStyle& style) {
  QTextCharFormat base;
  // The heading is tested first, so a line with both attributes gets the heading look and neither
  // italics nor the faded colour.
  if (const double factor = headingFactorOf(attrs); factor > 0) {
    base.setFontWeight(QFont::Bold);
    // The pixel size is rounded: a body of 17 at level 2 gives 17 * 1.35 = 22.95, so 23. The lower
    // bound of 1 keeps the size positive for tiny metrics.
    base.setProperty(QTextFormat::FontPixelSize,
                     std::max(1, static_cast<int>(std::lround(style.metrics.fontSize * factor))));
  } else if (isQuoteOf(attrs)) {
    base.setFontItalic(true);
    base.setForeground(withAlpha(style.text, 0.75));
  }
  return base;
}

}  // namespace

NoteBodyStyle noteBodyStyle(const std::optional<QString>& family, const NotePageMetrics& metrics,
                            const PaperStyle& paper) {
  NoteBodyStyle style;
  if (family) style.families << *family;
  // Fallbacks come after the note's own family because Qt tries the families in list order.
  style.families << themeFontFamilies();
  style.metrics = metrics;
  style.text = paper.text;
  style.line = paper.line;
  return style;
}

QFont noteBodyFont(const NoteBodyStyle& style) {
  QFont font;
  font.setFamilies(style.families);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.metrics.fontSize))));
  return font;
}

double headingFactor(const QTextBlock& block) { return headingFactorOf(lineAttributesOf(block)); }

bool isQuoteBlock(const QTextBlock& block) { return isQuoteOf(lineAttributesOf(block)); }

// QTextDocument keeps an inline object as this placeholder character in the block's text, so the
// text alone tells; no walk over the fragments is needed.
bool isUnruledBlock(const QTextBlock& block) { return block.text().contains(QChar::ObjectReplacementCharacter); }

bool applyNoteEditorStyles(QTextDocument& document, const NoteBodyStyle& style, bool joinLastEdit) {
  // The character count lies one past the last position, so the inclusive upper bound takes in the
  // last block.
  return applyNoteEditorStyles(document, style, joinLastEdit, 0, document.characterCount());
}

bool applyNoteEditorStyles(QTextDocument& document, const NoteBodyStyle& style, bool joinLastEdit, int from, int to) {
  struct BlockChange {
    int position;
    QTextBlockFormat format;
  };
  struct RunChange {
    int from, to;
    QTextCharFormat format;
  };
  // Changes are collected before any is written, so the walk never iterates over blocks and
  // fragments that are being reformatted.
  std::vector<BlockChange> blocks;
  std::vector<RunChange> runs;
  const int L = style.metrics.lineHeight;
  // The start is clamped to the last position, since findBlock gives an invalid block beyond the
  // end and the loop would then skip everything. The block holding `from` is restyled whole, even
  // when `from` is in its middle.
  for (QTextBlock block = document.findBlock(std::clamp(from, 0, std::max(0, document.characterCount() - 1)));
       block.isValid() && block.position() <= to; block = block.next()) {
    const QTextBlockFormat current = block.blockFormat();
    const bool unruled = isUnruledBlock(block);
    const nlohmann::ordered_json lineAttrs = lineAttributesOf(block);
    const double factor = headingFactorOf(lineAttrs);
    // A fixed height would not make room for a tall embed, so such a line gets single height with
    // value 0, and no heading spacing either.
    const int type = unruled ? QTextBlockFormat::SingleHeight : QTextBlockFormat::FixedHeight;
    const double height = unruled ? 0 : L;
    const double top = !unruled && factor > 0 ? headingOnGrid(style.metrics, factor).topSpacing : 0;
    if (current.lineHeightType() != type || current.lineHeight() != height || current.topMargin() != top ||
        current.bottomMargin() != 0) {
      // Only the height and the two margins are set here; merging this format later leaves other
      // block properties, such as alignment, as they are.
      QTextBlockFormat change;
      change.setLineHeight(height, type);
      change.setTopMargin(top);
      change.setBottomMargin(0);
      blocks.push_back({block.position(), change});
    }
    const QTextCharFormat base = blockRunBase(lineAttrs, style);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Embed runs are skipped because setCharFormat replaces the whole format and would drop the
      // object or image data they carry.
      if (!fragment.isValid() || isEmbedFormat(fragment.charFormat())) continue;
      const QString attrs = noteRunAttributesText(fragment.charFormat());
      // The run's own format is merged over the line's base and wins: a coloured run in a quote
      // keeps its colour and still gets the italics.
      QTextCharFormat wanted = base;
      wanted.merge(noteRunFormat(attrs));
      // The run's attributes stay its own: the block's look is never read back as them.
      if (!base.properties().isEmpty() || fragment.charFormat().hasProperty(notedoc::InlineAttributes))
        wanted.setProperty(notedoc::InlineAttributes, attrs);
      // The whole format is compared, so leftovers count as a difference too: when a line stops
      // being a heading, its runs lose the bold and the larger size.
      if (wanted != fragment.charFormat())
        runs.push_back({fragment.position(), fragment.position() + fragment.length(), wanted});
    }
  }
  // Returning before the cursor opens an edit block keeps a call that changes nothing from
  // touching the last undo step.
  if (blocks.empty() && runs.empty()) return false;
  QTextCursor edit(&document);
  if (joinLastEdit)
    edit.joinPreviousEditBlock();
  else
    edit.beginEditBlock();
  // Format changes neither insert nor remove characters, so the positions collected above still
  // hold while the lists are applied.
  for (const BlockChange& change : blocks) {
    edit.setPosition(change.position);
    edit.mergeBlockFormat(change.format);
  }
  for (const RunChange& run : runs) {
    edit.setPosition(run.from);
    edit.setPosition(run.to, QTextCursor::KeepAnchor);
    edit.setCharFormat(run.format);
  }
  edit.endEditBlock();
  return true;
}

}  // namespace tarvene

#pragma once
// The note page's line grid: the look turned into a font size and a whole-pixel
// line height, and where title, date line, body lines, headings, rules and
// stickies go on a page of that grid.
#include <QString>
#include <optional>

#include "notes/paper_style.h"

namespace tarvene {

// Ascent and descent of a family as fractions of the font size.
struct FontLineMetrics {
  double ascent = 0.95;
  double descent = 0.25;
  bool operator==(const FontLineMetrics&) const = default;
};
// Measured once per family and run ("가Ag" at 100 px); none is the theme's family.
FontLineMetrics fontLineMetrics(const std::optional<QString>& family);

struct NotePageMetrics {
  double fontSize = 17;  // px
  int lineHeight = 29;   // L, whole px
  double ascent = 0.95;
  double descent = 0.25;
};
// Font size = size × scale; line height = spacing × font size, halves away from zero.
NotePageMetrics notePageMetrics(double size, double lineSpacing, double scale, FontLineMetrics metrics);

// Where a text line's baseline lies below the line's top, the extra leading
// shared evenly above and below the glyphs.
double baselineInLine(const NotePageMetrics& m);
// The rule under a text line: a tenth of the font size below the descent.
double ruleOffsetInLine(const NotePageMetrics& m);

// Headings fill whole grid lines: a size factor above 1.3 takes two lines, else one.
int headingGridLines(double factor);
// The heading's lines keep the grid's line height; the lines it takes beyond
// its first stand empty above it, so its baseline falls on the baseline of its
// block's last grid line. (A fixed line height lays the baseline at four fifths
// of the line, the same for every size: a taller heading line would put every
// line after it off the grid.)
struct HeadingOnGrid {
  double fontSize = 0;
  double topSpacing = 0;
  int lines = 1;
};
HeadingOnGrid headingOnGrid(const NotePageMetrics& m, double factor);

// The toolkit's fixed line height puts a baseline this far below the line's
// top; the body sits shifted by the difference so its baselines fall where
// baselineInLine puts them.
double fixedLineBaseline(int lineHeight);
double bodyShift(const NotePageMetrics& m);

// Page geometry.
inline constexpr int kNotePageMaxWidth = 900;
inline constexpr int kNotePageRightPadding = 20;
inline constexpr int kNotePageBottomPadding = 120;
inline constexpr int kStickyWidth = 160;
inline constexpr int kStickyMinHeight = 110;
int notePageWidth(int available);
int notePageLeftPadding(const PaperStyle& style);
double marginLineX(const PaperStyle& style);
// The paper's rules continue from the one under the date line.
double pageFirstRuleOffset(const NotePageMetrics& m);
// A sticky's left edge on a page of width w.
double stickyLeft(double x, double pageWidth);

}  // namespace tarvene

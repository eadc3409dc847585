/*
 * Turns a font's measured proportions and the look's sizes into the positions on a note page.
 * fontLineMetrics feeds notePageMetrics, and the baseline, rule, heading and shift functions all
 * work from that one result, which keeps text and rules on the same grid. Apart from the cached
 * font measurement it is plain arithmetic.
 */
#include "notes/note_page_grid.h"

#include <QFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/ui/theme.h"

namespace tarvene {

FontLineMetrics fontLineMetrics(const std::optional<QString>& family) {
  // Kept for the whole run and not locked, so calls must not overlap across threads.
  static std::map<std::optional<QString>, FontLineMetrics> cache;
  if (const auto it = cache.find(family); it != cache.end()) return it->second;
  QFont font;
  if (family)
    font.setFamilies(QStringList{*family} + themeFontFamilies());
  else
    font.setFamilies(themeFontFamilies());
  font.setPixelSize(100);
  QTextLayout layout(QStringLiteral("가Ag"), font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  FontLineMetrics metrics;
  if (line.isValid()) {
    // Wide enough to keep the sample on one line; dividing by the 100 px size then gives
    // fractions. Without a valid line the defaults of FontLineMetrics stand.
    line.setLineWidth(100000);
    metrics = {line.ascent() / 100, line.descent() / 100};
  }
  layout.endLayout();
  cache.emplace(family, metrics);
  return metrics;
}

NotePageMetrics notePageMetrics(double size, double lineSpacing, double scale, FontLineMetrics metrics) {
  const double fontSize = size * scale;
  // std::round takes halves away from zero: 25.5 is 26.
  return {fontSize, static_cast<int>(std::round(lineSpacing * fontSize)), metrics.ascent, metrics.descent};
}

double baselineInLine(const NotePageMetrics& m) {
  const double s = m.fontSize;
  return (m.lineHeight - s * (m.ascent + m.descent)) / 2 + s * m.ascent;
}

double ruleOffsetInLine(const NotePageMetrics& m) { return baselineInLine(m) + m.fontSize * (m.descent + 0.1); }

int headingGridLines(double factor) { return factor > 1.3 ? 2 : 1; }

HeadingOnGrid headingOnGrid(const NotePageMetrics& m, double factor) {
  const int lines = headingGridLines(factor);
  return {m.fontSize * factor, double((lines - 1) * m.lineHeight), lines};
}

double fixedLineBaseline(int lineHeight) {
  // The toolkit works in 1/64 px and rounds four fifths of the height down.
  const int fixed = lineHeight * 64 * 4 / 5;
  // A 29 px line gives 7424 / 5 = 1484 in whole units, so 23.1875 px and not 23.2.
  return fixed / 64.0;
}

// Negative moves the body up: 20.45 - 23.1875 = -2.7375 in the same example.
double bodyShift(const NotePageMetrics& m) { return baselineInLine(m) - fixedLineBaseline(m.lineHeight); }

int notePageWidth(int available) { return std::clamp(available, 0, kNotePageMaxWidth); }

int notePageLeftPadding(const PaperStyle& style) { return style.marginLine ? 64 : 24; }

double marginLineX(const PaperStyle& style) { return notePageLeftPadding(style) - 12; }

double pageFirstRuleOffset(const NotePageMetrics& m) { return 2.0 * m.lineHeight + ruleOffsetInLine(m); }

// The 170 keeps a sticky's 160 px and a 10 px gap on the page: at width 900, x 1.0 gives 730. On a
// page narrower than 170 the inner max holds the upper bound at 0, since std::clamp needs it no
// lower than the lower one.
double stickyLeft(double x, double pageWidth) { return std::clamp(x * pageWidth, 0.0, std::max(pageWidth - 170, 0.0)); }

}  // namespace tarvene

#pragma once
// The seven papers a note is shown on, and the painter of a paper's ruling
// behind a page or in a small swatch.
#include <QColor>
#include <QRectF>
#include <QString>

#include "userdb/note_records.h"

class QPainter;

namespace tarvene {

enum class PaperPattern { none, lines, grid, dots };

struct PaperStyle {
  QColor background, text, line;
  PaperPattern pattern = PaperPattern::none;
  bool marginLine = false;
};

// The same constant every time for a paper.
const PaperStyle& paperStyleOf(NotePaper paper);
inline constexpr NotePaper kAllPapers[] = {NotePaper::plain, NotePaper::lined, NotePaper::legal,     NotePaper::grid,
                                           NotePaper::dots,  NotePaper::kraft, NotePaper::blackboard};
// The paper's label in the pickers, before `localize`.
QString paperLabelSource(NotePaper paper);
// The label as shown. "누런 종이" also names a screen palette, translated apart from the paper.
QString paperLabel(NotePaper paper);

inline const QColor kMarginLineColor{0xE5, 0x73, 0x73};

struct PaperPainter {
  const PaperStyle* style = nullptr;
  double lineSpacing = 12;
  double firstRuleOffset = 0;  // rules at offset + k × spacing, k = 1, 2, …
  double marginX = 0;
  bool fillBackground = true;

  void paint(QPainter& painter, double width, double height) const;
  // Only what falls into `area` (a paint's stretch of a tall page): the rows and
  // columns outside it are never drawn, so a long note's page paints as fast as a short one's.
  void paint(QPainter& painter, double width, double height, const QRectF& area) const;
  bool shouldRepaint(const PaperPainter& old) const;
};

}  // namespace tarvene

#pragma once
// The painters of a book page: its paper, its content (running head, rules,
// heading, verse text with highlight bands, underlines and bookmarked numbers,
// page number, ink and the stroke being drawn) and the ribbons. A painter is
// made for one frame from plain fields and paints into a canvas of the size it
// is given, in logical pixels from the top-left corner. What the frames of a
// page share is kept between them, per thread, under all it is made from: the
// paper's image, the laid-out texts and the rasterised strokes; a changed
// mark, stroke, style or size finds none and is drawn afresh.
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "reader/bookpage/page_layout.h"
#include "userdb/annotation_records.h"

class QPainter;

namespace tarvene {

inline const QColor kRibbonRed{0x9B, 0x1C, 0x1C};
inline const QColor kUnderlineRed{0xC0, 0x39, 0x2B};
inline const QColor kPageBrown{0x79, 0x55, 0x48};

struct BookPageBackgroundPainter {
  QColor paperColour;
  bool isLeftPage = false;
  bool twoPage = false;
  void paint(QPainter& painter, const QSizeF& size) const;
  bool shouldRepaint(const BookPageBackgroundPainter& old) const {
    return paperColour != old.paperColour || isLeftPage != old.isLeftPage || twoPage != old.twoPage;
  }
};

struct BookPagePainter {
  const ChapterPages* chapter = nullptr;
  const BookPage* page = nullptr;
  PageGeometry geometry;
  PageTextStyles styles;
  bool isLeftPage = false;
  QString bookName;
  bool dark = false;
  std::optional<std::vector<QPointF>> livePoints;  // text-area coordinates
  QColor liveColour;
  std::set<int> sweptVerses;
  std::optional<HighlightColor> sweepHighlight;

  void paint(QPainter& painter, const QSizeF& size) const;
  bool shouldRepaint(const BookPagePainter&) const { return true; }
};

// The dark red ribbon over a page holding a bookmarked verse (14 × 90 in the page panel).
struct PageRibbonPainter {
  void paint(QPainter& painter, const QSizeF& size) const;
  bool shouldRepaint(const PageRibbonPainter&) const { return false; }
};

// A small ribbon in a given colour, a decoration on cards.
struct RibbonPainter {
  QColor colour;
  void paint(QPainter& painter, const QSizeF& size) const;
  bool shouldRepaint(const RibbonPainter& old) const { return colour != old.colour; }
};

// The text's running head: "{0} {1}장".
QString runningHeadText(const QString& bookName, int chapter);

// How a piece of a verse is drawn this frame: its highlight, its underline,
// its bookmarked number.
struct PieceLook {
  std::optional<HighlightColor> highlight;
  bool underline = false;
  bool bookmarkedNumber = false;
};
PieceLook pieceLook(const PagePiece& piece, const VerseMark* mark, bool swept,
                    std::optional<HighlightColor> sweepHighlight);

// The band colour of a highlight: 32 % opacity on dark paper, 55 % on light.
QColor highlightBandColour(HighlightColor colour, bool dark);

// The stroke's path: quadratic curves through the midpoints, a straight end.
QPainterPath inkStrokePath(const std::vector<QPointF>& points);
// One stroke: a dot for one point, else the path; a marker at 35 % opacity;
// at least 1.2 px wide with round caps and joins.
void drawInkStroke(QPainter& painter, const std::vector<QPointF>& points, QColor colour, bool marker, double width);

}  // namespace tarvene

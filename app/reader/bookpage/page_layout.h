#pragma once
// A chapter laid out as the pages of a printed book: the page size and text
// styles from the space the view has, the verse rows paginated into two
// columns per page as pieces, hit-testing, and where ink strokes sit.
// Plain values and functions: nothing here draws or needs a window.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "reader/bookpage/page_verse_span.h"
#include "reader/data/bible_version.h"
#include "userdb/annotation_records.h"

namespace tarvene {

struct PageGeometry {
  QSize pageSize;  // whole logical pixels
  bool twoPage = false;
  // The text area inside a page: 8 % to 92 % of the width, 7.5 % to 93 % of the height.
  QRectF textRect;
  bool operator==(const PageGeometry&) const = default;
};

// The page size for a body of width × height (the page area and the
// 64-pixel toolbar below it).
PageGeometry pageGeometryFor(double width, double height);
QRectF pageTextRect(QSize pageSize);

// The styles of one layout pass. fs = (page height / 46, held to 10.5 … 22)
// × textScale; the family is the Bible font of the version's language (empty
// for the fallbacks alone).
PageTextStyles pageTextStyles(const PageGeometry& geometry, double textScale, bool dark, const QString& family);
double pageFontSize(const PageGeometry& geometry, double textScale);

// One run of one verse's text inside one column.
struct PagePiece {
  int verse = 0;
  int start = 0, end = 0;  // UTF-16 offsets into the verse's text, end exclusive
  bool startsVerse = false;
  bool endsVerse = false;  // end is the end of the verse's text
  QRectF rect;             // relative to the text area's top-left corner
  bool operator==(const PagePiece&) const = default;
};

struct BookPage {
  int index = 0;
  double headingHeight = 0;       // non-zero only on the chapter's first page
  std::vector<PagePiece> pieces;  // first column top to bottom, then the second
  bool operator==(const BookPage&) const = default;
};

struct ChapterPages {
  int book = 0, chapter = 0;
  std::map<int, VerseRow> rowsByVerse;
  std::map<int, VerseMark> marks;
  std::map<int, std::vector<Sticky>> stickies;
  std::vector<InkStroke> ink;
  std::vector<BookPage> pages;  // at least one

  const VerseRow* row(int verse) const;
  const VerseMark* mark(int verse) const;
};

// "{0}\n제 {1} 장" for chapter 1 (the book's name over the chapter line),
// "제 {0} 장" otherwise.
QString chapterHeading(const QString& bookName, int chapter);

// The chapter's pages for a text area; at least one page.
std::vector<BookPage> paginateChapter(const std::vector<VerseRow>& rows, QSizeF textArea, const PageTextStyles& styles,
                                      const QString& heading);

// The distance from a point to a rectangle; 0 inside.
double distanceToRect(QPointF point, const QRectF& rect);
// The piece under a point of the text area, else the nearest one (the first
// of equally near pieces); null only for a page without pieces.
const PagePiece* verseBoxAt(const BookPage& page, QPointF point);

// The page to open on: the first holding a piece of the focused verse, else 0.
int pageOfVerse(const ChapterPages& chapter, std::optional<int> focusedVerse);
// The last page's index, in two-page mode rounded down to even (its spread).
int lastSpreadIndex(const ChapterPages& chapter, bool twoPage);

// The first piece of the page that starts the verse, or null.
const PagePiece* findVerseStartPiece(const BookPage& page, int verse);

// Ink anchors. A stroke's points are stored relative to the top-left corner of
// the piece it was drawn at, divided by the font size (one unit = fs px), so
// they keep their place when the page is laid out again at another size.
//
// A stroke drawn on a page that holds only the continuation of a long verse is
// anchored to that continuation: its stored y carries kContinuationBand units
// for each UTF-16 offset (+ 1) at which the continuation starts. Such a stroke
// is drawn only with the piece holding that text, never again at the verse's
// first piece; a stroke with y inside one band belongs to the verse's first piece.
inline constexpr double kContinuationBand = 1000.0;

struct InkAnchor {
  PagePiece piece;
  bool continuation = false;  // the page has no verse start: anchored to its first piece
};
// The anchor of a stroke captured on a page, from its first point (text-area
// coordinates): the verse-start piece nearest to it, else the page's first piece.
std::optional<InkAnchor> inkAnchorFor(const BookPage& page, QPointF firstPoint);
// The stored points of a stroke captured at an anchor (points in text-area coordinates).
std::vector<InkPoint> storedInkPoints(const InkAnchor& anchor, const std::vector<QPointF>& points, double unit);
// The stroke's points placed on the page (text-area coordinates), or none when
// the stroke is not drawn on this page.
std::optional<std::vector<QPointF>> strokePointsOnPage(const InkStroke& stroke, const BookPage& page, double unit);

}  // namespace tarvene

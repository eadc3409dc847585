#pragma once
// The rules of the book-page view that need no window: the tools and their
// colours, the text-size steps, the page counter, planning a page turn and
// drawing its frames from rendered pages, the hand tool's margin taps, and
// the pen, eraser, highlighter and underline decisions.
#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "reader/annotations/annotation_records_ops.h"
#include "reader/bookpage/chapter_pages.h"
#include "reader/bookpage/page_layout.h"

class QPainter;

namespace tarvene {

enum class BookTool { hand, pen, highlight, underline, bookmark, sticky, eraser };
inline constexpr std::array kBookTools{BookTool::hand,     BookTool::pen,    BookTool::highlight, BookTool::underline,
                                       BookTool::bookmark, BookTool::sticky, BookTool::eraser};
// The tooltip's source text (for localize) and a stable name for the button.
const char* bookToolTooltipSource(BookTool tool);
const char* bookToolName(BookTool tool);

// Slate, blue, red; the view opens with the blue pen.
inline const std::array<QColor, 3> kPenColours{QColor(0x1F, 0x29, 0x37), QColor(0x1D, 0x4E, 0xD8),
                                               QColor(0xC0, 0x39, 0x2B)};
inline constexpr int kDefaultPenColour = 1;

// The step after `current` moved by delta: from the step within 0.01 of it
// (else 1.0), held to the first and last step.
double steppedFontScale(double current, int delta);

// "3–4 / 10쪽" in two-page mode (no second number on a lone last page), "3 / 10쪽" otherwise.
QString pageCounterText(int pageIndex, int pageCount, bool twoPage);
// Whether the next button still turns inside the chapter (else it goes to the next chapter).
bool nextPageInChapter(int pageIndex, int pageCount, bool twoPage);
// The index held to the pages, even in two-page mode.
int clampedPageIndex(int pageIndex, int pageCount, bool twoPage);

// A turn from the page (or spread) shown to the next or previous one, maybe
// in a neighbouring chapter.
struct PageTurn {
  bool forward = true;
  std::shared_ptr<const ChapterPages> from;
  int fromIndex = 0;
  std::shared_ptr<const ChapterPages> to;
  int toIndex = 0;
};
using NeighbourPages = std::function<std::shared_ptr<const ChapterPages>(ChapterStep)>;
// None at either end of the book list; the neighbour is read only when needed.
std::optional<PageTurn> planPageTurn(bool forward, const std::shared_ptr<const ChapterPages>& current, int pageIndex,
                                     bool twoPage, const NeighbourPages& neighbour);

// One page drawn during a turn: which page, and whether it is a left page.
struct TurnPageSlot {
  const ChapterPages* chapter = nullptr;
  int index = 0;
  bool leftPage = false;
};
// The pages a turn shows, in this order: one-page mode: the lower page, the
// turning page; two-page mode: the resting left and right pages, the leaf
// before the middle, the leaf after it.
std::vector<TurnPageSlot> turnPageSlots(const PageTurn& turn, bool twoPage);
// What the caller keeps over the frames of a turn: each leaf page with its
// columns one after another (by the pixmap's cache key), made at its first
// frame unless made ahead; and, for a painter the leaf cannot be written into
// directly, the buffer it is drawn into first.
struct PageTurnBuffers {
  std::vector<quint32> leaf;
  std::vector<std::pair<qint64, std::vector<quint32>>> columns;
};
// A leaf page's columns when they are made; makes them ahead of the frames
// that need them; drops the columns of other pages.
const std::vector<quint32>* pageTurnColumns(const PageTurnBuffers& buffers, const QPixmap& page);
void addPageTurnColumns(PageTurnBuffers& buffers, const QPixmap& page);
void keepPageTurnColumns(PageTurnBuffers& buffers, const std::vector<QPixmap>& pages);
// One frame of the turn at x (0 … 1) in a spread whose top-left is the origin;
// `pages` are the slots above, rendered at the page size. `buffers`, kept by
// the caller for the frames of one turn, spare each frame a fresh buffer for
// the turning leaf and a fresh copy of its page; without them each frame
// makes its own.
void paintPageTurn(QPainter& painter, const PageTurn& turn, double x, QSize pageSize, bool twoPage,
                   const std::vector<QPixmap>& pages, PageTurnBuffers* buffers = nullptr);

// What frame x of a turn draws differently from the frames before and after
// it, in the coordinates of paintPageTurn: one page: the page and the leaf,
// which may reach beyond it; two pages: the half the leaf is over and the
// leaf. The rest of the spread stays as the turn's first frame drew it until
// the leaf passes the spine.
QRectF pageTurnChangingRect(const PageTurn& turn, double x, QSize pageSize, bool twoPage);

// What a hand-tool tap at x on a page does: the outer 12 % turn.
enum class HandTap { backward, forward, verse };
HandTap handTapAt(double x, double pageWidth, bool twoPage, bool leftPage);

// Turn speeds and distances.
inline constexpr int kTurnMillis = 650;
inline constexpr double kDragStart = 6;        // px before a drag plans a turn
inline constexpr double kDragComplete = 0.35;  // of the page width
inline constexpr double kFlingSpeed = 400;     // px/s

double distanceToSegment(QPointF p, QPointF a, QPointF b);
inline constexpr double kEraseReach = 9;  // px
// The earliest stored stroke placed on the page that passes within 9 px of p
// (text-area coordinates); none when no stroke does.
std::optional<std::size_t> strokeToErase(const std::vector<InkStroke>& ink, const BookPage& page, QPointF p, double fs);
// The stroke for points captured on a page (text-area coordinates), anchored
// to the nearest verse start; one point becomes a dot of two. None on a page
// without pieces or without points.
std::optional<InkStroke> inkStrokeFor(const BookPage& page, std::vector<QPointF> points, int book, int chapter,
                                      QColor colour, double fs);
// Points closer than this to the last one are dropped.
inline constexpr double kMinPointGap = 1.2;

// The one change the highlighter or underline applies to every verse of a
// sweep (in the order passed over): several verses always get the tool's
// mark; a single verse toggles it. `firstMark` is the single verse's mark.
VerseMarkChange sweepChange(BookTool tool, std::size_t verseCount, HighlightColor highlighter,
                            const VerseMark& firstMark);

}  // namespace tarvene

#pragma once
// One page of the book-page view as a sheet: the paper and content painters
// of this folder stacked by the shared BookPageSheet, the ribbon when the page
// holds a bookmarked verse, and the stickies of the verses that start on it.
// The view sets the stroke being drawn and the sweep of the highlighter or
// underline tool without rebuilding the page.
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/ui/book_page_sheet.h"
#include "reader/bookpage/book_page_painters.h"
#include "reader/bookpage/page_layout.h"

namespace tarvene {

struct BookPagePanelInput {
  std::shared_ptr<const ChapterPages> chapter;
  int pageIndex = 0;  // into chapter->pages
  PageGeometry geometry;
  PageTextStyles styles;
  bool leftPage = false;
  QString bookName;
  Brightness brightness = Brightness::light;
  std::optional<std::vector<QPointF>> livePoints;  // text-area coordinates
  QColor penColour{0x1F, 0x29, 0x37};
  std::set<int> sweptVerses;
  std::optional<HighlightColor> sweepHighlight;
  std::function<void(const Sticky&)> onStickyTap;  // none: the page is not interactive

  const BookPage* page() const;
};

// Whether a piece of the page belongs to a bookmarked verse.
bool pageHasBookmark(const ChapterPages& chapter, const BookPage& page);
// The stickies hanging beside the page: those of each verse starting on it, in
// page order and stored order, with the top of the verse's first line.
struct PageSticky {
  const Sticky* sticky = nullptr;
  double anchorTop = 0;  // page coordinates
};
std::vector<PageSticky> pageStickies(const ChapterPages& chapter, const BookPage& page, const PageGeometry& geometry);

BookPageBackgroundPainter pageBackgroundPainter(Brightness brightness, bool leftPage, bool twoPage);
BookPagePainter pageContentPainter(const BookPagePanelInput& input);
BookPageSheet::Layers bookPageLayers(const BookPagePanelInput& input);

class BookPagePanel : public BookPageSheet {
  Q_OBJECT
 public:
  explicit BookPagePanel(BookPagePanelInput input, QWidget* parent = nullptr);

  void setInput(BookPagePanelInput input);
  const BookPagePanelInput& input() const { return input_; }
  // Repaints the content alone.
  void setLiveStroke(std::optional<std::vector<QPointF>> points, QColor colour);
  void setSweep(std::set<int> verses, std::optional<HighlightColor> highlight);

  // A point of this widget in text-area coordinates, for the tools.
  QPointF toTextArea(QPointF widgetPoint) const;
  // The verse piece at (or nearest to) a point of this widget.
  const PagePiece* verseAt(QPointF widgetPoint) const;

 private:
  BookPagePanelInput input_;
};

// A missing page of a spread.
BlankBookPage* makeBlankBookPagePanel(QSize pageSize, bool twoPage, bool leftPage, Brightness brightness,
                                      QWidget* parent = nullptr);

}  // namespace tarvene

/*
 * Turns one page's input into the layers a sheet paints: paper, content, ribbon and stickies. The
 * free functions work from the input alone, while the panel keeps the latest input and hands the
 * sheet either a full set of layers or, for a live stroke or sweep, just a new content painter.
 * Each content closure holds a copy of the fields it paints, so a change to the kept input shows
 * only after a new closure is set.
 */
#include "reader/bookpage/book_page_panel.h"

#include <QPainter>

#include "reader/annotations/annotation_colors.h"

namespace tarvene {

const BookPage* BookPagePanelInput::page() const {
  // Null without a chapter or for an index outside it: with 4 pages, both -1 and 4 give null.
  // Otherwise the result points into the chapter and lives no longer than it.
  if (!chapter || pageIndex < 0 || pageIndex >= static_cast<int>(chapter->pages.size())) return nullptr;
  return &chapter->pages[pageIndex];
}

bool pageHasBookmark(const ChapterPages& chapter, const BookPage& page) {
  for (const PagePiece& piece : page.pieces) {
    const VerseMark* mark = chapter.mark(piece.verse);
    if (mark && mark->bookmark) return true;
  }
  return false;
}

std::vector<PageSticky> pageStickies(const ChapterPages& chapter, const BookPage& page, const PageGeometry& geometry) {
  std::vector<PageSticky> out;
  for (const PagePiece& piece : page.pieces) {
    // A verse may be split into several pieces; a piece that continues it is skipped, so its
    // stickies aren't listed twice.
    if (!piece.startsVerse) continue;
    const auto it = chapter.stickies.find(piece.verse);
    if (it == chapter.stickies.end()) continue;
    // Piece rectangles are relative to the text area: a piece top of 40 in a text area starting at
    // 60 anchors at 100.
    for (const Sticky& sticky : it->second) out.push_back({&sticky, piece.rect.top() + geometry.textRect.top()});
  }
  return out;
}

BookPageBackgroundPainter pageBackgroundPainter(Brightness brightness, bool leftPage, bool twoPage) {
  return BookPageBackgroundPainter{pagePaperColor(brightness), leftPage, twoPage};
}

BookPagePainter pageContentPainter(const BookPagePanelInput& input) {
  BookPagePainter painter;
  painter.chapter = input.chapter.get();
  painter.page = input.page();
  painter.geometry = input.geometry;
  painter.styles = input.styles;
  painter.isLeftPage = input.leftPage;
  painter.bookName = input.bookName;
  painter.dark = input.brightness == Brightness::dark;
  painter.livePoints = input.livePoints;
  painter.liveColour = input.penColour;
  painter.sweptVerses = input.sweptVerses;
  painter.sweepHighlight = input.sweepHighlight;
  return painter;
}

namespace {

// The painters hold pointers into the chapter; the closures keep it alive.
PageLayerPainter contentLayer(const BookPagePanelInput& input) {
  return [painter = pageContentPainter(input), keep = input.chapter](QPainter& p, const QSizeF& size) {
    painter.paint(p, size);
  };
}

}  // namespace

BookPageSheet::Layers bookPageLayers(const BookPagePanelInput& input) {
  BookPageSheet::Layers layers;
  layers.pageSize = input.geometry.pageSize;
  layers.twoPage = input.geometry.twoPage;
  layers.leftPage = input.leftPage;
  layers.brightness = input.brightness;
  const BookPageBackgroundPainter paper =
      pageBackgroundPainter(input.brightness, input.leftPage, input.geometry.twoPage);
  layers.paper = [paper](QPainter& p, const QSizeF& size) { paper.paint(p, size); };
  layers.content = contentLayer(input);
  layers.ribbonPainter = [](QPainter& p, const QSizeF& size) { PageRibbonPainter().paint(p, size); };
  const BookPage* page = input.page();
  // Paper and content are already set, so an input without a valid page still gives a usable
  // sheet, with no stickies.
  if (!page || !input.chapter) return layers;
  layers.ribbon = pageHasBookmark(*input.chapter, *page);
  std::vector<Sticky> stickies;
  for (const PageSticky& s : pageStickies(*input.chapter, *page, input.geometry)) {
    layers.stickies.push_back(
        {s.anchorTop, s.sticky->text, stickyPaperColor(s.sticky->color, input.brightness == Brightness::dark)});
    // Copied in the same order as layers.stickies, so the index a tap reports finds its own
    // sticky.
    stickies.push_back(*s.sticky);
  }
  if (input.onStickyTap) {
    layers.onStickyTap = [tap = input.onStickyTap, stickies = std::move(stickies)](int i) {
      if (i >= 0 && i < static_cast<int>(stickies.size())) tap(stickies[i]);
    };
  }
  return layers;
}

// The base is initialised before input_, so the layers are built before input is moved from.
BookPagePanel::BookPagePanel(BookPagePanelInput input, QWidget* parent)
    : BookPageSheet(bookPageLayers(input), parent), input_(std::move(input)) {
  setObjectName(QStringLiteral("book-page-%1").arg(input_.pageIndex));
}

void BookPagePanel::setInput(BookPagePanelInput input) {
  input_ = std::move(input);
  setLayers(bookPageLayers(input_));
}

void BookPagePanel::setLiveStroke(std::optional<std::vector<QPointF>> points, QColor colour) {
  input_.livePoints = std::move(points);
  input_.penColour = colour;
  setContentPainter(contentLayer(input_));
}

// The closure is rebuilt from the whole kept input, so a live stroke survives a sweep change.
void BookPagePanel::setSweep(std::set<int> verses, std::optional<HighlightColor> highlight) {
  input_.sweptVerses = std::move(verses);
  input_.sweepHighlight = highlight;
  setContentPainter(contentLayer(input_));
}

QPointF BookPagePanel::toTextArea(QPointF widgetPoint) const {
  // With the page at (20, 10) and its text area at (30, 40), widget point (150, 200) becomes (100,
  // 150).
  return widgetPoint - QPointF(pageRect().topLeft()) - input_.geometry.textRect.topLeft();
}

const PagePiece* BookPagePanel::verseAt(QPointF widgetPoint) const {
  const BookPage* page = input_.page();
  return page ? verseBoxAt(*page, toTextArea(widgetPoint)) : nullptr;
}

BlankBookPage* makeBlankBookPagePanel(QSize pageSize, bool twoPage, bool leftPage, Brightness brightness,
                                      QWidget* parent) {
  const BookPageBackgroundPainter paper = pageBackgroundPainter(brightness, leftPage, twoPage);
  return new BlankBookPage(
      pageSize, twoPage, leftPage, [paper](QPainter& p, const QSizeF& size) { paper.paint(p, size); }, parent);
}

}  // namespace tarvene

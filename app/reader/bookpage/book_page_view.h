#pragma once
// The book-page view: the reader's current chapter as one page or two facing
// pages, turned with an animation (buttons, keys, wheel, margin taps, hand
// drags) into the neighbouring chapters and books, and written on with the
// pen, highlighter, underline, bookmark, sticky and eraser tools. A full page
// pushed over the reader; it holds only the controller and follows it.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "reader/bookpage/book_page_panel.h"
#include "reader/bookpage/book_page_tools.h"
#include "reader/bookpage/chapter_pages.h"
#include "reader/bookpage/page_layout.h"

class QLabel;
class QStackedLayout;
class QTimer;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

namespace tarvene {

class AppController;

// How a pointer touches the page: the eraser end of a stylus erases.
enum class PointerKind { mouse, touch, stylus, invertedStylus };

class BookPageView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAppBarHeight = 56, kToolbarHeight = 64;
  // How long a view of a new size waits before it renders its turns ahead.
  static constexpr int kPrepareAfterResizeMillis = 120;

  explicit BookPageView(AppController& controller, QWidget* parent = nullptr);
  ~BookPageView() override;

  // The state the screen shows.
  int pageIndex() const { return pageIndex_; }
  BookTool tool() const { return tool_; }
  void setTool(BookTool tool);
  int penColourIndex() const { return penColourIndex_; }
  void setPenColourIndex(int index);
  HighlightColor highlighter() const { return highlighter_; }
  void setHighlighter(HighlightColor colour);
  const std::vector<int>& selection() const { return selection_; }
  const std::vector<InkStroke>& undoStrokes() const { return undoStrokes_; }
  const std::optional<PageTurn>& pendingTurn() const { return pendingTurn_; }
  double turnValue() const { return turnValue_; }
  bool turnAnimating() const;
  // Null before the first turn.
  QVariantAnimation* turnAnimation() const { return animation_; }
  const PageGeometry& lastGeometry() const { return geometry_; }
  const PageTextStyles& lastStyles() const { return styles_; }
  std::shared_ptr<const ChapterPages> chapterPages() const { return current_; }
  const BookPage* currentPageAt(int index) const;
  QWidget* pageArea() const;
  // The sheet showing page `index` at rest; null when it is not shown.
  BookPageSheet* restingSheet(int index) const;
  QWidget* toolbar() const { return toolbar_; }

  void stepFontScale(int delta);
  void turnPage(bool forward);
  void finishPageTurn();
  void undoLastStroke();

  // The chapter change a turn into another chapter makes; the reader's goToChapter.
  std::function<void(AppController&, int book, int chapter)> changeChapter;

  // The page area as it looks at turn value x of the pending turn (for
  // screenshots and timing); paintTurnFrame paints it into the caller's canvas.
  QImage renderTurnFrame(double x);
  void paintTurnFrame(QPainter& painter, double x);

  // Pointer input of a resting page: positions relative to the page's top-left.
  void pointerPress(int page, QPointF position, PointerKind kind);
  void pointerMove(int page, QPointF position, PointerKind kind);
  void pointerRelease(int page, QPointF position, PointerKind kind);
  // A hand-tool tap on a resting page.
  void handTap(int page, QPointF position);
  // Horizontal drags of the page area (hand tool).
  void dragStart();
  void dragUpdate(double dx);
  void dragEnd(double velocity);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class BookPageArea;
  friend class BookPageTurnLayer;
  struct Gesture;

  void rebuild();
  void syncPageIndex();
  void rebuildToolbar();
  void placePages();
  void updateLivePage();
  BookPagePanelInput pageInput(const std::shared_ptr<const ChapterPages>& chapter, int index, bool leftPage,
                               bool interactive);
  std::shared_ptr<const ChapterPages> neighbour(ChapterStep step);
  std::optional<PageTurn> planTurn(bool forward);
  void beginTurn(PageTurn turn);
  void renderTurnPages();
  void setTurnValue(double x);
  // Rendering ahead: while the view rests, the turns either way are planned
  // and their pages rendered, a step at a time, so a turn starts at once.
  void schedulePrepare(int delayMillis = 0);
  void prepareStep();
  QPixmap preparedPage(const TurnPageSlot& slot) const;
  QPixmap renderTurnPage(const PageTurn& turn, const TurnPageSlot& slot);
  void keepPreparedPages(const std::vector<TurnPageSlot>& wanted);
  void animateTurn(double target, int millis, bool easeInOut);
  void turnAnimationDone();
  void clearTurn();
  QRect spreadRect() const;
  void paintArea(QPainter& painter);
  bool keyTurn(QKeyEvent* event);
  void wheelTurn(QWheelEvent* event);
  bool pointerEvent(int page, QEvent* event);
  void commitInkStroke(const std::vector<QPointF>& points, int page);
  void eraseAt(QPointF p, int page);
  QPointF textPoint(QPointF pagePosition) const;

  AppController& controller_;
  QStackedLayout* stack_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* appBar_ = nullptr;
  QWidget* area_ = nullptr;
  QWidget* turnLayer_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QScrollArea* toolbarScroll_ = nullptr;
  QPointer<QWidget> toolbarRow_;
  // What the row's buttons show besides the counter: tool, pen, highlighter,
  // the theme's colour and the language.
  using ToolbarKey = std::tuple<int, int, int, QRgb, QString>;
  ToolbarKey toolbarKey_;
  std::vector<QPointer<BookPageSheet>> sheets_;  // the resting pages, left first
  int sheetsFirstIndex_ = 0;

  // The view's state.
  int pageIndex_ = 0;
  std::optional<std::pair<int, int>> shownChapter_;
  std::optional<PageTurn> pendingTurn_;
  double dragDistance_ = 0;
  BookTool tool_ = BookTool::hand;
  int penColourIndex_ = kDefaultPenColour;
  HighlightColor highlighter_ = HighlightColor::yellow;
  std::optional<std::vector<QPointF>> strokePoints_;
  int strokePage_ = -1;
  bool erasing_ = false;
  std::vector<int> selection_;  // in the order passed over
  std::vector<InkStroke> undoStrokes_;
  PageLayoutCache cache_;
  PageGeometry geometry_;
  PageTextStyles styles_;
  bool laidOut_ = false;
  std::shared_ptr<const ChapterPages> current_;
  QVariantAnimation* animation_ = nullptr;
  double turnValue_ = 0;
  double animationTarget_ = 1;
  std::vector<QPixmap> turnPixmaps_;
  // Pages rendered ahead for the turns from the page shown, and what they were
  // rendered for: another size, text size, theme, pixel ratio or content
  // (any change of the reader or of the annotations) drops them.
  struct PreparedPage {
    int book = 0, chapter = 0, index = 0;
    bool leftPage = false;
    QPixmap pixmap;
  };
  static bool preparedPageIs(const PreparedPage& page, const TurnPageSlot& slot);
  struct PrepareContext {
    int contentGeneration = 0;
    QSize pageSize;
    double fontSize = 0;
    bool twoPage = false;
    qreal devicePixelRatio = 0;
    bool dark = false;
    bool operator==(const PrepareContext&) const = default;
  };
  std::vector<PreparedPage> preparedPages_;
  PrepareContext prepareContext_{};
  int contentGeneration_ = 0;
  std::optional<PageTurn> preparedTurns_[2];  // backward, forward
  bool turnPlanned_[2] = {false, false};
  bool prepareFailed_ = false;
  QTimer* prepareTimer_ = nullptr;
  PageTurnBuffers turnBuffers_;  // the turning leaf's pixels and pages, for the frames of one turn
  std::unique_ptr<Gesture> gesture_;
  bool rebuilding_ = false;
};

}  // namespace tarvene

/*
 * Shows one chapter as a page or a two-page spread, and handles page turns, marking, sticky notes
 * and ink on it. Every change goes through rebuild(), which lays the chapter out for the current
 * size, settles the page index, refreshes the toolbar and places one sheet per resting page. A
 * turn runs from planTurn() and beginTurn() through setTurnValue(), driven by the animation or a
 * drag, to finishPageTurn() or clearTurn(), and both of these rebuild. While pendingTurn_ is set,
 * a layer over the sheets draws the turn and the page tools stand still. Between turns a timer
 * plans both directions and renders their pages ahead. Pointer events from the sheets and from the
 * area around them meet in pointerEvent().
 */
#include "reader/bookpage/book_page_view.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTabletEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/color_swatch_button.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/sticky_editor.h"
#include "reader/ui/verse_action_sheet.h"

namespace tarvene {

namespace {

// The stylesheets below spell this colour again as #F5EBDD and rgba(245, 235, 221, 40), so a
// change here has to be made there too.
const QColor kBarInk(0xF5, 0xEB, 0xDD);
// The toolbar's scroll area repeats this as #2E2118 in its stylesheet; the two must match, or the
// strip behind the row shows another colour.
const QColor kToolbarColour(0x2E, 0x21, 0x18);
// The dynamic property in which each sheet carries the index of the page it shows. placePages()
// writes it; restingSheet(), updateLivePage() and eventFilter() read it back.
const char* const kPageProperty = "bookPageIndex";

QColor appBarColour(bool dark) { return dark ? QColor(0x24, 0x1F, 0x1A) : QColor(0x3B, 0x2A, 0x1E); }
QColor backdropColour(bool dark) { return dark ? QColor(0x1A, 0x17, 0x14) : QColor(0x5B, 0x46, 0x36); }

ReaderIcon toolIcon(BookTool tool) {
  switch (tool) {
    case BookTool::hand: return ReaderIcon::hand;
    case BookTool::pen: return ReaderIcon::pencilFilled;
    case BookTool::highlight: return ReaderIcon::pencil;
    case BookTool::underline: return ReaderIcon::underline;
    case BookTool::bookmark: return ReaderIcon::bookmark;
    case BookTool::sticky: return ReaderIcon::stickyNote;
    case BookTool::eraser: return ReaderIcon::eraser;
  }
  // Reached only by a value outside the enumerators, since each of them returns in the switch.
  return ReaderIcon::hand;
}

QToolButton* barButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& tooltip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(icon);
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setAutoRaise(true);
  // The page area keeps the keyboard focus for the turning keys.
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedSize(40, 40);
  // The radius of 20 is half the fixed 40 px, which makes the hover and checked backgrounds
  // circles. The checked background is as light as kBarInk, so a checked button needs an icon in
  // another colour to stay visible.
  b->setStyleSheet(
      QStringLiteral("QToolButton { border: none; border-radius: 20px; background: transparent; }"
                     "QToolButton:hover { background: rgba(245, 235, 221, 40); }"
                     "QToolButton:checked { background: #F5EBDD; }"
                     "QToolButton:disabled { background: transparent; }"));
  return b;
}

PointerKind pointerKindOf(const QPointerEvent* event) {
  const QPointingDevice* device = event->pointingDevice();
  if (!device) return PointerKind::mouse;
  // Tested before the device type: the eraser end belongs to a stylus device and would otherwise
  // count as its drawing end.
  if (device->pointerType() == QPointingDevice::PointerType::Eraser) return PointerKind::invertedStylus;
  switch (device->type()) {
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush: return PointerKind::stylus;
    case QInputDevice::DeviceType::TouchScreen: return PointerKind::touch;
    default: return PointerKind::mouse;
  }
}

}  // namespace

// The page area: the backdrop, the turn being drawn, the keys and the wheel,
// and drags that start beside the pages.
class BookPageArea : public QWidget {
 public:
  explicit BookPageArea(BookPageView* view) : QWidget(view), view_(view) {
    setObjectName(QStringLiteral("book-page-area"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background for a widget with this attribute, so paintArea() has to
    // cover every pixel that the sheets leave open.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    view_->paintArea(p);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // QWidget's handler ignores the key, which passes it up the parents to
    // BookPageView::keyPressEvent(); that is how Escape closes the page while the area has the
    // focus.
    if (!view_->keyTurn(event)) QWidget::keyPressEvent(event);
  }
  void wheelEvent(QWheelEvent* event) override { view_->wheelTurn(event); }
  void mousePressEvent(QMouseEvent* event) override {
    setFocus();
    // The index -1 stands for a point beside the pages. pointerEvent() then skips the page tools
    // and taps, and only a hand-tool drag can come of it.
    view_->pointerEvent(-1, event);
  }
  void mouseMoveEvent(QMouseEvent* event) override { view_->pointerEvent(-1, event); }
  void mouseReleaseEvent(QMouseEvent* event) override { view_->pointerEvent(-1, event); }
  // Can arrive before the first layout; placePages() returns at once until there is one.
  void resizeEvent(QResizeEvent*) override { view_->placePages(); }

 private:
  BookPageView* view_;
};

// The turn, drawn over the resting pages. They stay underneath, so the page
// that took the press keeps the pointer until its release.
class BookPageTurnLayer : public QWidget {
 public:
  BookPageTurnLayer(BookPageView* view, QWidget* area) : QWidget(area), view_(view) {
    setObjectName(QStringLiteral("book-page-turn"));
    // Presses, moves and releases reach the sheets below, so a drag that began the turn goes on
    // steering it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    view_->paintArea(p);
  }

 private:
  BookPageView* view_;
};

// One press from button down to release. pointerEvent() creates it at the press and takes it out
// of gesture_ at the release; without one, moves and releases do nothing.
struct BookPageView::Gesture {
  int page = -1;  // the resting page pressed; -1 beside the pages
  PointerKind kind = PointerKind::mouse;
  QPointF pressGlobal, lastGlobal;
  bool tap = true;                                 // not yet moved beyond the tap slop
  bool dragging = false;                           // a horizontal drag of the hand tool
  std::vector<std::pair<qint64, double>> samples;  // time (ms), global x

  // Keeps the last 100 ms of movement for velocity(). With samples at 0 and 30 ms, one at 90 ms
  // comes after a gap of 60 ms, so the older two are dropped and the speed starts anew. The newest
  // sample stays in any case.
  void sample(qint64 time, double x) {
    if (!samples.empty() && time - samples.back().first > 40) samples.clear();  // a pause ends a fling
    samples.emplace_back(time, x);
    while (samples.size() > 1 && time - samples.front().first > 100) samples.erase(samples.begin());
  }
  // Pixels per second between the oldest and newest sample, negative to the left. From (1000 ms,
  // 300) over (1030, 288) to (1060, 270) it is -30 / 0.06 = -500, beyond kFlingSpeed. Fewer than
  // two samples, or equal times, give 0 and avoid a division by zero.
  double velocity() const {
    if (samples.size() < 2) return 0;
    const double dt = static_cast<double>(samples.back().first - samples.front().first) / 1000.0;
    return dt > 0 ? (samples.back().second - samples.front().second) / dt : 0;
  }
};

// Builds the fixed frame: waiting page, app bar, page area and the empty toolbar strip. The pages
// and the toolbar row come from rebuild(), which does its work once the view is visible.
BookPageView::BookPageView(AppController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("book-page-view"));
  setAttribute(Qt::WA_StyledBackground);
  // finishPageTurn() changes chapter through this member instead of calling goToChapter() itself,
  // so the step can be replaced.
  changeChapter = [](AppController& c, int book, int chapter) { goToChapter(c, book, chapter); };

  stack_ = new QStackedLayout(this);
  auto* waiting = new QWidget(this);
  auto* waitingLayout = new QVBoxLayout(waiting);
  auto* progress = new QProgressBar(waiting);
  progress->setObjectName(QStringLiteral("book-page-progress"));
  // An empty range makes the bar a busy indicator without a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  waitingLayout->addStretch(1);
  waitingLayout->addWidget(progress, 0, Qt::AlignCenter);
  waitingLayout->addStretch(1);
  // The waiting page must be added first and the content second: rebuild() selects them by the
  // stack indexes 0 and 1.
  stack_->addWidget(waiting);

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new QWidget(content_);
  appBar_->setObjectName(QStringLiteral("book-page-app-bar"));
  appBar_->setFixedHeight(kAppBarHeight);
  appBar_->setAutoFillBackground(true);
  auto* bar = new QHBoxLayout(appBar_);
  bar->setContentsMargins(8, 0, 8, 0);
  auto* back =
      barButton(appBar_, QStringLiteral("page-back"), readerIcon(ReaderIcon::chevronLeft, kBarInk), localize("뒤로"));
  connect(back, &QToolButton::clicked, this, guarded([this] { closePage(this); }));
  bar->addWidget(back);
  title_ = new QLabel(appBar_);
  title_->setObjectName(QStringLiteral("book-page-title"));
  setTextRole(title_, TextRole::titleLarge);
  title_->setStyleSheet(QStringLiteral("color: #F5EBDD;"));
  bar->addWidget(title_, 1);
  auto* smaller = barButton(appBar_, QStringLiteral("text-smaller"), readerIcon(ReaderIcon::textSize, kBarInk, 18),
                            localize("글자 작게"));
  smaller->setIconSize(QSize(16, 16));
  connect(smaller, &QToolButton::clicked, this, guarded([this] { stepFontScale(-1); }));
  bar->addWidget(smaller);
  auto* larger = barButton(appBar_, QStringLiteral("text-larger"), readerIcon(ReaderIcon::textSize, kBarInk, 26),
                           localize("글자 크게"));
  larger->setIconSize(QSize(26, 26));
  connect(larger, &QToolButton::clicked, this, guarded([this] { stepFontScale(+1); }));
  bar->addWidget(larger);
  column->addWidget(appBar_);

  area_ = new BookPageArea(this);
  area_->setParent(content_);
  // A child of the area that fills its whole rectangle, so paintArea() can use the same
  // coordinates for both widgets.
  turnLayer_ = new BookPageTurnLayer(this, area_);
  column->addWidget(area_, 1);

  toolbarScroll_ = new QScrollArea(content_);
  toolbarScroll_->setObjectName(QStringLiteral("book-page-toolbar"));
  toolbarScroll_->setFixedHeight(kToolbarHeight);
  toolbarScroll_->setFrameShape(QFrame::NoFrame);
  // The row fills the strip when there is room and keeps its minimum width when there is not; then
  // the horizontal scroll bar appears.
  toolbarScroll_->setWidgetResizable(true);
  toolbarScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  toolbarScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  toolbarScroll_->setFocusPolicy(Qt::NoFocus);
  toolbarScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: #2E2118; }"));
  toolbar_ = toolbarScroll_;
  column->addWidget(toolbarScroll_);
  stack_->addWidget(content_);

  // Whoever focuses the view (the frame's page stack does) focuses the page area.
  setFocusProxy(area_);
  // Any change may show on a page: the pages rendered ahead are not kept.
  connect(&controller_, &AppController::changed, this, guarded([this] {
    // The number is part of PrepareContext, so the next rebuild that gets through sees a new
    // context and empties preparedPages_. It is raised even when the view is hidden and rebuild()
    // returns early, so the change is not missed later.
    ++contentGeneration_;
    rebuild();
  }));
  // The spread shows the marks, stickies and ink of the chapters on its pages.
  connect(&notices(controller_), &Notices::annotationsChanged, this, guarded([this] {
    ++contentGeneration_;
    rebuild();
  }));
  prepareTimer_ = new QTimer(this);
  // Each firing does one small piece of work and prepareStep() starts the timer again if more is
  // left, which lets input and painting in between.
  prepareTimer_->setSingleShot(true);
  connect(prepareTimer_, &QTimer::timeout, this, [this] { prepareStep(); });
  rebuild();
}

BookPageView::~BookPageView() {
  // The turn is abandoned: the chapter stays as it was.
  if (animation_) animation_->stop();
}

bool BookPageView::turnAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

QWidget* BookPageView::pageArea() const { return area_; }

// The page of the laid-out chapter, or null before the first layout and for an index past the end,
// such as the empty right half of a last spread. The pointer holds until rebuild() replaces
// current_, so it must not be stored.
const BookPage* BookPageView::currentPageAt(int index) const {
  if (!laidOut_ || !current_ || index < 0 || index >= static_cast<int>(current_->pages.size())) return nullptr;
  return &current_->pages[index];
}

// Null during a turn even though the sheets still exist underneath, because they are not what the
// reader sees then.
BookPageSheet* BookPageView::restingSheet(int index) const {
  if (pendingTurn_) return nullptr;
  for (const auto& sheet : sheets_)
    if (sheet && sheet->isVisible() && sheet->property(kPageProperty).toInt() == index) return sheet;
  return nullptr;
}

// A sweep begun with the old tool is dropped, so that its verses cannot be marked by the new one.
void BookPageView::setTool(BookTool tool) {
  tool_ = tool;
  selection_.clear();
  rebuild();
}

void BookPageView::setPenColourIndex(int index) {
  // Held to 0 … 2, because kPenColours is indexed with this value unchecked elsewhere; 7 becomes
  // 2.
  penColourIndex_ = std::clamp(index, 0, static_cast<int>(kPenColours.size()) - 1);
  rebuild();
}

void BookPageView::setHighlighter(HighlightColor colour) {
  highlighter_ = colour;
  rebuild();
}

// ---- Building ---------------------------------------------------------------

void BookPageView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Usually the first build with a real size, as the calls made while hidden returned early.
  rebuild();
  area_->setFocus();
}

void BookPageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  rebuild();
}

// Brings everything shown into line with the reader state, theme and size. The order matters: the
// styles need the geometry, the layout needs both, the page index needs the layout, and the
// toolbar and sheets need the page index.
void BookPageView::rebuild() {
  // A call that comes in while a build is running, for instance from a resize the build itself
  // causes, is dropped instead of nesting.
  if (rebuilding_) return;
  rebuilding_ = true;
  // Lowers the flag on every way out, the early returns and exceptions included; a flag left up
  // would block all later builds.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{rebuilding_};
  // Pages are laid out for the size the view is shown at, never for the size
  // it has before (the page to open on depends on it).
  if (!isVisible()) return;
  ReaderState& s = controller_.state<ReaderState>();
  // Without a loaded text there is nothing to lay out, so the waiting page shows and the previous
  // layout stays untouched.
  if (!s.coreModule || !s.currentVersion) {
    stack_->setCurrentIndex(0);
    return;
  }
  stack_->setCurrentIndex(1);
  const bool dark = currentTheme().isDark();
  QPalette barPalette = appBar_->palette();
  barPalette.setColor(QPalette::Window, appBarColour(dark));
  appBar_->setPalette(barPalette);
  title_->setText(localize("{0} {1}장", {bookNameOf(controller_, s.book), QString::number(s.chapter)}));
  // The page area and the toolbar below the app bar.
  geometry_ = pageGeometryFor(width(), std::max(0, height() - kAppBarHeight));
  styles_ = bookPageTextStyles(controller_, geometry_, dark);
  // A fresh object replaces the old one instead of changing it. A turn under way holds its own
  // shared pointers to its chapters, so their pages stay alive.
  current_ = std::make_shared<const ChapterPages>(currentChapterPages(controller_, cache_, geometry_, styles_));
  laidOut_ = true;
  syncPageIndex();
  // The turns from here are planned again; pages rendered for this context stay.
  const PrepareContext context{contentGeneration_, geometry_.pageSize, styles_.fs(), geometry_.twoPage,
                               devicePixelRatioF(), currentTheme().isDark()};
  // A new size waits a moment: while the window is dragged to size, each step
  // would render a page only to drop it at the next.
  const bool resized = context.pageSize != prepareContext_.pageSize ||
                       context.devicePixelRatio != prepareContext_.devicePixelRatio;
  // The rendered pages fit one content generation, size, text scale, page mode, pixel ratio and
  // theme. If any of these differs, they would show wrong, so all go.
  if (context != prepareContext_) {
    prepareContext_ = context;
    preparedPages_.clear();
    // A pending turn is still drawn from these buffers; they are emptied only between turns.
    if (!pendingTurn_) turnBuffers_ = {};
  }
  // The plans name the old layout and page index. The array index is the direction as a bool: 0 is
  // backward, 1 is forward.
  for (int f = 0; f < 2; ++f) {
    preparedTurns_[f].reset();
    turnPlanned_[f] = false;
  }
  // Each rebuild gives preparing ahead another try after an exception stopped it.
  prepareFailed_ = false;
  rebuildToolbar();
  placePages();
  schedulePrepare(resized ? kPrepareAfterResizeMillis : 0);
}

// Decides which page is open. If the reader state names another chapter than the one last shown,
// the page with the flash verse opens; otherwise the index stays and is held to the page count,
// which may have shrunk in a new layout.
void BookPageView::syncPageIndex() {
  const ReaderState& s = controller_.state<ReaderState>();
  const std::pair place{s.book, s.chapter};
  if (shownChapter_ != place) {
    shownChapter_ = place;
    pageIndex_ = pageOfVerse(*current_, s.flashVerse);
  }
  // During a turn the index is left alone; finishPageTurn() sets it and the rebuild after that
  // holds it to the chapter.
  if (pendingTurn_) return;
  pageIndex_ = clampedPageIndex(pageIndex_, static_cast<int>(current_->pages.size()), geometry_.twoPage);
}

// Updates the existing row when its key still fits and builds a new one otherwise. Anything that
// changes a button's icon, the selected swatch or a tool's name must be part of ToolbarKey, or the
// old row would stay.
void BookPageView::rebuildToolbar() {
  const int count = static_cast<int>(current_ ? current_->pages.size() : 1);
  const bool two = geometry_.twoPage;
  const QColor primary = currentTheme().scheme.primary;
  // The same tools, colours and language: only the counter, the turning
  // buttons' names and undo change, in place (a new row of buttons was most
  // of the frame a turn lands on).
  const ToolbarKey key{static_cast<int>(tool_), penColourIndex_, static_cast<int>(highlighter_), primary.rgba(),
                       localize(bookToolTooltipSource(BookTool::hand))};
  // The translated name of the hand tool in the key stands for the language, so switching
  // languages builds a new row.
  if (toolbarRow_ && toolbarKey_ == key && toolbarScroll_->widget() == toolbarRow_) {
    const auto name = [](QToolButton* b, const QString& text) {
      b->setToolTip(text);
      b->setAccessibleName(text);
    };
    if (auto* previous = toolbarRow_->findChild<QToolButton*>(QStringLiteral("page-previous")))
      name(previous, pageIndex_ > 0 ? localize("앞 쪽") : localize("앞 장"));
    if (auto* next = toolbarRow_->findChild<QToolButton*>(QStringLiteral("page-next")))
      name(next, nextPageInChapter(pageIndex_, count, two) ? localize("다음 쪽") : localize("다음 장"));
    if (auto* counter = toolbarRow_->findChild<QLabel*>(QStringLiteral("page-counter"))) {
      counter->setText(pageCounterText(pageIndex_, count, two));
      // Measured anew because the text can grow, as when page 9 gives way to page 10.
      counter->setMinimumWidth(counter->fontMetrics().horizontalAdvance(counter->text()) + 12);
    }
    if (auto* undo = toolbarRow_->findChild<QToolButton*>(QStringLiteral("undo-stroke")))
      undo->setEnabled(!undoStrokes_.empty());
    return;
  }
  toolbarKey_ = key;
  // Read before the old row is taken out and set again at the end; otherwise choosing a tool in a
  // narrow window would jump the strip back to its start.
  const int scroll = toolbarScroll_->horizontalScrollBar()->value();
  // The old row may hold the button being clicked: it goes once the click is done.
  if (QWidget* old = toolbarScroll_->takeWidget()) {
    // takeWidget() hands over ownership, so the row has to be deleted here.
    old->hide();
    old->deleteLater();
  }
  // Made without a parent: the scroll area takes ownership in setWidget() below.
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("book-page-toolbar-row"));
  row->setAutoFillBackground(true);
  QPalette palette = row->palette();
  palette.setColor(QPalette::Window, kToolbarColour);
  row->setPalette(palette);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(4);

  auto* previous = barButton(row, QStringLiteral("page-previous"), readerIcon(ReaderIcon::chevronLeft, kBarInk),
                             pageIndex_ > 0 ? localize("앞 쪽") : localize("앞 장"));
  connect(previous, &QToolButton::clicked, this, guarded([this] { turnPage(false); }));
  layout->addWidget(previous);
  auto* counter = new QLabel(pageCounterText(pageIndex_, count, two), row);
  counter->setObjectName(QStringLiteral("page-counter"));
  counter->setStyleSheet(QStringLiteral("color: #F5EBDD;"));
  counter->setAlignment(Qt::AlignCenter);
  counter->setMinimumWidth(counter->fontMetrics().horizontalAdvance(counter->text()) + 12);
  layout->addWidget(counter);
  auto* next = barButton(row, QStringLiteral("page-next"), readerIcon(ReaderIcon::chevronRight, kBarInk),
                         nextPageInChapter(pageIndex_, count, two) ? localize("다음 쪽") : localize("다음 장"));
  connect(next, &QToolButton::clicked, this, guarded([this] { turnPage(true); }));
  layout->addWidget(next);
  layout->addSpacing(8);

  for (const BookTool tool : kBookTools) {
    const bool selected = tool == tool_;
    auto* b =
        barButton(row, QStringLiteral("tool-") + QLatin1String(bookToolName(tool)),
                  readerIcon(toolIcon(tool), selected ? primary : kBarInk), localize(bookToolTooltipSource(tool)));
    b->setCheckable(true);
    b->setChecked(selected);
    connect(b, &QToolButton::clicked, this, guarded([this, tool] { setTool(tool); }));
    layout->addWidget(b);
  }
  auto* undo =
      barButton(row, QStringLiteral("undo-stroke"), readerIcon(ReaderIcon::undo, kBarInk), localize("손글씨 되돌리기"));
  undo->setEnabled(!undoStrokes_.empty());
  connect(undo, &QToolButton::clicked, this, guarded([this] { undoLastStroke(); }));
  layout->addWidget(undo);

  // The pen and the highlighter add their colours to the row. The chosen colour is part of the
  // key, so a click on a swatch brings a new row with the new selection.
  if (tool_ == BookTool::pen) {
    layout->addSpacing(8);
    for (int i = 0; i < static_cast<int>(kPenColours.size()); ++i) {
      auto* swatch = new ColorSwatchButton(kPenColours[i], i == penColourIndex_,
                                           guarded([this, i] { setPenColourIndex(i); }), row);
      swatch->setObjectName(QStringLiteral("pen-colour-%1").arg(i));
      swatch->setFocusPolicy(Qt::NoFocus);
      layout->addWidget(swatch);
    }
  } else if (tool_ == BookTool::highlight) {
    layout->addSpacing(8);
    for (const HighlightColor colour : kHighlightColors) {
      QColor value = highlightColorValue(colour);
      // The swatch shows the full colour, whatever transparency the mark on the page has.
      value.setAlpha(255);
      auto* swatch = new ColorSwatchButton(value, colour == highlighter_,
                                           guarded([this, colour] { setHighlighter(colour); }), row);
      swatch->setObjectName(QStringLiteral("highlight-colour-%1").arg(highlightColorIndex(colour)));
      swatch->setToolTip(highlightColorLabel(colour));
      swatch->setFocusPolicy(Qt::NoFocus);
      layout->addWidget(swatch);
    }
  }
  layout->addStretch(1);
  toolbarRow_ = row;
  toolbarScroll_->setWidget(row);
  toolbarScroll_->horizontalScrollBar()->setValue(scroll);
}

// Everything a panel needs to draw one page. Pages for a turn are requested with `interactive`
// false and carry no live stroke, sweep or sticky callback, so their pictures can be kept and
// shown later.
BookPagePanelInput BookPageView::pageInput(const std::shared_ptr<const ChapterPages>& chapter, int index, bool leftPage,
                                           bool interactive) {
  BookPagePanelInput input;
  input.chapter = chapter;
  input.pageIndex = index;
  input.geometry = geometry_;
  input.styles = styles_;
  input.leftPage = leftPage;
  input.bookName = bookNameOf(controller_, chapter->book);
  input.brightness = currentTheme().brightness;
  input.penColour = kPenColours[penColourIndex_];
  if (!interactive) return input;
  // Only the page where the stroke began shows it, and an eraser movement leaves no line.
  if (strokePoints_ && strokePage_ == index && !erasing_) input.livePoints = *strokePoints_;
  input.sweptVerses = std::set<int>(selection_.begin(), selection_.end());
  if (tool_ == BookTool::highlight) input.sweepHighlight = highlighter_;
  input.onStickyTap = [this](const Sticky& sticky) {
    openStickyEditor(this, controller_, sticky, std::nullopt, std::nullopt, sticky.verse);
  };
  return input;
}

// The spread centred in the area. Two pages of 500 × 700 in an area of 1300 × 800 give a spread of
// 1000 × 700 at (150, 50).
QRect BookPageView::spreadRect() const {
  const QSize page = geometry_.pageSize;
  const QSize spread(page.width() * (geometry_.twoPage ? 2 : 1), page.height());
  return QRect(QPoint((area_->width() - spread.width()) / 2, (area_->height() - spread.height()) / 2), spread);
}

// Puts either the turn layer or the resting sheets on screen, according to pendingTurn_. The
// sheets are reused where possible, and slot k shows page pageIndex_ + k.
void BookPageView::placePages() {
  if (!laidOut_ || !current_) return;
  if (pendingTurn_) {
    turnLayer_->setGeometry(area_->rect());
    turnLayer_->show();
    // The sheets are siblings of the layer and are created as needed, so a newer one could lie
    // above it without this.
    turnLayer_->raise();
    turnLayer_->update();
    return;
  }
  turnLayer_->hide();
  const int shown = geometry_.twoPage ? 2 : 1;
  // Going from two pages to one leaves a sheet over; going the other way, the resize below adds an
  // empty slot.
  while (static_cast<int>(sheets_.size()) > shown) {
    if (sheets_.back()) {
      sheets_.back()->hide();
      sheets_.back()->deleteLater();
    }
    sheets_.pop_back();
  }
  sheets_.resize(shown);
  const QRect spread = spreadRect();
  const int count = static_cast<int>(current_->pages.size());
  for (int k = 0; k < shown; ++k) {
    const int index = pageIndex_ + k;
    const bool left = geometry_.twoPage && k == 0;
    QPointer<BookPageSheet>& sheet = sheets_[k];
    // Null for an empty slot as well as for a blank page; both need a new widget if the index now
    // names a real page.
    auto* panel = qobject_cast<BookPagePanel*>(sheet.data());
    if (index < count) {
      if (panel) {
        // An existing panel gets new input instead of being replaced, so a rebuild in the middle
        // of a press leaves the widget under the pointer in place.
        panel->setInput(pageInput(current_, index, left, true));
      } else {
        if (sheet) {
          sheet->hide();
          sheet->deleteLater();
        }
        sheet = new BookPagePanel(pageInput(current_, index, left, true), area_);
        // The view reads presses, moves and releases through this filter; a sheet without it would
        // not respond to the tools.
        sheet->installEventFilter(this);
      }
    } else {
      // A blank page: paper only, replaced whole (it is cheap and holds no state).
      if (sheet) {
        sheet->hide();
        sheet->deleteLater();
      }
      sheet = makeBlankBookPagePanel(geometry_.pageSize, geometry_.twoPage, left, currentTheme().brightness, area_);
      sheet->setObjectName(QStringLiteral("book-page-blank"));
      sheet->installEventFilter(this);
    }
    // A page a turn has rendered is shown as it is, while nothing is drawn on it.
    const auto* shownPanel = qobject_cast<BookPagePanel*>(sheet.data());
    if (!shownPanel || (!shownPanel->input().livePoints && shownPanel->input().sweptVerses.empty())) {
      // The rendered picture was made without live stroke and sweep, so it would hide them. The
      // lookup compares book, chapter, index and side, which lets a page rendered for a turn match
      // after the chapter was laid out again.
      const QPixmap rendered = preparedPage(TurnPageSlot{current_.get(), index, left});
      if (!rendered.isNull()) sheet->setRenderedPage(rendered);
    }
    sheet->setProperty(kPageProperty, index);
    sheet->placePage(spread.topLeft() + QPoint(k * geometry_.pageSize.width(), 0));
    sheet->show();
  }
  area_->update();
}

// The light counterpart of rebuild() while the pointer moves: only the stroke and the swept verses
// are passed to the sheets, with no new layout. Blank pages are skipped.
void BookPageView::updateLivePage() {
  for (const auto& sheet : sheets_) {
    auto* panel = qobject_cast<BookPagePanel*>(sheet.data());
    if (!panel) continue;
    const int index = panel->property(kPageProperty).toInt();
    std::optional<std::vector<QPointF>> live;
    if (strokePoints_ && strokePage_ == index && !erasing_) live = *strokePoints_;
    // Also called when the panel still has a stroke and there is none any more, which is what
    // removes the line after the release.
    if (live || panel->input().livePoints) panel->setLiveStroke(std::move(live), kPenColours[penColourIndex_]);
    std::set<int> swept(selection_.begin(), selection_.end());
    std::optional<HighlightColor> highlight;
    if (tool_ == BookTool::highlight) highlight = highlighter_;
    // Compared first, so that a sheet the sweep does not touch is not given the same state again
    // at each move.
    if (swept != panel->input().sweptVerses || highlight != panel->input().sweepHighlight)
      panel->setSweep(std::move(swept), highlight);
  }
}

// Draws the backdrop and, during a turn, its current frame. The area and the turn layer both paint
// through here, and both are opaque, so no pixel may be left out.
void BookPageView::paintArea(QPainter& p) {
  const QColor backdrop = backdropColour(currentTheme().isDark());
  // A turn with all its pages covers the spread: only the margins around it
  // are filled: the fill under it was painted over at once, a whole pass
  // over the window at every frame.
  const size_t needed = geometry_.twoPage ? 4 : 2;
  // If a picture is missing or null, the whole area is filled, since the turn might then leave
  // part of the spread unpainted.
  if (pendingTurn_ && turnPixmaps_.size() >= needed &&
      std::none_of(turnPixmaps_.begin(), turnPixmaps_.begin() + needed, [](const QPixmap& m) { return m.isNull(); })) {
    for (const QRect& margin : QRegion(area_->rect()).subtracted(QRegion(spreadRect())))
      p.fillRect(margin, backdrop);
  } else {
    p.fillRect(area_->rect(), backdrop);
  }
  if (!pendingTurn_) return;
  p.save();
  // paintPageTurn() takes the top-left corner of the spread as its origin.
  p.translate(spreadRect().topLeft());
  paintPageTurn(p, *pendingTurn_, turnValue_, geometry_.pageSize, geometry_.twoPage, turnPixmaps_, &turnBuffers_);
  p.restore();
}

// The whole area at turn position x as an image in device pixels: an area of 800 × 600 at a ratio
// of 2 gives 1600 × 1200. With no turn pending it holds just the backdrop.
QImage BookPageView::renderTurnFrame(double x) {
  const qreal dpr = devicePixelRatioF();
  QImage image(area_->size() * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  QPainter p(&image);
  paintTurnFrame(p, x);
  // The painter must let go of the image before it is returned.
  p.end();
  return image;
}

// Borrows turnValue_ for one painting and puts it back. setTurnValue() would not do here, because
// it also asks for a repaint on screen.
void BookPageView::paintTurnFrame(QPainter& painter, double x) {
  const double old = turnValue_;
  turnValue_ = x;
  paintArea(painter);
  turnValue_ = old;
}

// Turns the stepped scale back into its index in kTextScaleSteps. The exact comparison works when
// steppedFontScale() returns one of the table's own values; for any other value the index stays 1.
void BookPageView::stepFontScale(int delta) {
  const double step = steppedFontScale(readerTextScale(controller_), delta);
  int index = 1;
  for (int i = 0; i < kTextScaleStepCount; ++i)
    if (kTextScaleSteps[i] == step) index = i;
  setTextScaleStep(controller_, index);
}

// ---- Turning ----------------------------------------------------------------

std::shared_ptr<const ChapterPages> BookPageView::neighbour(ChapterStep step) {
  // Laid out with the same geometry and styles as the current chapter, so the pages on both sides
  // of a turn fit together. Null means there is no neighbour in that direction.
  auto pages = neighbourChapterPages(controller_, cache_, step, geometry_, styles_);
  return pages ? std::make_shared<const ChapterPages>(std::move(*pages)) : nullptr;
}

// The pictures are rendered before placePages() shows the layer, so its first frame already has
// its pages.
void BookPageView::beginTurn(PageTurn turn) {
  pendingTurn_ = std::move(turn);
  turnValue_ = 0;
  renderTurnPages();
  placePages();
}

// A direction already planned may hold no turn; that answer is reused too and not worked out
// again.
std::optional<PageTurn> BookPageView::planTurn(bool forward) {
  // The plan made ahead holds while the view has not been built again.
  if (turnPlanned_[forward]) return preparedTurns_[forward];
  return planPageTurn(forward, current_, pageIndex_, geometry_.twoPage,
                      [this](ChapterStep step) { return neighbour(step); });
}

// Renders one page of a turn, stores it in preparedPages_ and returns it. Callers look in
// preparedPage() first, as nothing here checks for an entry that already exists.
QPixmap BookPageView::renderTurnPage(const PageTurn& turn, const TurnPageSlot& slot) {
  const qreal dpr = devicePixelRatioF();
  // The slot has a bare pointer, while pageInput() wants the shared one, so the owner is found
  // among the turn's two chapters. An index outside the chapter, such as a right half after the
  // last page, gives a blank page.
  const auto& chapter = slot.chapter == turn.from.get() ? turn.from : turn.to;
  QImage image;
  if (chapter && slot.index >= 0 && slot.index < static_cast<int>(chapter->pages.size())) {
    const BookPagePanel panel(pageInput(chapter, slot.index, slot.leftPage, false));
    image = panel.renderPage(dpr);
  } else {
    std::unique_ptr<BlankBookPage> blank(
        makeBlankBookPagePanel(geometry_.pageSize, geometry_.twoPage, slot.leftPage, currentTheme().brightness));
    image = blank->renderPage(dpr);
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  // Filed under book and chapter numbers, not under the chapter's address: each rebuild makes a
  // new ChapterPages object, and an address would no longer match. A slot without a chapter is
  // filed as 0, 0.
  preparedPages_.push_back({slot.chapter ? slot.chapter->book : 0, slot.chapter ? slot.chapter->chapter : 0,
                            slot.index, slot.leftPage, pixmap});
  return pixmap;
}

bool BookPageView::preparedPageIs(const PreparedPage& page, const TurnPageSlot& slot) {
  return page.book == (slot.chapter ? slot.chapter->book : 0) &&
         page.chapter == (slot.chapter ? slot.chapter->chapter : 0) && page.index == slot.index &&
         page.leftPage == slot.leftPage;
}

// A null pixmap means the page has not been rendered yet. The returned copy shares its pixels with
// the stored one.
QPixmap BookPageView::preparedPage(const TurnPageSlot& slot) const {
  for (const PreparedPage& page : preparedPages_)
    if (preparedPageIs(page, slot)) return page.pixmap;
  return {};
}

void BookPageView::keepPreparedPages(const std::vector<TurnPageSlot>& wanted) {
  std::erase_if(preparedPages_, [&](const PreparedPage& page) {
    return std::none_of(wanted.begin(), wanted.end(),
                        [&](const TurnPageSlot& slot) { return preparedPageIs(page, slot); });
  });
}

void BookPageView::renderTurnPages() {
  turnPixmaps_.clear();
  if (!pendingTurn_) return;
  // turnPixmaps_ takes over the order of the slots, and paintPageTurn() relies on it. The leaf is
  // entry 1 with one page, and entries 2 and 3 with two.
  const std::vector<TurnPageSlot> shown = turnPageSlots(*pendingTurn_, geometry_.twoPage);
  for (const TurnPageSlot& slot : shown) {
    QPixmap pixmap = preparedPage(slot);
    turnPixmaps_.push_back(pixmap.isNull() ? renderTurnPage(*pendingTurn_, slot) : std::move(pixmap));
  }
  // The leaf's pages column by column, here rather than in the first frames.
  for (const size_t leaf : geometry_.twoPage ? std::vector<size_t>{2, 3} : std::vector<size_t>{1})
    if (leaf < turnPixmaps_.size()) addPageTurnColumns(turnBuffers_, turnPixmaps_[leaf]);
  // The pages of this turn stay for the next ones (the spread it lands on, and
  // the turn back); others give way once there are more than two turns' worth.
  if (preparedPages_.size() > 8) keepPreparedPages(shown);
}

// Starting the timer again replaces a wait already running, so a series of resizes keeps putting
// the work off. A delay of 0 runs the step after the waiting window events.
void BookPageView::schedulePrepare(int delayMillis) {
  if (isVisible() && laidOut_ && !pendingTurn_ && !prepareFailed_) prepareTimer_->start(delayMillis);
}

// Does one piece of work ahead of the next turn, one plan, one page or one leaf's columns, then
// reschedules itself and returns. It finds its place again by looking at what already exists. The
// conditions are repeated because a turn may have begun or the view been hidden since the timer
// was started.
void BookPageView::prepareStep() {
  if (!isVisible() || !laidOut_ || !current_ || pendingTurn_ || prepareFailed_) return;
  try {
    // First the plans, forward first; then their pages, a page a step.
    for (const bool forward : {true, false}) {
      if (turnPlanned_[forward]) continue;
      // The planned flag is still down here, so planTurn() really plans. It goes up only
      // afterwards, so an exception does not leave an empty plan marked as done.
      preparedTurns_[forward] = planTurn(forward);
      turnPlanned_[forward] = true;
      schedulePrepare();
      return;
    }
    std::vector<TurnPageSlot> wanted;
    std::vector<QPixmap> leaves;
    for (const bool forward : {true, false}) {
      if (!preparedTurns_[forward]) continue;
      const std::vector<TurnPageSlot> shown = turnPageSlots(*preparedTurns_[forward], geometry_.twoPage);
      for (size_t k = 0; k < shown.size(); ++k) {
        wanted.push_back(shown[k]);
        QPixmap page = preparedPage(shown[k]);
        if (page.isNull()) {
          // The result is not needed here: renderTurnPage() has stored it, and the next step finds
          // it there.
          renderTurnPage(*preparedTurns_[forward], shown[k]);
          schedulePrepare();
          return;
        }
        // The leaves: the turning page, or the leaf before and after the middle.
        if (k >= (geometry_.twoPage ? 2u : 1u)) leaves.push_back(std::move(page));
      }
    }
    // Reached once the pages of both directions exist. What neither turn needs is dropped, which
    // bounds the store.
    keepPreparedPages(wanted);
    // Then the leaves' columns, a leaf a step.
    for (const QPixmap& leaf : leaves) {
      if (pageTurnColumns(turnBuffers_, leaf)) continue;
      addPageTurnColumns(turnBuffers_, leaf);
      schedulePrepare();
      return;
    }
    // The last step, with all leaves ready: columns of pages from earlier turns are released.
    // Nothing is scheduled after it until the next rebuild.
    keepPageTurnColumns(turnBuffers_, leaves);
  } catch (...) {
    // Left to the turn itself, which reports what went wrong.
    prepareFailed_ = true;
    // With the flags down, planTurn() works the turn out afresh when the reader asks for it, and
    // the exception then comes up there.
    for (int f = 0; f < 2; ++f) turnPlanned_[f] = false;
  }
}

// Moves the turn to x and repaints the places the leaf leaves as well as those it reaches, hence
// the union of both rectangles. Without the old one, traces of the previous frame would stay.
void BookPageView::setTurnValue(double x) {
  const double old = turnValue_;
  turnValue_ = x;
  if (!pendingTurn_) return;
  // Only what moves is painted again: the rest of the spread keeps the turn's
  // first frame.
  const QRectF changed =
      pageTurnChangingRect(*pendingTurn_, old, geometry_.pageSize, geometry_.twoPage)
          .united(pageTurnChangingRect(*pendingTurn_, x, geometry_.pageSize, geometry_.twoPage));
  // From spread to layer coordinates. toAlignedRect() rounds outwards, so pixels only partly
  // covered at the edges are repainted too.
  turnLayer_->update(changed.translated(spreadRect().topLeft()).toAlignedRect() & turnLayer_->rect());
}

// Runs the turn from where it stands to 1, which completes it, or to 0, which takes it back.
// Buttons, keys and the wheel use the curve that eases at both ends; a released drag uses the one
// that starts fast and slows down.
void BookPageView::animateTurn(double target, int millis, bool easeInOut) {
  // Stored because the finished signal carries no value; turnAnimationDone() decides by it.
  animationTarget_ = target;
  // A drag already at its goal has no time left: at 1 the rest is (1 - 1) * 650 = 0 ms, and the
  // turn ends without an animation.
  if (millis <= 0) {
    turnValue_ = target;
    turnAnimationDone();
    return;
  }
  if (!animation_) {
    animation_ = new QVariantAnimation(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      setTurnValue(value.toDouble());
    });
    connect(animation_, &QVariantAnimation::finished, this, guarded([this] { turnAnimationDone(); }));
  }
  QEasingCurve curve(QEasingCurve::BezierSpline);
  if (easeInOut)
    curve.addCubicBezierSegment(QPointF(0.645, 0.045), QPointF(0.355, 1.0), QPointF(1, 1));
  else
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1, 1));
  // start() does nothing on a running animation. Stopping before the end does not emit finished,
  // so the replaced run does not complete the turn.
  animation_->stop();
  animation_->setEasingCurve(curve);
  // Starting at the present value lets the leaf go on from where the drag released it.
  animation_->setStartValue(turnValue_);
  animation_->setEndValue(target);
  animation_->setDuration(millis);
  animation_->start();
}

void BookPageView::turnAnimationDone() {
  if (animationTarget_ >= 1)
    finishPageTurn();
  else
    clearTurn();
}

// Takes the turn back: page index and chapter were not changed by it, so dropping it and
// rebuilding shows the old spread again.
void BookPageView::clearTurn() {
  pendingTurn_.reset();
  turnPixmaps_.clear();
  turnValue_ = 0;
  rebuild();
}

// Requests during a turn are dropped, not queued. Without a plan, at either end of the book list,
// nothing happens.
void BookPageView::turnPage(bool forward) {
  if (pendingTurn_ || turnAnimating() || !laidOut_) return;
  auto turn = planTurn(forward);
  if (!turn) return;
  beginTurn(std::move(*turn));
  animateTurn(1, kTurnMillis, true);
}

// Makes the turned-to page the current one, changing chapter first if needed. A failed chapter
// change is held until the view is back in order, and is reported last.
void BookPageView::finishPageTurn() {
  if (!pendingTurn_) return;
  // A copy, since pendingTurn_ is reset below while the turn's chapters and indexes are still in
  // use.
  const PageTurn turn = *pendingTurn_;
  const ReaderState& s = controller_.state<ReaderState>();
  std::exception_ptr error;
  // Compared with the reader state as it is now, not with turn.from; a turn inside the chapter
  // skips the change.
  if (turn.to->book != s.book || turn.to->chapter != s.chapter) {
    // Set first so that the chapter change does not reset the page index.
    shownChapter_ = std::pair{turn.to->book, turn.to->chapter};
    try {
      // pendingTurn_ is still set here, so a rebuild caused by the change keeps the turn layer up
      // instead of briefly showing the old page index in the new chapter.
      changeChapter(controller_, turn.to->book, turn.to->chapter);
    } catch (...) {
      error = std::current_exception();
    }
  }
  if (error) {
    // The view stays usable where it was; should the reader have moved after
    // all, the next build follows it.
    shownChapter_ = std::pair{turn.from->book, turn.from->chapter};
    pageIndex_ = turn.fromIndex;
  } else {
    // The rebuild below keeps this index, because shownChapter_ already matches. Turning back into
    // a chapter thus opens the page the turn showed and not the one with the flash verse.
    pageIndex_ = turn.toIndex;
    undoStrokes_.clear();  // undo does not reach across a turn
  }
  // Has to be cleared before rebuild(), which would otherwise skip holding the index and place the
  // turn layer again.
  pendingTurn_.reset();
  turnPixmaps_.clear();
  turnValue_ = 0;
  rebuild();
  if (error) appMessenger().show(localize("책장을 넘기지 못했습니다: {0}", {errorText(error)}));
}

void BookPageView::dragStart() { dragDistance_ = 0; }

// Adds dx to the distance dragged and plans the turn once it reaches kDragStart. Steps of -2 and
// -3 px make -5 and do nothing; another -2 makes -7 and begins a forward turn.
void BookPageView::dragUpdate(double dx) {
  // With the hand tool a stylus draws, and its moves arrive here as well; the stroke keeps them
  // from turning the page.
  if (strokePoints_ || turnAnimating()) return;
  dragDistance_ += dx;
  if (!pendingTurn_) {
    if (std::abs(dragDistance_) < kDragStart) return;
    auto turn = planTurn(dragDistance_ < 0);
    // At an end of the book list the distance keeps adding up, so dragging back the other way can
    // still begin a turn.
    if (!turn) return;
    beginTurn(std::move(*turn));
  }
  // At least 1, so the division below cannot be by zero.
  const double width = std::max(1, geometry_.pageSize.width());
  const double moved = pendingTurn_->forward ? -dragDistance_ : dragDistance_;
  // 150 px to the left on a page 500 wide give 0.3. Dragging back beyond the start stays at 0: the
  // direction planned first holds until the release.
  setTurnValue(std::clamp(moved / width, 0.0, 1.0));
}

// Completes the turn if it is past kDragComplete or flung in its own direction, and otherwise
// takes it back. The time fits the way left: from 0.4 it is 0.6 * 650 = 390 ms forward, from a
// slow 0.2 it is 130 ms back.
void BookPageView::dragEnd(double velocity) {
  if (!pendingTurn_ || turnAnimating()) return;
  const bool fling = pendingTurn_->forward ? velocity < -kFlingSpeed : velocity > kFlingSpeed;
  if (turnValue_ > kDragComplete || fling) {
    animateTurn(1, static_cast<int>(std::lround((1 - turnValue_) * kTurnMillis)), false);
  } else {
    animateTurn(0, static_cast<int>(std::lround(turnValue_ * kTurnMillis)), false);
  }
}

bool BookPageView::keyTurn(QKeyEvent* event) {
  bool forward;
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space: forward = true; break;
    case Qt::Key_Left:
    case Qt::Key_PageUp: forward = false; break;
    default: return false;
  }
  event->accept();
  // A held key is consumed but turns once only, while true is still returned so that no one else
  // acts on the repeats.
  if (!event->isAutoRepeat()) runGuarded([&] { turnPage(forward); });
  return true;
}

void BookPageView::wheelTurn(QWheelEvent* event) {
  event->accept();
  // Downward is positive, in pixels; a wheel notch counts as 50.
  const double dy = !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() * 50.0 / 120.0;
  // One notch down has an angle delta of -120 and gives 50, a forward turn. A pixel delta of 3
  // gives -3 and is ignored as too small.
  if (std::abs(dy) > 4) runGuarded([&] { turnPage(dy > 0); });
}

void BookPageView::keyPressEvent(QKeyEvent* event) {
  // The area passes on the keys it does not use, which is how Escape and the platform's back key
  // arrive here.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    event->accept();
    closePage(this);
    return;
  }
  if (keyTurn(event)) return;
  QWidget::keyPressEvent(event);
}

// ---- Pointers ---------------------------------------------------------------

bool BookPageView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: break;
    default: return QWidget::eventFilter(watched, event);
  }
  auto* sheet = qobject_cast<BookPageSheet*>(watched);
  if (!sheet) return QWidget::eventFilter(watched, event);
  // A handled press does not reach the sheet itself, so the focus for the turning keys has to be
  // set here.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TabletPress) area_->setFocus();
  bool handled = false;
  runGuarded([&] { handled = pointerEvent(sheet->property(kPageProperty).toInt(), event); });
  return handled;
}

// The common path for mouse and tablet events: it converts positions, tracks the gesture, and
// calls the page tools and the hand tool's tap or drag. `page` is the pressed sheet's index or -1.
// It returns true when the event is used up.
bool BookPageView::pointerEvent(int page, QEvent* event) {
  auto* pointer = static_cast<QPointerEvent*>(event);
  QPointF local, global;
  bool press = false, release = false;
  if (auto* tablet = dynamic_cast<QTabletEvent*>(event)) {
    local = tablet->position();
    global = tablet->globalPosition();
    press = event->type() == QEvent::TabletPress;
    release = event->type() == QEvent::TabletRelease;
  } else if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
    if (event->type() != QEvent::MouseMove && mouse->button() != Qt::LeftButton) return false;
    // Moves without the left button held are mere hovering.
    if (event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) return false;
    local = mouse->position();
    global = mouse->globalPosition();
    press = event->type() == QEvent::MouseButtonPress;
    release = event->type() == QEvent::MouseButtonRelease;
  } else {
    return false;
  }
  // Qt turns a tablet event nobody accepts into a mouse event as well; accepting it keeps a stroke
  // from being handled twice.
  event->accept();
  const PointerKind kind = pointerKindOf(pointer);
  // Positions relative to the page inside the sheet.
  QPointF position = local;
  if (page >= 0) {
    if (auto* sheet = restingSheet(page)) position -= QPointF(sheet->pageRect().topLeft());
  }
  // False beside the pages, on a blank page and during a turn. The tools then get nothing, while a
  // drag with the hand tool goes on.
  const bool resting = page >= 0 && !pendingTurn_ && currentPageAt(page);
  const qint64 time = static_cast<qint64>(pointer->timestamp());
  if (press) {
    gesture_ = std::make_unique<Gesture>();
    gesture_->page = page;
    gesture_->kind = kind;
    gesture_->pressGlobal = gesture_->lastGlobal = global;
    gesture_->sample(time, global.x());
    if (resting) pointerPress(page, position, kind);
    if (tool_ == BookTool::hand) dragStart();
    return true;
  }
  // A move or release without a press recorded here is swallowed.
  if (!gesture_) return true;
  Gesture& g = *gesture_;
  if (!release) {
    if (resting) pointerMove(page, position, kind);
    // A finger wavers more than a mouse or pen, so it may travel 18 px instead of 3 and still tap.
    // The distance is |dx| + |dy|: a mouse moved by (2, 2) has gone 4 and is no longer tapping,
    // even if it returns.
    const double slop = g.kind == PointerKind::touch ? 18 : 3;
    if ((global - g.pressGlobal).manhattanLength() > slop) g.tap = false;
    if (tool_ == BookTool::hand && !g.tap) {
      g.dragging = true;
      dragUpdate(global.x() - g.lastGlobal.x());
    }
    g.lastGlobal = global;
    g.sample(time, global.x());
    return true;
  }
  g.sample(time, global.x());
  // Taken out before the handlers run, so gesture_ is already empty when they open a sheet or
  // begin a turn.
  const std::unique_ptr<Gesture> done = std::move(gesture_);
  if (resting) pointerRelease(page, position, kind);
  if (tool_ == BookTool::hand) {
    if (done->tap && resting)
      handTap(page, position);
    else if (done->dragging)
      dragEnd(done->velocity());
  }
  return true;
}

// From page to text-area coordinates, which the verse lookup and the ink functions use. If the
// text begins at (40, 60), the page point (100, 100) becomes (60, 40).
QPointF BookPageView::textPoint(QPointF pagePosition) const { return pagePosition - geometry_.textRect.topLeft(); }

void BookPageView::pointerPress(int page, QPointF position, PointerKind kind) {
  if (pendingTurn_) return;
  const bool stylus = kind == PointerKind::stylus || kind == PointerKind::invertedStylus;
  const QPointF p = textPoint(position);
  // A stylus draws with the hand tool too, without switching to the pen; with the highlighter or
  // underline it sweeps like any other pointer.
  if (tool_ == BookTool::pen || tool_ == BookTool::eraser || (stylus && tool_ == BookTool::hand)) {
    strokePoints_ = std::vector<QPointF>{p};
    strokePage_ = page;
    erasing_ = kind == PointerKind::invertedStylus || tool_ == BookTool::eraser;
    updateLivePage();
    // Erasing begins at the press, so a single tap is enough to remove a stroke.
    if (erasing_) eraseAt(p, page);
    return;
  }
  if (tool_ == BookTool::highlight || tool_ == BookTool::underline) {
    selection_.clear();
    if (const BookPage* bp = currentPageAt(page))
      if (const PagePiece* piece = verseBoxAt(*bp, p)) selection_.push_back(piece->verse);
    updateLivePage();
  }
}

void BookPageView::pointerMove(int page, QPointF position, PointerKind) {
  const QPointF p = textPoint(position);
  if (strokePoints_ && strokePage_ == page) {
    // The eraser acts at each move. The pen keeps a point only if it lies more than kMinPointGap
    // from the last one kept: (1, 0.5) away is about 1.12 and is dropped, (1, 1) is about 1.41 and
    // stays.
    if (erasing_) {
      eraseAt(p, page);
    } else if (const QPointF d = p - strokePoints_->back(); std::hypot(d.x(), d.y()) > kMinPointGap) {
      strokePoints_->push_back(p);
      updateLivePage();
    }
    return;
  }
  if (tool_ == BookTool::highlight || tool_ == BookTool::underline) {
    const BookPage* bp = currentPageAt(page);
    if (!bp) return;
    const PagePiece* piece = verseBoxAt(*bp, p);
    // Each verse enters once, in the order passed over; going back over it neither adds it again
    // nor takes it out.
    if (piece && std::find(selection_.begin(), selection_.end(), piece->verse) == selection_.end()) {
      selection_.push_back(piece->verse);
      updateLivePage();
    }
  }
}

void BookPageView::pointerRelease(int page, QPointF position, PointerKind) {
  const QPointF p = textPoint(position);
  if (strokePoints_) {
    const std::vector<QPointF> points = std::move(*strokePoints_);
    const bool erased = erasing_;
    // The live state is cleared and the sheets told before the stroke is stored, so the finished
    // stroke is not drawn beside its live copy.
    strokePoints_.reset();
    strokePage_ = -1;
    erasing_ = false;
    updateLivePage();
    // An eraser movement has nothing left to store: its strokes were removed along the way.
    if (!erased) commitInkStroke(points, page);
    return;
  }
  const BookPage* bp = currentPageAt(page);
  if (!bp) return;
  ReaderState& s = controller_.state<ReaderState>();
  switch (tool_) {
    case BookTool::highlight:
    case BookTool::underline: {
      const std::vector<int> verses = std::move(selection_);
      selection_.clear();
      updateLivePage();
      if (verses.empty()) return;
      // Worked out once, before anything is saved, from the first verse's mark and the number of
      // verses. The loop then applies that same change to each verse's own mark, so a sweep over
      // mixed verses ends up uniform.
      const VerseMarkChange change =
          sweepChange(tool_, verses.size(), highlighter_, verseMarkOrEmpty(controller_, verses.front()));
      for (const int verse : verses)
        saveVerseMark(controller_, copyVerseMarkWith(verseMarkOrEmpty(controller_, verse), change));
      return;
    }
    case BookTool::bookmark:
      if (const PagePiece* piece = verseBoxAt(*bp, p)) {
        const VerseMark mark = verseMarkOrEmpty(controller_, piece->verse);
        VerseMarkChange change;
        change.bookmark = !mark.bookmark;
        saveVerseMark(controller_, copyVerseMarkWith(mark, change));
      }
      return;
    case BookTool::sticky:
      // No existing sticky is passed, just the place for a new one; taps on an existing sticky
      // come through onStickyTap.
      if (const PagePiece* piece = verseBoxAt(*bp, p))
        openStickyEditor(this, controller_, std::nullopt, s.book, s.chapter, piece->verse);
      return;
    // The hand tool's work follows in handTap() or dragEnd(), called after this.
    default: return;
  }
}

void BookPageView::handTap(int page, QPointF position) {
  // In two-page mode the left sheet shows pageIndex_ and the right one the index after it.
  const bool left = geometry_.twoPage && page == pageIndex_;
  switch (handTapAt(position.x(), geometry_.pageSize.width(), geometry_.twoPage, left)) {
    case HandTap::backward: turnPage(false); return;
    case HandTap::forward: turnPage(true); return;
    case HandTap::verse: break;
  }
  const BookPage* bp = currentPageAt(page);
  const PagePiece* piece = bp ? verseBoxAt(*bp, textPoint(position)) : nullptr;
  if (!piece) return;
  // A piece of the page knows just its verse number, while the action sheet needs the whole row.
  // If no row has that number, the tap does nothing.
  for (const VerseRow& row : controller_.state<ReaderState>().rows) {
    if (row.verse == piece->verse) {
      showVerseActionSheet(this, controller_, row);
      return;
    }
  }
}

// Stores a finished pen stroke and remembers it for undo. inkStrokeFor() may return none, and then
// neither list changes.
void BookPageView::commitInkStroke(const std::vector<QPointF>& points, int page) {
  const BookPage* bp = currentPageAt(page);
  if (!bp) return;
  const ReaderState& s = controller_.state<ReaderState>();
  auto stroke = inkStrokeFor(*bp, points, s.book, s.chapter, kPenColours[penColourIndex_], styles_.fs());
  if (!stroke) return;
  undoStrokes_.push_back(*stroke);
  addInkStroke(controller_, *stroke);
  // Enables the undo button, usually by updating the row in place.
  rebuildToolbar();
}

// Removes at most one stroke per call; a movement over several strokes takes them one after
// another as its points arrive.
void BookPageView::eraseAt(QPointF p, int page) {
  const BookPage* bp = currentPageAt(page);
  if (!bp) return;
  const auto& ink = controller_.state<ReaderState>().inkStrokes;
  if (const auto i = strokeToErase(ink, *bp, p, styles_.fs())) {
    const InkStroke stroke = ink[*i];  // the reload replaces the list
    removeInkStroke(controller_, stroke);
  }
}

// Removes the newest stroke drawn since the last completed turn; the toolbar update disables the
// button once none is left.
void BookPageView::undoLastStroke() {
  if (undoStrokes_.empty()) return;
  const InkStroke stroke = undoStrokes_.back();
  undoStrokes_.pop_back();
  removeInkStroke(controller_, stroke);
  rebuildToolbar();
}

}  // namespace tarvene

// The book-page view on the bundled King James Version, driven by synthesised
// key, wheel, mouse and tablet events: the counter, turning inside a chapter
// and across chapters and books, drags and flings, the pen, eraser,
// highlighter, underline and bookmark tools, undo, and a failing chapter change.
#include "reader/bookpage/book_page_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>
#include <cstdlib>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/ui/book_page_sheet.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/color_swatch_button.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "kjv_fixture.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/bookpage/book_page_tools.h"
#include "reader/data/navigation.h"
#include "reader/ui/display_settings.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene::test {
namespace {

// ---- Rules without a window ---------------------------------------------------

TEST(BookPageRules, CounterTooltipsAndClamping) {
  // The counter's wording depends on the interface language, so the test sets it and restores
  // Korean at the end.
  setUiLang(UiLang::ko);
  // The index counts from 0 and the label from 1: index 2 on a spread shows pages 3 and 4. At
  // index 4 of 5 the right page does not exist, so one number is shown.
  EXPECT_EQ(pageCounterText(2, 10, true), QStringLiteral("3–4 / 10쪽"));
  EXPECT_EQ(pageCounterText(4, 5, true), QStringLiteral("5 / 5쪽"));
  EXPECT_EQ(pageCounterText(2, 10, false), QStringLiteral("3 / 10쪽"));
  // A turn moves by two pages on a spread and by one otherwise, and the target has to lie below
  // the count. From 4 of 5 a spread would reach 6, which is outside; from 2 it reaches 4, which
  // exists.
  EXPECT_FALSE(nextPageInChapter(4, 5, true));
  EXPECT_TRUE(nextPageInChapter(2, 5, true));
  EXPECT_FALSE(nextPageInChapter(4, 5, false));
  EXPECT_TRUE(nextPageInChapter(3, 5, false));
  struct Case {
    int index, count;
    bool two;
    int expected;
  };
  // The index is first held between 0 and count - 1 and then lowered to an even one on a spread: 9
  // of 4 becomes 3 and then 2. A count of 0 gives 0.
  for (const Case& c : {Case{2, 10, true, 2}, Case{3, 10, true, 2}, Case{12, 5, false, 4}, Case{12, 5, true, 4},
                        Case{9, 4, true, 2}, Case{-1, 3, false, 0}, Case{5, 0, true, 0}})
    EXPECT_EQ(clampedPageIndex(c.index, c.count, c.two), c.expected) << c.index << " of " << c.count;
  setUiLang(UiLang::en);
  EXPECT_EQ(pageCounterText(2, 10, true), QStringLiteral("3–4 / 10"));
  setUiLang(UiLang::ko);
}

TEST(BookPageRules, TextSizeSteps) {
  struct Case {
    double current;
    int delta;
    double expected;
  };
  // Steps stop at 0.85 and 1.75. A size near a step counts as that step, so 1.305 is taken as 1.3
  // and goes down to 1.15. The unlisted 1.2 steps as 1.0 would, up to 1.15 and down to 0.85.
  for (const Case& c : {Case{1.0, +1, 1.15}, Case{1.75, +1, 1.75}, Case{0.85, -1, 0.85}, Case{1.2, -1, 0.85},
                        Case{1.2, +1, 1.15}, Case{1.305, -1, 1.15}, Case{1.5, -1, 1.3}})
    EXPECT_DOUBLE_EQ(steppedFontScale(c.current, c.delta), c.expected) << c.current << " " << c.delta;
}

TEST(BookPageRules, DistanceToSegmentAndHandTaps) {
  // Inside the segment's span the distance is the perpendicular one, here the y of 3.
  EXPECT_DOUBLE_EQ(distanceToSegment({5, 3}, {0, 0}, {10, 0}), 3);
  EXPECT_DOUBLE_EQ(distanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5);  // beyond an end: to the end
  EXPECT_DOUBLE_EQ(distanceToSegment({13, 4}, {0, 0}, {10, 0}), 5);
  // A segment of zero length has no direction to project on; the distance is then to the point
  // itself, 5 for (3, 4).
  EXPECT_DOUBLE_EQ(distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);  // a point
  // The last two arguments say whether two pages are shown and whether the tap fell on the left
  // one. On a single page both margins turn and the middle goes to the verse.
  EXPECT_EQ(handTapAt(10, 500, false, false), HandTap::backward);
  EXPECT_EQ(handTapAt(450, 500, false, false), HandTap::forward);
  EXPECT_EQ(handTapAt(250, 500, false, false), HandTap::verse);
  // Two pages: the margins at the spine do not turn.
  EXPECT_EQ(handTapAt(450, 500, true, true), HandTap::verse);
  EXPECT_EQ(handTapAt(10, 500, true, false), HandTap::verse);
  EXPECT_EQ(handTapAt(10, 500, true, true), HandTap::backward);
  // On a spread the outer margins stay active: the left page's turns back and the right page's
  // turns forward.
  EXPECT_EQ(handTapAt(490, 500, true, false), HandTap::forward);
}

TEST(BookPageRules, SweepDecisions) {
  VerseMark plain;
  VerseMark yellow;
  // Carries both a colour and an underline, so that one mark serves the toggling cases of both
  // tools.
  yellow.highlight = HighlightColor::yellow;
  yellow.underline = true;
  // Several verses always get the mark.
  EXPECT_EQ(sweepChange(BookTool::highlight, 3, HighlightColor::yellow, yellow).highlight, HighlightColor::yellow);
  EXPECT_EQ(sweepChange(BookTool::underline, 2, HighlightColor::yellow, yellow).underline, true);
  // One verse toggles.
  EXPECT_TRUE(sweepChange(BookTool::highlight, 1, HighlightColor::yellow, yellow).clearHighlight);
  // A different colour on one verse recolours it; the mark is cleared just when the colours are
  // equal.
  EXPECT_EQ(sweepChange(BookTool::highlight, 1, HighlightColor::pink, yellow).highlight, HighlightColor::pink);
  EXPECT_EQ(sweepChange(BookTool::highlight, 1, HighlightColor::yellow, plain).highlight, HighlightColor::yellow);
  EXPECT_EQ(sweepChange(BookTool::underline, 1, HighlightColor::yellow, yellow).underline, false);
  EXPECT_EQ(sweepChange(BookTool::underline, 1, HighlightColor::yellow, plain).underline, true);
}

// ---- The view ---------------------------------------------------------------

const QSize kTwoPages(1200, 800);
// Narrow enough for a single page, while the size above gives a spread. Tests pick between the two
// to choose the layout.
const QSize kOnePage(700, 800);

// Handling one event can post another, such as a layout request after a resize, so the queue is
// worked through three times before a test looks at the result.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Synthesised pointer events with their own clock (ms), sent to one widget as
// the toolkit does while a button is held.
struct Pointer {
  // A turn or a tool change can destroy the sheet being pressed, so the target is held weakly and
  // checked before each event.
  QPointer<QWidget> target;
  // A drag is judged by its speed as well as its distance, so the tests keep their own time, which
  // makes flings independent of how fast the machine runs.
  qint64 time = 10000;
  const QPointingDevice* device = QPointingDevice::primaryPointingDevice();

  void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // A failed assertion here leaves only this function; the test that called it goes on with its
    // next line.
    ASSERT_TRUE(target);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier, device);
    event.setTimestamp(static_cast<quint64>(time));
    QApplication::sendEvent(target, &event);
  }
  // Does not advance the clock: the press happens at the current time, and the moves and the
  // release count on from it.
  void press(QPointF at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void move(QPointF at, int ms = 16) {
    time += ms;
    // A move names no button of its own and reports the held one in the button set, as Qt does.
    send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
  }
  void release(QPointF at, int ms = 16) {
    time += ms;
    // The released button is named but is already gone from the button set.
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  void click(QPointF at) {
    press(at);
    // The release comes 60 ms later at the same point, so no distance is covered and it counts as
    // a tap.
    release(at, 60);
  }
};

// Two devices are needed because the pointer type belongs to the device and not to the event. They
// are static because events keep a pointer to their device.
const QPointingDevice* stylusDevice(bool eraser) {
  static const QPointingDevice tip(QStringLiteral("test stylus"), 7001, QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Pen,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  static const QPointingDevice end(QStringLiteral("test stylus eraser"), 7002, QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Eraser,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  return eraser ? &end : &tip;
}

void tablet(QWidget* target, QEvent::Type type, QPointF at, bool eraser) {
  // On release the pressure is 0 and no button is held; press and move report a pressure of 0.6
  // with the left button down.
  const bool up = type == QEvent::TabletRelease;
  QTabletEvent event(type, stylusDevice(eraser), at, target->mapToGlobal(at), up ? 0.0 : 0.6, 0, 0, 0, 0, 0,
                     Qt::NoModifier, Qt::LeftButton, up ? Qt::NoButton : Qt::LeftButton);
  QApplication::sendEvent(target, &event);
}

// Goes straight to the given widget, so the key arrives even if the window has no keyboard focus.
// The repeat flag imitates a held key.
void key(QWidget* target, int k, bool repeat = false) {
  QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
  QApplication::sendEvent(target, &event);
}

// The bundled Bible and its controller are shared by the tests, so SetUp puts back what a test can
// change: the language, the user database, the text size, the history and the chapter.
class BookPageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kjv = BundledKjv::get();
    // Skipping in SetUp also skips the test body, so tests can use the controller without a null
    // check.
    if (!kjv) GTEST_SKIP() << "the bundled module library was not built";
    setUiLang(UiLang::ko);
    // A new database in memory for each test, so strokes, marks and tombstones of one test cannot
    // reach another.
    c().userDatabase = UserDatabase::init(db::Database::openMemory());
    c().settings().setDouble(QStringLiteral("fontScale"), 1.0);
    c().settings().setStringList(QStringLiteral("history"), {});
    // Comes last, so that the chapter change already runs with the new database and settings.
    goToChapter(c(), 1, 1);
  }
  void TearDown() override {
    // The view is destroyed here, before the next SetUp replaces the user database of the
    // controller it works on.
    view.reset();
    setUiLang(UiLang::ko);
  }

  AppController& c() { return *kjv->controller; }
  ReaderState& state() { return kjv->state(); }

  // Can be called again within a test. The new view is built before the old one is destroyed, so
  // for a moment both work on the same controller.
  BookPageView& open(QSize size = kTwoPages) {
    view = std::make_unique<BookPageView>(c());
    view->resize(size);
    view->show();
    // The page geometry is read right after this call, so the layout events that follow showing
    // have to be handled first.
    settle();
    return *view;
  }

  // Runs the pending turn's animation to its end.
  void finishAnimation() {
    QVariantAnimation* animation = view->turnAnimation();
    ASSERT_NE(animation, nullptr);
    // Jumping to the end completes the turn without waiting in real time. A paused animation is
    // left alone, so a test that paused it has to resume it first.
    if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
    settle();
  }
  // Turns with the key and waits for nothing: the animation is run to its end.
  bool turnWithKey(int k) {
    // The key is delivered at once, so the next line can already tell whether a turn began. False
    // means that none did, as at either end of the Bible.
    key(view->pageArea(), k);
    if (!view->pendingTurn()) return false;
    finishAnimation();
    return true;
  }

  QString counterText() { return view->toolbar()->findChild<QLabel*>(QStringLiteral("page-counter"))->text(); }
  QToolButton* button(const QString& name) { return view->toolbar()->findChild<QToolButton*>(name); }

  // The index is the page's number within the chapter, not left or right: on the spread at index 2
  // the pages that can be asked for are 2 and 3.
  BookPageSheet* sheet(int index) {
    BookPageSheet* s = view->restingSheet(index);
    EXPECT_NE(s, nullptr) << "page " << index << " is not shown";
    return s;
  }
  // A point of the page's text area in the sheet's coordinates.
  QPointF sheetPoint(int index, QPointF textPoint) {
    // Adds up three origins: the page inside the sheet, the text area inside the page, and the
    // point inside the text area. The rectangles of page pieces are in that last system.
    return QPointF(sheet(index)->pageRect().topLeft()) + view->lastGeometry().textRect.topLeft() + textPoint;
  }
  // The reference points into the current layout. A test that lays the chapter out again has to
  // copy the piece first.
  const PagePiece& startPiece(int index, int verse) {
    const BookPage* page = view->currentPageAt(index);
    const PagePiece* piece = page ? findVerseStartPiece(*page, verse) : nullptr;
    // An assertion cannot leave a function that returns a value, so a missing verse is raised as
    // an exception, which fails the test.
    if (!piece) throw std::runtime_error("verse not on the page");
    return *piece;
  }
  // Looks the sheet up afresh and starts a new clock, so each gesture is independent of the one
  // before.
  Pointer pointerOn(int index) { return Pointer{sheet(index)}; }

  BundledKjv* kjv = nullptr;
  std::unique_ptr<BookPageView> view;
};

TEST_F(BookPageViewTest, OpensOnThePageOfTheFocusedVerseAndCountsPages) {
  goToChapter(c(), 19, 119, 150);  // Psalm 119 spans many pages
  open(kOnePage);
  const auto pages = view->chapterPages();
  // The steps below need room to turn, to widen onto a spread and to lose pages.
  ASSERT_GT(pages->pages.size(), 4u);
  EXPECT_EQ(view->pageIndex(), pageOfVerse(*pages, 150));
  EXPECT_GT(view->pageIndex(), 0);
  EXPECT_EQ(counterText(), pageCounterText(view->pageIndex(), static_cast<int>(pages->pages.size()), false));
  EXPECT_EQ(button(QStringLiteral("page-previous"))->toolTip(), QStringLiteral("앞 쪽"));

  // Widening to two pages keeps the index, lowered to an even one.
  if (view->pageIndex() % 2 == 0) {
    // Widening lowers an odd index and leaves an even one alone, so the view is moved to an odd
    // index first.
    ASSERT_TRUE(turnWithKey(Qt::Key_Right));
  }
  const int odd = view->pageIndex();
  ASSERT_EQ(odd % 2, 1);
  view->resize(kTwoPages);
  settle();
  ASSERT_TRUE(view->lastGeometry().twoPage);
  // For example, page 7 belongs to the spread that begins at 6.
  EXPECT_EQ(view->pageIndex(), odd - 1);
  view->resize(kOnePage);
  settle();
  EXPECT_EQ(view->pageIndex(), odd - 1) << "already even";
  // On the last spread, a smaller text leaves fewer pages: the index is clamped.
  view->resize(kTwoPages);
  settle();
  // Turns until no further spread exists, since an index has to stand at the very end to be cut
  // off by a shorter layout.
  while (nextPageInChapter(view->pageIndex(), static_cast<int>(view->chapterPages()->pages.size()), true))
    ASSERT_TRUE(turnWithKey(Qt::Key_Right));
  const int lastBefore = view->pageIndex();
  ASSERT_EQ(lastBefore, lastSpreadIndex(*view->chapterPages(), true));
  view->stepFontScale(-1);
  const int count = static_cast<int>(view->chapterPages()->pages.size());
  // Makes sure that the old index no longer exists in the smaller layout; otherwise the clamping
  // below would not be put to the test.
  ASSERT_LT(count, lastBefore + 1);
  // The view must land on the last spread: the last page's index, lowered to an even one.
  EXPECT_EQ(view->pageIndex(), clampedPageIndex(count - 1, count, true));
  // Steps the stored size back from 0.85 to 1.0, so the rest of the test runs at the usual size.
  view->stepFontScale(+1);

  // Without a focused verse the view opens on the first page.
  goToChapter(c(), 1, 2);
  // The open view follows a chapter change made outside it, with no event processing in between.
  EXPECT_EQ(view->pageIndex(), 0);
  EXPECT_EQ(button(QStringLiteral("page-previous"))->toolTip(), QStringLiteral("앞 장"));
  EXPECT_EQ(counterText().left(4), QStringLiteral("1–2 "));
}

TEST_F(BookPageViewTest, TextSizeButtonsStoreTheNextStep) {
  open();
  const int before = view->chapterPages()->pages.size();
  auto* larger = view->findChild<QToolButton*>(QStringLiteral("text-larger"));
  auto* smaller = view->findChild<QToolButton*>(QStringLiteral("text-smaller"));
  ASSERT_TRUE(larger && smaller);
  larger->click();
  EXPECT_DOUBLE_EQ(readerTextScale(c()), 1.15);
  // Not strictly greater, because a short chapter can take the same number of pages at the next
  // size.
  EXPECT_GE(static_cast<int>(view->chapterPages()->pages.size()), before) << "laid out again with the larger size";
  // The setting is changed behind the view's back to a value that is no step. The click must start
  // from the stored value and not from a remembered one.
  c().settings().setDouble(QStringLiteral("fontScale"), 1.2);
  smaller->click();
  EXPECT_DOUBLE_EQ(readerTextScale(c()), 0.85);
  // Already the largest step, so the click has to leave it as it is.
  c().settings().setDouble(QStringLiteral("fontScale"), 1.75);
  larger->click();
  EXPECT_DOUBLE_EQ(readerTextScale(c()), 1.75);
}

TEST_F(BookPageViewTest, KeysAndWheelTurnOnceAndRepeatsAreIgnored) {
  goToChapter(c(), 19, 119);
  open();
  QWidget* area = view->pageArea();
  ASSERT_TRUE(turnWithKey(Qt::Key_Right));
  // On a spread a turn moves the index by two.
  EXPECT_EQ(view->pageIndex(), 2);
  EXPECT_EQ(counterText().left(4), QStringLiteral("3–4 "));
  // A held key sends repeats: they turn nothing.
  key(area, Qt::Key_Right, true);
  EXPECT_FALSE(view->pendingTurn());
  // During a turn another request is ignored.
  key(area, Qt::Key_PageDown);
  ASSERT_TRUE(view->pendingTurn());
  EXPECT_TRUE(view->pendingTurn()->forward);
  // Left asks for the opposite direction, so a request that slipped through would show in the
  // forward flag.
  key(area, Qt::Key_Left);
  EXPECT_TRUE(view->pendingTurn()->forward);
  finishAnimation();
  EXPECT_EQ(view->pageIndex(), 4);
  ASSERT_TRUE(turnWithKey(Qt::Key_Space));
  EXPECT_EQ(view->pageIndex(), 6);
  // From 6 the two backward keys lead over 4 to 2.
  ASSERT_TRUE(turnWithKey(Qt::Key_PageUp));
  ASSERT_TRUE(turnWithKey(Qt::Key_Left));
  EXPECT_EQ(view->pageIndex(), 2);
  // The frame focuses the view itself: its focus is the page area's, and its keys turn too.
  EXPECT_EQ(view->focusProxy(), area);
  // Sent to the view and not to its page area, which is the path taken when the frame's focus
  // lands on the view.
  key(view.get(), Qt::Key_Right);
  ASSERT_TRUE(view->pendingTurn());
  finishAnimation();
  ASSERT_TRUE(turnWithKey(Qt::Key_Left));
  EXPECT_EQ(view->pageIndex(), 2);
  // Other keys are passed on.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  other.setAccepted(false);
  QApplication::sendEvent(area, &other);
  EXPECT_FALSE(view->pendingTurn());

  // Touchpads report pixels and mouse wheels report angles. The helper takes both, so each kind
  // can be sent with the other left at zero.
  const auto wheel = [&](QPoint pixels, QPoint angle) {
    QWheelEvent event(QPointF(100, 100), area->mapToGlobal(QPointF(100, 100)), pixels, angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &event);
  };
  wheel(QPoint(0, 3), QPoint(0, 0));  // 3 px: too little
  EXPECT_FALSE(view->pendingTurn());
  wheel(QPoint(0, 0), QPoint(-120, 0));  // sideways
  EXPECT_FALSE(view->pendingTurn());
  // The angle is in eighths of a degree, so 120 is the 15 degrees of one notch.
  wheel(QPoint(0, 0), QPoint(0, -120));  // one notch towards the user: down, forward
  ASSERT_TRUE(view->pendingTurn());
  EXPECT_TRUE(view->pendingTurn()->forward);
  finishAnimation();
  EXPECT_EQ(view->pageIndex(), 4);
  wheel(QPoint(0, 30), QPoint(0, 0));  // a touchpad moving up: backward
  ASSERT_TRUE(view->pendingTurn());
  EXPECT_FALSE(view->pendingTurn()->forward);
  finishAnimation();
  EXPECT_EQ(view->pageIndex(), 2);
}

TEST_F(BookPageViewTest, DragsTurnByDistanceOrFling) {
  goToChapter(c(), 19, 119);
  open();
  // The page width is the measure of a drag: moving by all of it is a turn value of 1.
  const double w = view->lastGeometry().pageSize.width();
  struct Case {
    const char* what;
    double distance;  // px to the left
    int steps;
    int msPerStep;
    bool turns;
  };
  int expected = 0;
  // The slow cases stand on either side of the distance that completes a turn, between 30 and 40 %
  // of the page. The flick covers just 20 px but at 1 px per ms, so its speed carries it over.
  for (const Case& k : {Case{"5 px", 5, 5, 50, false}, Case{"slow 30 %", 0.30 * w, 10, 50, false},
                        Case{"slow 40 %", 0.40 * w, 10, 50, true}, Case{"flick of 20 px", 20, 2, 10, true}}) {
    SCOPED_TRACE(k.what);
    // Taken anew in each round, because a completed turn has put other pages on show.
    Pointer pointer = pointerOn(expected + 1);  // the right page
    // The centre is in page coordinates and sheetPoint adds the text area's corner itself, so the
    // corner is taken off here.
    const QPointF start =
        sheetPoint(expected + 1, view->lastGeometry().textRect.center() - view->lastGeometry().textRect.topLeft());
    pointer.press(start);
    for (int i = 1; i <= k.steps; ++i) pointer.move(start - QPointF(k.distance * i / k.steps, 0), k.msPerStep);
    // Up to a few pixels the finger may tremble: the 5 px case must not even begin a turn.
    if (k.distance > 6) {
      ASSERT_TRUE(view->pendingTurn());
      // The leaf follows the pointer, so 40 % of the page's width gives a value of 0.40. The value
      // is capped at 1.
      EXPECT_NEAR(view->turnValue(), std::min(1.0, k.distance / w), 0.01);
    } else {
      EXPECT_FALSE(view->pendingTurn());
    }
    pointer.release(start - QPointF(k.distance, 0), k.msPerStep);
    // A drag that falls short can still have an animation to run, the leaf falling back, so it is
    // finished in both cases before the index is read.
    if (view->pendingTurn()) finishAnimation();
    EXPECT_FALSE(view->pendingTurn());
    // Carried from round to round, since the cases share one view.
    if (k.turns) expected += 2;
    EXPECT_EQ(view->pageIndex(), expected);
  }
  // Dragging to the right turns back.
  Pointer pointer = pointerOn(expected);
  // Starts near the left edge of the left page, which leaves room to drag half a page to the
  // right.
  const QPointF start = sheetPoint(expected, {50, 200});
  pointer.press(start);
  for (int i = 1; i <= 10; ++i) pointer.move(start + QPointF(0.05 * w * i, 0), 50);
  pointer.release(start + QPointF(0.5 * w, 0), 50);
  finishAnimation();
  EXPECT_EQ(view->pageIndex(), expected - 2);
}

// Through the window, as the toolkit delivers a drag: the page pressed keeps
// the pointer while the turn is drawn over it.
TEST_F(BookPageViewTest, AWindowDragTurnsAndEnds) {
  goToChapter(c(), 19, 119);
  open();
  // Sending events to the window leaves it to Qt to find the widget under the pointer and to keep
  // delivering to it while the button is held. The Pointer helper skips that part.
  QWindow* window = view->window()->windowHandle();
  ASSERT_TRUE(window);
  const double w = view->lastGeometry().pageSize.width();
  BookPageSheet* right = sheet(1);
  // From sheet coordinates to those of the window, since the events below go to the window.
  const QPoint start = right->mapTo(view->window(), (QPointF(right->pageRect().center())).toPoint());
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(window, start - QPoint(static_cast<int>(0.05 * w * i), 0));
  ASSERT_TRUE(view->pendingTurn());
  // The tolerance is wider than in the direct test because these positions are cut to whole
  // pixels.
  EXPECT_NEAR(view->turnValue(), 0.5, 0.02);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start - QPoint(static_cast<int>(0.5 * w), 0));
  finishAnimation();
  EXPECT_FALSE(view->pendingTurn());
  EXPECT_EQ(view->pageIndex(), 2);
  // The new left page has its own resting sheet again, so the picture of the turn has been taken
  // away.
  EXPECT_TRUE(view->restingSheet(2));
}

TEST_F(BookPageViewTest, TurnsCrossChaptersAndBooksAndRecordHistory) {
  goToChapter(c(), 1, 50);
  open();
  // A stroke makes undo possible; a completed turn ends it.
  view->setTool(BookTool::pen);
  // A tap with the pen stores a dot, which is enough to fill the undo list.
  pointerOn(0).click(sheetPoint(0, {40, 60}));
  ASSERT_EQ(view->undoStrokes().size(), 1u);
  EXPECT_TRUE(button(QStringLiteral("undo-stroke"))->isEnabled());
  view->setTool(BookTool::hand);
  const size_t historyBefore = recentPlaces(c()).size();
  int turns = 0;
  // Genesis 50 is the last chapter of its book, so turning on must end in Exodus. The limit keeps
  // a view that never leaves the chapter from looping forever.
  while (state().book == 1 && turns < 40) {
    const int before = view->pageIndex();
    ASSERT_TRUE(turnWithKey(Qt::Key_Right));
    if (state().book == 1) {
      EXPECT_EQ(view->pageIndex(), before + 2);
    }
    ++turns;
  }
  EXPECT_EQ(state().book, 2);
  EXPECT_EQ(state().chapter, 1);
  EXPECT_EQ(view->pageIndex(), 0);
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("book-page-title"))->text(),
            bookNameOf(c(), 2) + QStringLiteral(" 1장"));
  EXPECT_EQ(recentPlaces(c()).front(), std::pair(2, 1));
  // However many turns the chapter took, one entry is added: history records chapters and not
  // pages.
  EXPECT_EQ(recentPlaces(c()).size(), historyBefore + 1);
  EXPECT_TRUE(view->undoStrokes().empty());
  EXPECT_FALSE(button(QStringLiteral("undo-stroke"))->isEnabled());

  // Back into Genesis 50, on its last spread.
  ASSERT_TRUE(turnWithKey(Qt::Key_Left));
  // Turning back enters the earlier chapter at its end, so the reading goes on without a jump.
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(1, 50));
  EXPECT_EQ(view->pageIndex(), lastSpreadIndex(*view->chapterPages(), true));
  EXPECT_EQ(view->pageIndex() % 2, 0);

  // Inside a book: the next chapter.
  goToChapter(c(), 1, 1);
  while (state().chapter == 1) ASSERT_TRUE(turnWithKey(Qt::Key_PageDown));
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(1, 2));
  EXPECT_EQ(recentPlaces(c()).front(), std::pair(1, 2));
}

TEST_F(BookPageViewTest, NoTurnBeyondTheFirstOrLastChapter) {
  open(kOnePage);
  EXPECT_EQ(button(QStringLiteral("page-previous"))->toolTip(), QStringLiteral("앞 장"));
  button(QStringLiteral("page-previous"))->click();
  // Genesis 1 has nothing before it, so the button must not start a turn even though its tooltip
  // speaks of a chapter.
  EXPECT_FALSE(view->pendingTurn());
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(1, 1));

  // Opening at the last verse puts the view near the end, and the loop below covers any pages
  // left.
  goToChapter(c(), 66, 22, 21);
  settle();
  while (view->pageIndex() + 1 < static_cast<int>(view->chapterPages()->pages.size()))
    ASSERT_TRUE(turnWithKey(Qt::Key_Right));
  EXPECT_EQ(button(QStringLiteral("page-next"))->toolTip(), QStringLiteral("다음 장"));
  // The helper returns false because the key began no turn.
  EXPECT_FALSE(turnWithKey(Qt::Key_Right));
  button(QStringLiteral("page-next"))->click();
  EXPECT_FALSE(view->pendingTurn());
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(66, 22));
}

TEST_F(BookPageViewTest, AFailingChapterChangeLeavesTheViewUsable) {
  goToChapter(c(), 1, 1);
  open(kOnePage);
  appMessenger().attach(view.get());
  // The view changes chapters through this replaceable function, so a failure can be provoked
  // without damaging a file.
  view->changeChapter = [](AppController&, int, int) { throw std::runtime_error("the Bible file went away"); };
  const int last = static_cast<int>(view->chapterPages()->pages.size()) - 1;
  while (view->pageIndex() < last) ASSERT_TRUE(turnWithKey(Qt::Key_Right));
  // The turn itself starts and runs, hence the true result. The failure comes when the turn is
  // completed and the chapter has to change.
  ASSERT_TRUE(turnWithKey(Qt::Key_Right));  // into chapter 2, which fails
  EXPECT_FALSE(view->pendingTurn());
  // All traces of the turn must be gone: no pending turn, a turn value of 0, and the old page and
  // chapter. A leftover pending turn would block all later requests.
  EXPECT_EQ(view->turnValue(), 0);
  EXPECT_EQ(view->pageIndex(), last);
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(1, 1));
  ASSERT_TRUE(appMessenger().current());
  // The user has to see the reason, so the exception's own text must be part of the message.
  EXPECT_TRUE(appMessenger().current()->text().contains(QStringLiteral("the Bible file went away")));
  EXPECT_TRUE(view->restingSheet(last)) << "the resting page is shown again";
  // The view still turns.
  ASSERT_TRUE(turnWithKey(Qt::Key_Left));
  EXPECT_EQ(view->pageIndex(), last - 1);
  // Puts a working chapter change back, so that the turns below can leave chapter 1.
  view->changeChapter = [](AppController& c, int b, int ch) { goToChapter(c, b, ch); };
  while (state().chapter == 1) ASSERT_TRUE(turnWithKey(Qt::Key_Right));
  EXPECT_EQ(state().chapter, 2);
}

TEST_F(BookPageViewTest, APenClickStoresADotAtTheNearestVerseStart) {
  open();
  view->setTool(BookTool::pen);
  const PagePiece& verse2 = startPiece(0, 2);
  // Just below the start of verse 2's first line.
  const QPointF at = verse2.rect.topLeft() + QPointF(20, 4);
  pointerOn(0).click(sheetPoint(0, at));
  ASSERT_EQ(state().inkStrokes.size(), 1u);
  const InkStroke& stroke = state().inkStrokes.front();
  const BookPage* page = view->currentPageAt(0);
  EXPECT_EQ(stroke.verse, inkAnchorFor(*page, at)->piece.verse);
  EXPECT_EQ(std::pair(stroke.book, stroke.chapter), std::pair(1, 1));
  // A single point would be a line without length, so a tap is stored as two points half a pixel
  // apart.
  ASSERT_EQ(stroke.points.size(), 2u);
  const double fs = view->lastStyles().fs();
  // Coordinates are stored in units of the font size: at a size of 20 px, half a pixel becomes
  // 0.025.
  EXPECT_NEAR(stroke.points[1].first - stroke.points[0].first, 0.5 / fs, 1e-3) << "stored rounded";
  EXPECT_NEAR(stroke.points[1].second - stroke.points[0].second, 0.5 / fs, 1e-3) << "stored rounded";
  EXPECT_EQ(stroke.color, 0xFF1D4ED8u) << "the blue pen";
  // Undo takes it away again.
  button(QStringLiteral("undo-stroke"))->click();
  // One undo takes the stroke away and leaves the list empty, so the button goes dark.
  EXPECT_TRUE(state().inkStrokes.empty());
  EXPECT_FALSE(button(QStringLiteral("undo-stroke"))->isEnabled());
}

TEST_F(BookPageViewTest, AMarginStrokeStaysWithItsVerseAfterLayingOutAgain) {
  open();
  view->setTool(BookTool::pen);
  // A copy and not a reference, because the text size step below replaces the layout this piece
  // lives in.
  const PagePiece verse7 = startPiece(0, 7);
  const double fs = view->lastStyles().fs();
  // From the column's right margin beside verse 7's first line, down over verse 8.
  const QPointF first(verse7.rect.right() + 6, verse7.rect.top() + 3);
  Pointer pen = pointerOn(0);
  pen.press(sheetPoint(0, first));
  // Eight moves of 2 px to the left and 6 px down, ending 16 px further left and 48 px lower, on
  // the next verse.
  for (int i = 1; i <= 8; ++i) pen.move(sheetPoint(0, first + QPointF(-2.0 * i, 6.0 * i)));
  pen.release(sheetPoint(0, first + QPointF(-16, 48)));
  ASSERT_EQ(state().inkStrokes.size(), 1u);
  const InkStroke stroke = state().inkStrokes.front();
  // The verse is chosen by where the stroke begins, although most of it lies over verse 8.
  EXPECT_EQ(stroke.verse, 7);
  EXPECT_GE(stroke.points.size(), 8u);
  // Distance from the verse's start to the stroke's start, which is what must survive a new
  // layout.
  const QPointF offset = first - verse7.rect.topLeft();

  view->stepFontScale(+1);  // laid out again at another size
  const double fs2 = view->lastStyles().fs();
  // If the size stayed the same, the positions below would agree without any scaling.
  ASSERT_NE(fs, fs2);
  for (const BookPage& page : view->chapterPages()->pages) {
    // At the new size verse 7 can begin on another page, so it is searched for on each of them.
    const PagePiece* piece = findVerseStartPiece(page, 7);
    if (!piece) continue;
    const auto placed = strokePointsOnPage(state().inkStrokes.front(), page, fs2);
    ASSERT_TRUE(placed);
    // The offset grows with the text: 3 px below the verse's start at size 20 becomes 3.45 px at
    // size 23.
    const QPointF expected = piece->rect.topLeft() + offset * (fs2 / fs);
    EXPECT_NEAR(placed->front().x(), expected.x(), 0.01);
    EXPECT_NEAR(placed->front().y(), expected.y(), 0.01);
  }
}

TEST_F(BookPageViewTest, TheEraserRemovesOneStrokeWithinNinePixels) {
  open();
  view->setTool(BookTool::pen);
  const PagePiece verse3 = startPiece(0, 3);
  const QPointF a = verse3.rect.topLeft() + QPointF(10, 5), b = a + QPointF(60, 0);
  // The first stroke runs at the height of a and the second 4 px below it, close enough that one
  // tap could reach both.
  for (const QPointF start : {a, a + QPointF(0, 4)}) {  // two strokes on top of each other
    Pointer pen = pointerOn(0);
    pen.press(sheetPoint(0, start));
    pen.move(sheetPoint(0, start + (b - a) / 2));
    pen.release(sheetPoint(0, start + (b - a)));
  }
  ASSERT_EQ(state().inkStrokes.size(), 2u);
  const QString second = state().inkStrokes[1].uid;
  // Relative to a, the tap at 14 is 10 px from the stroke at 4 and misses. The tap at -8 is 8 px
  // from the upper stroke and 12 px from the lower, so one is within reach.
  view->setTool(BookTool::eraser);
  // 10 px below the lower stroke: nothing.
  pointerOn(0).click(sheetPoint(0, a + QPointF(30, 14)));
  EXPECT_EQ(state().inkStrokes.size(), 2u);
  // 8 px above the upper one: one stroke goes, the earliest stored.
  pointerOn(0).click(sheetPoint(0, a + QPointF(30, -8)));
  ASSERT_EQ(state().inkStrokes.size(), 1u);
  EXPECT_EQ(state().inkStrokes[0].uid, second);
  // Undo cannot bring back what the eraser removed, and removes nothing more.
  view->setTool(BookTool::pen);
  // Erasing does not touch the undo list: it still names both strokes although one of them is
  // gone.
  ASSERT_EQ(view->undoStrokes().size(), 2u);
  view->undoLastStroke();
  EXPECT_TRUE(state().inkStrokes.empty());
  // This step meets the erased stroke's entry and must pass over it without an error.
  view->undoLastStroke();
  EXPECT_TRUE(state().inkStrokes.empty());
}

TEST_F(BookPageViewTest, StylusDrawsUnderTheHandToolAndItsEraserEndErases) {
  open();
  ASSERT_EQ(view->tool(), BookTool::hand);
  const PagePiece verse4 = startPiece(0, 4);
  const QPointF a = verse4.rect.topLeft() + QPointF(10, 5);
  BookPageSheet* page = sheet(0);
  // Stylus events go to the sheet as tablet events with the hand tool chosen, and the type of
  // pointer decides that they draw.
  tablet(page, QEvent::TabletPress, sheetPoint(0, a), false);
  tablet(page, QEvent::TabletMove, sheetPoint(0, a + QPointF(30, 0)), false);
  tablet(page, QEvent::TabletMove, sheetPoint(0, a + QPointF(60, 0)), false);
  tablet(page, QEvent::TabletRelease, sheetPoint(0, a + QPointF(60, 0)), false);
  EXPECT_FALSE(view->pendingTurn()) << "a stylus draws, it does not drag";
  ASSERT_EQ(state().inkStrokes.size(), 1u);
  EXPECT_EQ(state().inkStrokes[0].verse, 4);
  // The eraser end, also under the pen tool.
  view->setTool(BookTool::pen);
  // Fetched again, since choosing a tool can put new sheets in place of the old ones.
  page = sheet(0);
  // 3 px below the drawn line, well within the eraser's reach. Press and release are enough to
  // erase.
  tablet(page, QEvent::TabletPress, sheetPoint(0, a + QPointF(30, 3)), true);
  tablet(page, QEvent::TabletRelease, sheetPoint(0, a + QPointF(30, 3)), true);
  EXPECT_TRUE(state().inkStrokes.empty());
  // Under the highlighter the eraser end selects like the tip.
  view->setTool(BookTool::highlight);
  page = sheet(0);
  tablet(page, QEvent::TabletPress, sheetPoint(0, a), true);
  tablet(page, QEvent::TabletRelease, sheetPoint(0, a), true);
  // Stops the test if the mark is missing, because at() would throw on the next line.
  ASSERT_TRUE(state().marks.count(4));
  EXPECT_EQ(state().marks.at(4).highlight, HighlightColor::yellow);
}

TEST_F(BookPageViewTest, HighlighterAndUnderlineDragVersusTap) {
  open();
  view->setTool(BookTool::highlight);
  // With the same verse twice the loop does not run, so press and release make a tap. Otherwise
  // the pointer visits each verse's centre on its way.
  const auto drag = [&](int from, int to) {
    Pointer p = pointerOn(0);
    p.press(sheetPoint(0, startPiece(0, from).rect.center()));
    for (int v = from + 1; v <= to; ++v) p.move(sheetPoint(0, startPiece(0, v).rect.center()));
    // Checked before the release, since the marks are stored and the preview is emptied on
    // release.
    EXPECT_EQ(view->selection().size(), static_cast<size_t>(to - from + 1)) << "the page previews the sweep";
    p.release(sheetPoint(0, startPiece(0, to).rect.center()));
    EXPECT_TRUE(view->selection().empty());
  };
  // Gives an empty result both for a verse without a mark and for a mark without a colour, which
  // look the same to the reader.
  const auto colour = [&](int verse) -> std::optional<HighlightColor> {
    const auto it = state().marks.find(verse);
    return it == state().marks.end() ? std::nullopt : it->second.highlight;
  };
  drag(4, 4);  // verse 4 yellow first
  ASSERT_EQ(colour(4), HighlightColor::yellow);
  drag(3, 5);
  EXPECT_EQ(colour(3), HighlightColor::yellow);
  EXPECT_EQ(colour(4), HighlightColor::yellow) << "a drag sets the colour even where it was set";
  EXPECT_EQ(colour(5), HighlightColor::yellow);
  // Verse 4 was yellow before the sweep and still is, so this tap is the one that clears it.
  drag(4, 4);  // a tap on the same colour clears it
  EXPECT_EQ(colour(4), std::nullopt);
  view->findChild<ColorSwatchButton*>(QStringLiteral("highlight-colour-3"))->click();
  EXPECT_EQ(view->highlighter(), HighlightColor::pink);
  // Verse 5 is yellow from the sweep; a tap with pink must replace that and not clear it.
  drag(5, 5);  // another colour recolours
  EXPECT_EQ(colour(5), HighlightColor::pink);

  view->setTool(BookTool::underline);
  const auto underlined = [&](int verse) {
    const auto it = state().marks.find(verse);
    return it != state().marks.end() && it->second.underline;
  };
  drag(6, 6);
  EXPECT_TRUE(underlined(6));
  drag(6, 6);
  EXPECT_FALSE(underlined(6));
  drag(5, 7);
  // Overlaps the sweep before it on verses 6 and 7. If a sweep toggled, those two would lose their
  // underline here.
  drag(6, 8);
  for (int v : {5, 6, 7, 8}) EXPECT_TRUE(underlined(v)) << v;
}

TEST_F(BookPageViewTest, BookmarkToggleLeavesATombstone) {
  open();
  view->setTool(BookTool::bookmark);
  // Worked out once and used for both taps, as a bookmark does not move the text.
  const QPointF at = sheetPoint(0, startPiece(0, 5).rect.center());
  pointerOn(0).click(at);
  ASSERT_TRUE(state().marks.count(5));
  EXPECT_TRUE(state().marks.at(5).bookmark);
  // The key is book, chapter and verse. No tombstone can exist as long as the mark does.
  EXPECT_FALSE(c().userDatabase->tombstoneTime(QStringLiteral("mark"), QStringLiteral("1:1:5")));
  EXPECT_TRUE(view->restingSheet(0)->layers().ribbon) << "the page shows its ribbon";
  pointerOn(0).click(at);
  // The bookmark was all that this mark held, so the mark goes away as a whole and the tombstone
  // records its deletion.
  EXPECT_FALSE(state().marks.count(5));
  EXPECT_TRUE(c().userDatabase->tombstoneTime(QStringLiteral("mark"), QStringLiteral("1:1:5")));
}

TEST_F(BookPageViewTest, ChoosingAToolEmptiesTheSelectionAndShowsItsSwatches) {
  open();
  for (const BookTool tool : kBookTools) {
    view->setTool(tool);
    settle();
    auto* b = button(QStringLiteral("tool-") + QLatin1String(bookToolName(tool)));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(b->toolTip(), localize(bookToolTooltipSource(tool)));
    const auto swatches = view->toolbar()->findChildren<ColorSwatchButton*>();
    // The swatches of all tools can be children of the toolbar at the same time, so one is counted
    // when the group around it is visible: three for the pen, four for the highlighter.
    const int visible = static_cast<int>(std::count_if(
        swatches.begin(), swatches.end(), [](auto* s) { return s->parentWidget() && s->parentWidget()->isVisible(); }));
    EXPECT_EQ(visible, tool == BookTool::pen ? 3 : tool == BookTool::highlight ? 4 : 0) << bookToolName(tool);
  }
  view->setTool(BookTool::highlight);
  Pointer p = pointerOn(0);
  // Pressed and not released, so a sweep is still under way when the tool changes.
  p.press(sheetPoint(0, startPiece(0, 2).rect.center()));
  EXPECT_EQ(view->selection().size(), 1u);
  view->setTool(BookTool::underline);
  // Were the selection kept, verses chosen for the highlighter could end up underlined.
  EXPECT_TRUE(view->selection().empty());
}

TEST_F(BookPageViewTest, MarginTapsTurnAndPenDragsNeverTurn) {
  goToChapter(c(), 19, 119);
  open();
  const double w = view->lastGeometry().pageSize.width();
  const double h = view->lastGeometry().pageSize.height();
  // The right page's outer margin turns forward.
  pointerOn(1).click(QPointF(sheet(1)->pageRect().topLeft()) + QPointF(0.95 * w, h / 2));
  // The tap lies at 95 % of the right page's width, in its outer margin.
  ASSERT_TRUE(view->pendingTurn());
  finishAnimation();
  EXPECT_EQ(view->pageIndex(), 2);
  // The same tap beside the spine does not: it opens the nearest verse's action sheet.
  EXPECT_EQ(view->window()->findChild<BottomSheet*>(), nullptr);
  // Page 3 is the right one of the spread at 2, so 5 % from its left edge is beside the spine.
  pointerOn(3).click(QPointF(sheet(3)->pageRect().topLeft()) + QPointF(0.05 * w, h / 2));
  EXPECT_FALSE(view->pendingTurn());
  auto* actions = view->window()->findChild<BottomSheet*>();
  ASSERT_NE(actions, nullptr);
  // The sheet is closed before going on, so that it does not cover the page for the strokes below.
  actions->dismiss();
  settle();
  // With the pen a drag draws.
  view->setTool(BookTool::pen);
  Pointer pen = pointerOn(3);
  // Half a page to the left is more than enough to turn with the hand tool, so the missing turn is
  // due to the pen.
  const QPointF start = QPointF(sheet(3)->pageRect().topLeft()) + QPointF(0.6 * w, h / 2);
  pen.press(start);
  for (int i = 1; i <= 10; ++i) pen.move(start - QPointF(0.05 * w * i, 0), 10);
  pen.release(start - QPointF(0.5 * w, 0), 10);
  EXPECT_FALSE(view->pendingTurn());
  EXPECT_EQ(view->pageIndex(), 2);
  // The whole movement became a single stroke.
  EXPECT_EQ(state().inkStrokes.size(), 1u);
  // The keys still turn.
  ASSERT_TRUE(turnWithKey(Qt::Key_Right));
  EXPECT_EQ(view->pageIndex(), 4);
}

// ---- Screenshots --------------------------------------------------------------

// Where grabScreenshot writes, for images composed here.
QString screenshotDir() {
  // The folder is created on demand, and mkpath also succeeds when it is already there.
  const QString dir = buildDir() + QStringLiteral("/screenshots/");
  QDir().mkpath(dir);
  return dir;
}

// Paints what the window was asked to update and flushes it, as its update request does.
void paintPendingBookPage(QWidget& view) { QCoreApplication::sendPostedEvents(view.window(), QEvent::UpdateRequest); }

// The page area as the window's backing store holds it after its flushes.
QImage flushedBookPageArea(BookPageView& view) {
  QPaintDevice* device = view.window()->backingStore()->paintDevice();
  // Not every platform paints into an image in memory. The empty result then has another size than
  // the rendered frame, and the comparison reports it.
  if (!device || device->devType() != QInternal::Image) return {};
  const auto* image = static_cast<const QImage*>(device);
  const qreal dpr = image->devicePixelRatio();
  const QRect area(view.pageArea()->mapTo(view.window(), QPoint()), view.pageArea()->size());
  // The backing store is in device pixels, so the area is scaled: at a ratio of 2, a 1200 px wide
  // area is copied as 2400. RGB32 leaves the alpha channel out of the comparison.
  return image->copy(QRect(area.topLeft() * dpr, area.size() * dpr)).convertToFormat(QImage::Format_RGB32);
}

// How many pixels differ by more than a rounding step in a colour channel.
int bookPageFramePixelsApart(const QImage& a, const QImage& b) {
  // A negative result stands for images of different size, so it can never be mistaken for the 0
  // of equal ones.
  if (a.size() != b.size()) return -1;
  int apart = 0;
  for (int y = 0; y < a.height(); ++y) {
    // Reading a row as QRgb needs 32 bits per pixel, so both images must have been converted
    // beforehand.
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qRed(pa[x]) - qRed(pb[x])) > 2 || std::abs(qGreen(pa[x]) - qGreen(pb[x])) > 2 ||
          std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 2)
        ++apart;
  }
  return apart;
}

// Each frame of a turn paints only what moves; the window then shows what a
// whole frame would, all the way through, one page and two, either way.
TEST_F(BookPageViewTest, TurnFramesPaintedInPartsShowTheWholeFrame) {
  struct Case {
    QSize size;
    bool forward;
  };
  for (const Case& turnCase : {Case{kTwoPages, true}, Case{kTwoPages, false}, Case{kOnePage, true},
                               Case{kOnePage, false}}) {
    SCOPED_TRACE(testing::Message() << turnCase.size.width() << (turnCase.forward ? " forward" : " back"));
    // Back to the start of the psalm in each round, because the round before left the shared state
    // as it was after its turn.
    goToChapter(c(), 19, 119);
    open(turnCase.size);
    if (!turnCase.forward) {
      ASSERT_TRUE(turnWithKey(Qt::Key_Right));  // a page to turn back to
    }
    key(view->pageArea(), turnCase.forward ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_TRUE(view->pendingTurn());
    QVariantAnimation* animation = view->turnAnimation();
    // Paused, so the steps below alone decide the time. A frame painted in between would change
    // what counts as already painted.
    animation->pause();
    paintPendingBookPage(*view);  // the turn's first frame: all of it
    for (int step = 1; step < 10; ++step) {
      animation->setCurrentTime(animation->duration() * step / 10);
      paintPendingBookPage(*view);
      // The reference is drawn in full at the same turn value, independent of what the earlier
      // steps have painted.
      const QImage whole = view->renderTurnFrame(view->turnValue()).convertToFormat(QImage::Format_RGB32);
      const QImage shown = flushedBookPageArea(*view);
      if (shown != whole) {
        // Equal images pass straight away. Others are counted with a tolerance of 2 per channel,
        // so rounding is forgiven while a stale strip is not.
        EXPECT_EQ(bookPageFramePixelsApart(shown, whole), 0) << "at step " << step;
      }
    }
    // finishAnimation moves a running animation only, so the pause has to end first.
    animation->resume();
    finishAnimation();
    view.reset();
  }
}

// Pages are rendered ahead while the view rests; a mark made after that shows
// in the next turn just as in a view that never rendered ahead.
TEST_F(BookPageViewTest, PagesRenderedAheadFollowAMarkMadeAfterThem) {
  goToChapter(c(), 19, 119);
  // Longer than a view of a new size waits before it renders ahead.
  const auto rest = [] { QTest::qWait(2 * BookPageView::kPrepareAfterResizeMillis); };
  // The helper returns an image, so it cannot use ASSERT. It records the failure and hands back an
  // empty image.
  const auto nextTurnFrame = [&] {
    key(view->pageArea(), Qt::Key_Right);
    EXPECT_TRUE(view->pendingTurn());
    if (!view->pendingTurn()) return QImage();
    view->turnAnimation()->pause();
    // A fixed moment in the turn, so that the frames of different calls can be compared pixel by
    // pixel.
    view->turnAnimation()->setCurrentTime(view->turnAnimation()->duration() * 9 / 10);
    // Past the middle: the leaf shows the next spread's left page.
    QImage frame = view->renderTurnFrame(view->turnValue());
    view->turnAnimation()->resume();
    finishAnimation();
    return frame;
  };
  open();
  rest();
  const QImage before = nextTurnFrame();
  // Back to the first spread, so that the same turn is made again with the mark in place.
  ASSERT_TRUE(turnWithKey(Qt::Key_Left));
  rest();
  // Verse 33 is on the third page.
  ASSERT_TRUE(findVerseStartPiece(view->chapterPages()->pages[2], 33));
  VerseMarkChange yellow;
  yellow.highlight = HighlightColor::yellow;
  // Saved through the data layer and not with a tool of the view, so the view has to learn of the
  // change and discard the pages it had prepared.
  saveVerseMark(c(), copyVerseMarkWith(verseMarkOrEmpty(c(), 33), yellow));
  rest();
  const QImage after = nextTurnFrame();
  EXPECT_NE(after, before) << "the highlight shows";
  view.reset();
  open();
  // The new view opens on the first spread and gets no rest, so it turns without having prepared
  // pages. Equal frames mean that preparing changes nothing in the picture.
  EXPECT_EQ(nextTurnFrame(), after);
  VerseMarkChange clear;
  // Removing a colour has a flag of its own, because a change that merely names no colour does not
  // ask for removal.
  clear.clearHighlight = true;
  saveVerseMark(c(), copyVerseMarkWith(verseMarkOrEmpty(c(), 33), clear));
}

TEST_F(BookPageViewTest, ScreenshotsOfATurnAndOfEveryTool) {
  goToChapter(c(), 43, 3);
  struct Look {
    UiLang lang;
    bool dark;
  };
  for (const Look look :
       {Look{UiLang::ko, false}, Look{UiLang::en, false}, Look{UiLang::ko, true}, Look{UiLang::en, true}}) {
    setUiLang(look.lang);
    // Set before the view is opened, so that it is built in the right colours and language from
    // the start.
    applyTheme(buildAppTheme(look.dark ? Brightness::dark : Brightness::light));
    open();
    const QString suffix =
        QString::fromLatin1(look.lang == UiLang::ko ? "ko" : "en") + QString::fromLatin1(look.dark ? "-dark" : "");
    button(QStringLiteral("page-next"))->click();
    ASSERT_TRUE(view->pendingTurn());
    view->turnAnimation()->pause();
    // One moment before the middle of the turn and one after it, so both sides of the leaf are
    // pictured.
    for (const double x : {0.3, 0.7}) {
      view->turnAnimation()->setCurrentTime(static_cast<int>(x * kTurnMillis));
      QImage frame(view->size(), QImage::Format_ARGB32);
      // Supplies the toolbar and the frame around the pages; the page area is drawn over it below.
      view->render(&frame);
      // The pages being turned come from their pixmaps; draw the frame over the area.
      {
        QPainter p(&frame);
        p.drawImage(view->pageArea()->pos(), view->renderTurnFrame(view->turnValue()));
      }
      const QString name = QStringLiteral("book-page-turn-%1-%2").arg(suffix).arg(static_cast<int>(x * 100));
      EXPECT_TRUE(saveShot(frame, screenshotDir() + name + QStringLiteral(".png")));
    }
    view->turnAnimation()->resume();
    finishAnimation();
    // One strip per tool, stacked.
    std::vector<QImage> strips;
    // Each tool is chosen and the events are settled before the grab, so the strip shows the
    // checked button and the swatches of that tool.
    for (const BookTool tool : kBookTools) {
      view->setTool(tool);
      settle();
      strips.push_back(view->toolbar()->grab().toImage());
    }
    // The height is that of the first strip times the number of tools, which relies on the toolbar
    // keeping its height.
    QImage sheetImage(strips.front().width(), strips.front().height() * static_cast<int>(strips.size()),
                      QImage::Format_ARGB32);
    sheetImage.fill(Qt::black);
    {
      QPainter p(&sheetImage);
      for (size_t i = 0; i < strips.size(); ++i)
        p.drawImage(QPoint(0, static_cast<int>(i) * strips.front().height() / strips.front().devicePixelRatio()),
                    strips[i]);
    }
    EXPECT_TRUE(
        saveShot(sheetImage, screenshotDir() + QStringLiteral("book-page-tools-") + suffix + QStringLiteral(".png")));
    grabScreenshot(*view, QStringLiteral("book-page-view-") + suffix);
  }
  // The theme belongs to the whole application, so it is set back for later tests. The language is
  // restored in TearDown.
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene::test

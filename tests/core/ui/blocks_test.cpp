/*
 * Drives the shared widgets as a user would, with synthesized mouse, key and enter or leave
 * events, and reads the outcome from accessors, signal spies and guarded pointers. Sheets and
 * dialogs end through the real event loop, so their tests poll with waitUntil until the pointer or
 * a coroutine's result changes. Hover cards run on a FakeClock put in place of the global Clock,
 * which lets their delays be checked to the millisecond. HoverCardHost is one shared instance, so
 * a test using it must leave no card behind and give the real clock back.
 */
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/chip.h"
#include "core/ui/grouped_section.h"
#include "core/ui/hover_card.h"
#include "core/ui/icon_badge.h"
#include "core/ui/navigation_bar.h"
#include "core/ui/page_stack.h"
#include "core/ui/pill_button.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/snackbar.h"
#include "core/ui/startup_failure_app.h"
#include "support/test_support.h"
#include "ui_test_support.h"

using namespace tarvene;

class BlocksTest : public test::UiTest {};

namespace {
// The labels have no parent, so the widget they are handed to has to take them over. The fixed
// height of 40 keeps the rows independent of the font.
QList<QWidget*> labels(int n) {
  QList<QWidget*> out;
  for (int i = 0; i < n; ++i) {
    auto* l = new QLabel(QStringLiteral("row %1").arg(i));
    l->setFixedHeight(40);
    out << l;
  }
  return out;
}
}  // namespace

TEST_F(BlocksTest, GroupedSectionDividersAndMargins) {
  // The smallest section: a single row has no neighbour to be divided from, and an empty title or
  // footer creates no label at all, so both accessors return null.
  GroupedSection one({}, labels(1));
  EXPECT_TRUE(one.panel()->dividerRects().isEmpty());
  EXPECT_EQ(one.headerLabel(), nullptr);
  EXPECT_EQ(one.footerLabel(), nullptr);
  EXPECT_EQ(one.layout()->contentsMargins(), QMargins(16, 8, 16, 18));

  GroupedSection three(QStringLiteral("머리"), labels(3), 52, QStringLiteral("꼬리"));
  // The height comes from the size hint, and the event pass lets the layout settle; the divider
  // rectangles depend on the final row positions and panel width.
  three.resize(400, three.sizeHint().height());
  three.show();
  QApplication::processEvents();
  const auto dividers = three.panel()->dividerRects();
  // Three rows have two gaps, hence two dividers. The assertion stops the test before the loop
  // could pass on an empty list. Each line starts at the inset of 52 given to the constructor and
  // runs to the panel's right edge.
  ASSERT_EQ(dividers.size(), 2);
  for (const QRectF& r : dividers) {
    EXPECT_DOUBLE_EQ(r.left(), 52);
    EXPECT_DOUBLE_EQ(r.right(), three.panel()->width());
    EXPECT_DOUBLE_EQ(r.height(), 0.5);
  }
  ASSERT_NE(three.headerLabel(), nullptr);
  EXPECT_EQ(three.headerLabel()->property("textRole").toString(), "bodySmall");
}

TEST_F(BlocksTest, GroupedRowCornersAndDivider) {
  struct Case {
    bool first, last;
    QList<double> radii;
    bool divider;
  };
  // The radii list the two top corners before the two bottom ones, as the first-only row {12, 12,
  // 0, 0} shows. Rounding depends on both flags, but the divider on `first` alone: a last row
  // still has one, and a single row, being also the first, has none.
  const Case cases[] = {{true, true, {12, 12, 12, 12}, false},
                        {true, false, {12, 12, 0, 0}, false},
                        {false, false, {0, 0, 0, 0}, true},
                        {false, true, {0, 0, 12, 12}, true}};
  for (const auto& c : cases) {
    GroupedRow row(c.first, c.last, new QLabel(QStringLiteral("x")), 60);
    EXPECT_EQ(row.cornerRadii(), c.radii);
    EXPECT_EQ(row.hasDivider(), c.divider);
  }
}

TEST_F(BlocksTest, SegmentedPickerNeedsRoomAndIgnoresValuelessOptions) {
  QList<SegmentedPicker::Option> options{
      {1, QStringLiteral("하나")}, {QVariant(), QStringLiteral("없음")}, {3, QStringLiteral("셋")}};
  SegmentedPicker picker(options, 1);
  QSignalSpy spy(&picker, &SegmentedPicker::changed);
  // 71 and 72 lie on either side of the width these three options need. Below it the control is
  // not shown, yet the widget keeps its height of 32, so the surrounding layout does not jump.
  picker.resize(71, 32);
  picker.show();
  EXPECT_FALSE(picker.showsControl());
  EXPECT_EQ(picker.height(), 32);
  picker.resize(72, 32);
  EXPECT_TRUE(picker.showsControl());
  picker.resize(300, 32);
  QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(2).center());
  ASSERT_EQ(spy.count(), 1);
  // takeFirst also empties the spy, so the count of 0 expected below refers to the second click
  // alone.
  EXPECT_EQ(spy.takeFirst().at(0).toInt(), 3);
  EXPECT_EQ(picker.selected().toInt(), 3);
  // Segment 1 carries an invalid QVariant as its value. It still takes up a segment, but clicking
  // it emits nothing and leaves 3 selected.
  QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(1).center());
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(picker.selected().toInt(), 3);

  // The typed form hands back typed values.
  Palette chosen = Palette::leather;
  // The callback receives an int instead of a QVariant. It captures `chosen` by reference and the
  // picker has no parent, so the picker is deleted by hand before the test returns.
  auto* typed = makeSegmentedPicker<int>({{0, QStringLiteral("a")}, {5, QStringLiteral("b")}}, 0,
                                         [&](const int& v) { chosen = v == 5 ? Palette::sepia : Palette::leather; });
  typed->resize(200, 32);
  QTest::mouseClick(typed, Qt::LeftButton, {}, typed->segmentRect(1).center());
  EXPECT_EQ(chosen, Palette::sepia);
  delete typed;
}

TEST_F(BlocksTest, PillButtonChipAndBadge) {
  int presses = 0;
  // A button without a callback starts disabled; having something to call is what enables it.
  PillButton off(QStringLiteral("끄기"), nullptr);
  EXPECT_FALSE(off.isEnabled());
  PillButton on(QStringLiteral("켜기"), [&] { ++presses; });
  on.show();
  EXPECT_GE(on.minimumWidth(), 72);
  EXPECT_GE(on.minimumHeight(), 32);
  QTest::mouseClick(&on, Qt::LeftButton);
  EXPECT_EQ(presses, 1);

  Chip chip(QStringLiteral("시편"));
  chip.show();
  QTest::mouseClick(&chip, Qt::LeftButton);
  EXPECT_TRUE(chip.isChecked());
  EXPECT_GE(chip.sizeHint().width(), QFontMetrics(makeTextStyle(14, 500).font()).horizontalAdvance("시편"));

  IconBadge badge(IconKind::book, Qt::blue, 40);
  // Both sizes scale with the badge: for a side of 40 the radius is 0.24 × 40 = 9.6 and the icon
  // 0.6 × 40 = 24.
  EXPECT_DOUBLE_EQ(badge.cornerRadius(), 9.6);
  EXPECT_EQ(badge.iconSize(), 24);
  EXPECT_EQ(badge.size(), QSize(40, 40));
}

TEST_F(BlocksTest, RailAndBottomBarReportTheChosenDestination) {
  NavigationRail rail;
  BottomBar bar;
  // Both bars are driven through their common base, so one body checks the same contract for a
  // vertical and a horizontal layout.
  for (NavigationDestinations* nav : std::initializer_list<NavigationDestinations*>{&rail, &bar}) {
    nav->addDestination(IconKind::home, QStringLiteral("홈"));
    nav->addDestination(IconKind::book, QStringLiteral("성경"));
    nav->addDestination(IconKind::search, QStringLiteral("검색"));
    nav->resize(nav == &rail ? QSize(84, 400) : QSize(390, 58));
    nav->show();
    EXPECT_EQ(nav->currentIndex(), 0);
    // The spy is attached after the destinations are added and the first has become current, so it
    // counts the click alone.
    QSignalSpy spy(nav, &NavigationDestinations::activated);
    QTest::mouseClick(nav, Qt::LeftButton, {}, nav->destinationRect(2).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(nav->currentIndex(), 2);
  }
}

// Content taller than the window: the sheet stops below the window's top
// margin, follows the window's height, and its content scrolls inside.
TEST_F(BlocksTest, ATallSheetStaysInsideTheWindowAndScrollsItsContent) {
  QWidget window;
  window.resize(480, 700);
  window.show();
  for (const double fraction : {1.0, 0.9}) {
    SCOPED_TRACE(fraction);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    inner->setMinimumHeight(2000);
    scroll->setWidget(inner);
    // The content is 2000 px high, more than any window height tried, so the sheet is always
    // pressed against its limit. The QPointer becomes null when the sheet is deleted, which the
    // end of the loop waits for.
    QPointer<BottomSheet> sheet = BottomSheet::open(&window, scroll, {.maxHeightFraction = fraction});
    for (const int height : {700, 600, 300}) {
      SCOPED_TRACE(height);
      window.resize(480, height);
      QApplication::processEvents();
      const QRect panel = sheet->panel()->geometry();
      // QRect::bottom() is top + height - 1, so height - 1 means flush with the window's lower
      // edge.
      EXPECT_EQ(panel.bottom(), height - 1);
      // The larger of two limits holds. With fraction 0.9 and a height of 700 the panel may take
      // 630 px, so its top is at 70 or lower; with fraction 1.0 the second term is 0 and only the
      // fixed margin is left.
      EXPECT_GE(panel.top(), std::max<int>(kBottomSheetTopMargin, height - static_cast<int>(height * fraction)));
    }
    sheet->dismiss();
    // The old sheet has to be gone before the window is enlarged again and the next one is opened
    // in it.
    EXPECT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
    window.resize(480, 700);
  }
}

TEST_F(BlocksTest, BottomSheetSitsAtTheBottomAndClosesByEscapeOrDrag) {
  QWidget window;
  window.resize(500, 600);
  window.show();
  for (bool draggable : {false, true}) {
    auto* content = new QLabel(QStringLiteral("내용"));
    content->setFixedHeight(200);
    QPointer<BottomSheet> sheet = BottomSheet::open(&window, content, {.draggable = draggable});
    QApplication::processEvents();
    EXPECT_EQ(sheet->panel()->geometry().bottom(), window.height() - 1);
    QSignalSpy closed(sheet.data(), &BottomSheet::closed);
    // Dragging the handle down by more than a third of the panel.
    QWidget* panel = sheet->panel();
    // The point lies 10 px below the panel's top, on the handle. With content 200 px high, the
    // pull of 150 px is more than a third of the panel as long as the panel stays under 450 px.
    const QPoint handle(panel->width() / 2, 10);
    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    // A move event changes no button, hence NoButton, but it must list the held left button among
    // its buttons; that is how a widget tells a drag from a plain hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(handle + QPoint(0, 150)),
                     panel->mapToGlobal(QPointF(handle + QPoint(0, 150))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, handle + QPoint(0, 150));
    EXPECT_EQ(closed.count(), draggable ? 1 : 0);
    // The fixed sheet has ignored the drag and is still open, so it can be closed by Escape here.
    // The draggable one is already closing and must not get a second signal.
    if (!draggable) {
      QTest::keyClick(sheet.data(), Qt::Key_Escape);
      ASSERT_EQ(closed.count(), 1);
      EXPECT_FALSE(closed.at(0).at(0).toBool());
    }
    EXPECT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
  }
}

namespace {
// The outcome stays empty while the wait is pending, which separates "not ended" from "ended with
// false". It is written through a raw pointer, so the caller's variable has to outlive the
// coroutine. The QPointer is taken by value and lives in the coroutine's frame.
QCoro::Task<> recordClosing(QPointer<BottomSheet> sheet, std::optional<bool>* outcome) {
  *outcome = co_await BottomSheet::waitClosed(sheet);
}
}  // namespace

TEST_F(BlocksTest, AWaitOnASheetEndsHoweverTheSheetGoes) {
  struct Case {
    const char* how;
    // The window's owner is passed by reference so that a case can destroy the window itself and
    // the sheet along with it.
    std::function<void(BottomSheet&, std::unique_ptr<QWidget>&)> end;
    bool accepted;
  };
  const Case cases[] = {
      {"accepted", [](BottomSheet& s, auto&) { s.dismiss(true); }, true},
      {"escape", [](BottomSheet& s, auto&) { QTest::keyClick(&s, Qt::Key_Escape); }, false},
      // Gone without closing: the wait must still end, or its coroutine is never freed.
      {"deleted", [](BottomSheet& s, auto&) { delete &s; }, false},
      {"window closed", [](BottomSheet&, std::unique_ptr<QWidget>& window) { window.reset(); }, false},
      {"deleted later", [](BottomSheet& s, auto&) { s.deleteLater(); }, false},
  };
  for (const Case& c : cases) {
    auto window = std::make_unique<QWidget>();
    window->resize(500, 600);
    window->show();
    QPointer<BottomSheet> sheet = BottomSheet::open(window.get(), new QLabel(QStringLiteral("내용")));
    std::optional<bool> outcome;
    spawn(recordClosing(sheet, &outcome));
    QApplication::processEvents();
    // The wait must really be pending before the case ends the sheet; otherwise a wait that
    // returned at once would pass unnoticed.
    ASSERT_FALSE(outcome) << c.how;
    c.end(*sheet, window);
    // The wait can end before the sheet object is deleted, so both are awaited before the window
    // leaves scope.
    EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value() && sheet.isNull(); })) << c.how;
    EXPECT_EQ(outcome, std::optional<bool>(c.accepted)) << c.how;
  }
  // A sheet already gone ends the wait at once.
  std::optional<bool> outcome;
  spawn(recordClosing(nullptr, &outcome));
  // No event pass comes between spawn and this check: for a null sheet the coroutine must finish
  // inside the spawn call itself.
  EXPECT_EQ(outcome, std::optional<bool>(false));
}

namespace {
// The wait yields no value, so a flag is all there is to record. As with the sheet, `ended` is a
// caller's local and must outlive the coroutine.
QCoro::Task<> recordPresented(QWidget* context, QWidget* panel, bool* ended) {
  co_await presentResponsive(context, panel);
  *ended = true;
}
}  // namespace

// A wide page shows the panel as a dialog; the wait ends however the dialog goes.
TEST_F(BlocksTest, AWaitOnAResponsiveDialogEndsHoweverItGoes) {
  const struct {
    const char* how;
    std::function<void(QDialog&, std::unique_ptr<QWidget>&)> end;
  } cases[] = {
      {"accepted", [](QDialog& d, auto&) { d.accept(); }},
      {"rejected", [](QDialog& d, auto&) { d.reject(); }},
      // Gone without finishing: the wait must still end, or its coroutine is never freed.
      {"deleted", [](QDialog& d, auto&) { delete &d; }},
      {"window closed", [](QDialog&, std::unique_ptr<QWidget>& window) { window.reset(); }},
  };
  for (const auto& c : cases) {
    auto window = std::make_unique<QWidget>();
    // At 1000 px the page counts as wide, which makes presentResponsive choose the dialog.
    window->resize(1000, 700);
    window->show();
    bool ended = false;
    spawn(recordPresented(window.get(), new QLabel(QStringLiteral("내용")), &ended));
    QApplication::processEvents();
    // The search finds the dialog only because it is a descendant of the window; the "window
    // closed" case relies on the same tie, as resetting the window must take the dialog with it.
    auto* dialog = window->findChild<QDialog*>();
    ASSERT_TRUE(dialog) << c.how;
    ASSERT_FALSE(ended) << c.how;
    c.end(*dialog, window);
    EXPECT_TRUE(test::waitUntil([&] { return ended; })) << c.how;
  }
}

namespace {
// Presses the sheet's handle, moves by `dy` and lets go.
void dragSheetHandle(BottomSheet& sheet, int dy) {
  QWidget* panel = sheet.panel();
  const QPoint handle(panel->width() / 2, 10);
  QTest::mousePress(panel, Qt::LeftButton, {}, handle);
  const QPoint to = handle + QPoint(0, dy);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), panel->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(panel, &move);
  QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
}
}  // namespace

TEST_F(BlocksTest, AResizableSheetOpensAtItsShareAndDragsBetweenItsBounds) {
  QWidget window;
  window.resize(500, 1000);
  window.show();
  auto* content = new QLabel(QStringLiteral("내용"));
  content->setFixedHeight(100);  // the content's own height does not decide
  QPointer<BottomSheet> sheet = BottomSheet::open(
      &window, content,
      {.draggable = true, .maxHeightFraction = 0.95, .initialHeightFraction = 0.75, .minHeightFraction = 0.25});
  QApplication::processEvents();
  // 0.75 of the window's 1000 px, although the content asks for only 100.
  EXPECT_EQ(sheet->panel()->height(), 750);
  QSignalSpy closed(sheet.data(), &BottomSheet::closed);
  // A negative dy pulls up. Each step starts from the height the last one left: 750 + 100 = 850;
  // 850 + 300 is capped at 950; 950 - 600 = 350; 350 + 50 = 400; 400 - 200 would be 200 and is
  // raised to the minimum, 0.25 × 1000 = 250; a pull of 40 would give 210 and returns to 250.
  struct Step {
    int dy;
    int height;
  };
  // Up to the maximum (0.95 of 1000, and the 48 px strip above), down to the minimum, a short pull below
  // it snaps back to the minimum.
  for (const Step& step :
       {Step{-100, 850}, Step{-300, 950}, Step{600, 350}, Step{-50, 400}, Step{200, 250}, Step{40, 250}}) {
    dragSheetHandle(*sheet, step.dy);
    QApplication::processEvents();
    EXPECT_EQ(sheet->panel()->height(), step.height) << step.dy;
    EXPECT_EQ(sheet->panel()->geometry().bottom(), window.height() - 1) << step.dy;
  }
  EXPECT_EQ(closed.count(), 0);
  // The height is a share of the window: it follows a resize.
  window.resize(500, 800);
  QApplication::processEvents();
  // The sheet was resting at its minimum share, so it is now 0.25 × 800 = 200 px high.
  EXPECT_EQ(sheet->panel()->height(), 200);
  // Pulled well below the minimum, it closes.
  dragSheetHandle(*sheet, 150);
  // From 200 px the pull leaves 50, far enough under the minimum to close rather than snap back as
  // the 40 px pull did.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
}

TEST_F(BlocksTest, HoverCardWaitsBeforeShowingAndHiding) {
  auto clock = std::make_shared<FakeClock>();
  // From here the delays pass only when the test advances the clock. The inner block destroys the
  // window and its anchor before the global clock is reset at the end.
  Clock::setInstance(clock);
  {
    QWidget window;
    window.resize(600, 400);
    auto* anchor = new QLabel(QStringLiteral("H7225"), &window);
    anchor->setGeometry(20, 20, 80, 24);
    window.show();
    auto& host = HoverCardHost::instance();
    int built = 0;
    auto content = [&] {
      ++built;
      return new QLabel(QStringLiteral("카드"));
    };
    host.requestShow(anchor, content);
    // 349 and then 1 ms pin the show delay to 350 ms; 249 and 250 below do the same for hiding.
    clock->advance(std::chrono::milliseconds(349));
    EXPECT_FALSE(host.isShown());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(host.isShown());
    EXPECT_EQ(built, 1);
    EXPECT_GE(host.card()->y(), anchor->geometry().bottom());

    host.requestHide();
    clock->advance(std::chrono::milliseconds(249));
    EXPECT_TRUE(host.isShown());
    host.requestShow(anchor, content);  // back on the anchor: stays
    // Asking again for the same anchor cancels the pending hide: 500 ms is twice the hide delay
    // and the card still stands. `built` stays at 1, so the card on screen is kept, not rebuilt.
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(host.isShown());
    EXPECT_EQ(built, 1);
    host.requestHide();
    clock->advance(std::chrono::milliseconds(250));
    EXPECT_FALSE(host.isShown());

    // A pointer that leaves before the delay shows nothing.
    host.requestShow(anchor, content);
    clock->advance(std::chrono::milliseconds(200));
    // The request is dropped 200 ms into its 350. The next 500 ms pass the old deadline, and the
    // unchanged `built` shows that the builder is not called before the delay has run out.
    host.requestHide();
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(host.isShown());
    EXPECT_EQ(built, 1);
  }
  Clock::setInstance(nullptr);
}

TEST(HoverCardPlacement, BesideThePointerAndInsideTheWindow) {
  struct Case {
    const char* what;
    QSize window, card;
    QPoint pointer, expected;
  };
  // The wanted place is x - 24, y + 18. At the right edge 790 - 24 = 766 would overflow, so x
  // becomes 800 - 300 - 8 = 492. Near the bottom 518 + 200 exceeds 600, so the card goes above:
  // 500 - 12 - 200 = 288. In the low window going above gives -112, which is raised to 8. In the
  // narrow window the right limit would be -108, so the left limit of 8 has the last word.
  const Case cases[] = {
      {"below the pointer, 24 to its left", {800, 600}, {300, 200}, {200, 100}, {176, 118}},
      {"at the right edge: 8 clear of it", {800, 600}, {300, 200}, {790, 100}, {492, 118}},
      {"at the left edge: at 8", {800, 600}, {300, 200}, {10, 100}, {8, 118}},
      {"near the bottom: above, its bottom 12 over the pointer", {800, 600}, {300, 200}, {200, 500}, {176, 288}},
      {"a window lower than the card: its top at 8", {800, 150}, {300, 200}, {200, 100}, {176, 8}},
      {"a window narrower than the card: at 8", {200, 600}, {300, 200}, {100, 100}, {8, 118}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hoverCardPosition(c.window, c.card, c.pointer), c.expected) << c.what;
}

namespace {

// A window with two triggers and the fake clock; the card's builds are counted by name.
struct HoverStage {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  QWidget window;
  QLabel* first;
  QLabel* second;
  QStringList built;
  HoverStage() {
    // The clock is replaced before anything can be scheduled, so no delay of a test runs on real
    // time.
    Clock::setInstance(clock);
    window.resize(800, 600);
    // The window owns both labels. A test may delete one itself, since a QObject leaves its
    // parent's list when destroyed.
    first = new QLabel(QStringLiteral("1"), &window);
    first->setGeometry(100, 100, 30, 20);
    second = new QLabel(QStringLiteral("2"), &window);
    second->setGeometry(300, 100, 30, 20);
    window.show();
    QApplication::processEvents();
  }
  ~HoverStage() {
    // This body runs before the members are destroyed, so the shared host drops its card while the
    // window, and the stage the builders point to, still exist. Only then is the clock given back.
    HoverCardHost::instance().hide();
    QApplication::processEvents();
    Clock::setInstance(nullptr);
  }
  // The returned builder notes its name when the host calls it, not when it is scheduled, so
  // `built` lists the cards really made. It captures the stage, which must therefore outlive any
  // pending request.
  HoverCardHost::Builder card(const QString& name) {
    return [this, name] {
      built << name;
      auto* label = new QLabel(name);
      label->setObjectName(QStringLiteral("card-") + name);
      return label;
    };
  }
  // Finds the label by the object name that card() gave it. An empty string means no visible card,
  // while "?" means a card with no such label in it, so the two failures read differently.
  QString shownName() const {
    auto* card = HoverCardHost::instance().card();
    if (!card || !card->isVisible()) return {};
    for (auto* l : card->findChildren<QLabel*>())
      if (l->objectName().startsWith(QStringLiteral("card-"))) return l->text();
    return QStringLiteral("?");
  }
  void ms(int n) { clock->advance(std::chrono::milliseconds(n)); }
};

}  // namespace

TEST_F(BlocksTest, HoverCardFollowsThePointerAcrossTriggersAndOntoTheCard) {
  HoverStage s;
  auto& host = HoverCardHost::instance();
  // Passing over two triggers quickly: only the second, 350 ms after entering it.
  host.scheduleShow(s.first, {5, 5}, s.card(QStringLiteral("one")));
  // The first card would be due in another 150 ms. It never appears in `built`, so the switch to
  // the second trigger cancelled it and began a full new delay.
  s.ms(200);
  host.scheduleHide();
  host.scheduleShow(s.second, {5, 5}, s.card(QStringLiteral("two")));
  s.ms(349);
  EXPECT_EQ(s.shownName(), QString());
  s.ms(1);
  EXPECT_EQ(s.shownName(), QStringLiteral("two"));
  EXPECT_EQ(s.built, QStringList{QStringLiteral("two")});
  // Placed for the pointer (305, 105 in the window): 24 left, 18 below; the shadow margin lies outside.
  const QRect card = host.card()->geometry().adjusted(4, 4, -4, -4);
  EXPECT_EQ(card.topLeft(), QPoint(281, 123));

  // Off the trigger and onto the card within 250 ms: it stays, however long the pointer rests there.
  host.scheduleHide();
  s.ms(100);
  // No real pointer moves in the test, so the host learns of the card being entered and left only
  // through these events.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(host.card(), &enter);
  s.ms(1000);
  EXPECT_TRUE(host.isShown());
  // Off the card: gone 250 ms later.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(host.card(), &leave);
  s.ms(249);
  EXPECT_TRUE(host.isShown());
  s.ms(1);
  EXPECT_FALSE(host.isShown());

  // A trigger asking for a shorter delay gets it; a trigger hidden meanwhile shows nothing.
  host.scheduleShow(s.first, {5, 5}, s.card(QStringLiteral("quick")), std::chrono::milliseconds(200));
  s.ms(200);
  EXPECT_EQ(s.shownName(), QStringLiteral("quick"));
  host.scheduleShow(s.second, {5, 5}, s.card(QStringLiteral("gone")));
  // The request is already pending when its trigger is hidden. The 400 ms go past the 350 ms
  // delay, so the trigger is evidently checked when the time comes, and the card already on screen
  // is left alone.
  s.second->hide();
  s.ms(400);
  EXPECT_EQ(s.shownName(), QStringLiteral("quick")) << "the hidden trigger's card never came";
  // The view that asked for a card takes it along when it goes.
  host.show(s.first, {5, 5}, s.card(QStringLiteral("owned")));
  delete s.first;
  // The clock is not advanced here: the card must go with its trigger at once, not after the hide
  // delay.
  EXPECT_FALSE(host.isShown());
}

TEST_F(BlocksTest, APinnedCardStaysUntilATapBesideItOrEscape) {
  HoverStage s;
  auto& host = HoverCardHost::instance();
  QSignalSpy hidden(&host, &HoverCardHost::hidden);
  host.show(s.first, {5, 5}, s.card(QStringLiteral("pinned")), true);
  ASSERT_TRUE(host.isPinned());
  // The pointer leaving the trigger or the card keeps it.
  host.scheduleHide();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(host.card(), &leave);
  s.ms(1000);
  EXPECT_TRUE(host.isPinned());
  // A tap on the card's content keeps it; a tap beside it closes it.
  QWidget* content = host.card()->findChild<QLabel*>(QStringLiteral("card-pinned"));
  ASSERT_NE(content, nullptr);
  QTest::mouseClick(content, Qt::LeftButton, {}, content->rect().center());
  EXPECT_TRUE(host.isPinned());
  // A pinned card sits in a layer as large as the window, which catches the taps beside it. An
  // ordinary hover card is a direct child of the window, as the end of this test checks.
  QWidget* layer = host.card()->parentWidget();
  ASSERT_EQ(layer->objectName(), QStringLiteral("hover-card-layer"));
  EXPECT_EQ(layer->geometry(), s.window.rect()) << "the closing layer covers the window";
  // The card's left edge is at 105 - 24 = 81, and even at its full 360 px it ends at 441, so x =
  // 700 is beside it.
  QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_FALSE(host.isShown());
  EXPECT_EQ(hidden.count(), 1);

  // Escape, wherever the focus is.
  host.show(s.first, {5, 5}, s.card(QStringLiteral("again")), true);
  ASSERT_TRUE(host.isPinned());
  // A QLabel takes no focus by default, so the policy comes first. The key then goes to a widget
  // that has nothing to do with the card.
  s.second->setFocusPolicy(Qt::StrongFocus);
  s.second->setFocus();
  QTest::keyClick(s.second, Qt::Key_Escape);
  EXPECT_FALSE(host.isShown());
  // A hover card after it is an ordinary one again.
  host.show(s.first, {5, 5}, s.card(QStringLiteral("hover")));
  EXPECT_FALSE(host.isPinned());
  EXPECT_EQ(host.card()->parentWidget(), &s.window);
}

TEST_F(BlocksTest, AHoverCardKeepsToItsBoxAndShowsAFailedBuildAsOneLine) {
  HoverStage s;
  auto& host = HoverCardHost::instance();
  // A tall, wide content: the card stays within 360 × 420 (and its shadow) and scrolls.
  host.show(s.first, {5, 5}, [] {
    auto* tall = new QLabel(QStringLiteral("긴 내용 ").repeated(400));
    tall->setWordWrap(true);
    return tall;
  });
  ASSERT_TRUE(host.isShown());
  // The extra 8 px are the shadow margin, 4 on each side.
  EXPECT_LE(host.card()->width(), HoverCardHost::kMaxWidth + 8);
  EXPECT_LE(host.card()->height(), HoverCardHost::kMaxHeight + 8);
  auto* scroll = host.card()->findChild<QScrollArea*>(QStringLiteral("hover-card-scroll"));
  ASSERT_NE(scroll, nullptr);
  // The scroll bar's range is known only after the content has been laid out.
  QApplication::processEvents();
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the rest scrolls inside the box";

  // A builder that throws: its message is the card's one line.
  host.show(s.first, {5, 5}, []() -> QWidget* { throw LocalizedError(QStringLiteral("자료를 읽지 못했습니다.")); });
  // The exception does not leave show(): the host catches it and still opens a card. The lambda
  // names its return type because it only throws and would otherwise be deduced as returning void.
  ASSERT_TRUE(host.isShown());
  auto* error = host.card()->findChild<QLabel*>(QStringLiteral("hover-card-error"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QStringLiteral("자료를 읽지 못했습니다."));
}

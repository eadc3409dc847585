/*
 * Tests parallels that can stand at a place of their own. The first tests call the position
 * functions directly and read the result from the state. The later ones build a real
 * ReaderTextArea, switch it between linked and separate through the parallelLinked setting, and
 * click the pane headers. Both check that moving a parallel leaves the main place alone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "panes_fixture.h"
#include "reader/reader_state.h"
#include "reader/ui/pane_positions.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/separate_panes.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Opens one main version with two parallels, so slot 0 is en-b and slot 1 is en-c. The installed
// books include the neighbours 39 and 40 and both ends, 1 and 66, which the moves between books
// need.
class PanePositionsTest : public test::PanesTest {
 protected:
  PanePositionsTest() {
    install("ko-a", "ko", {1, 39, 40, 66}, 4);
    install("en-b", "en", {1, 39, 40, 66}, 4);
    install("en-c", "en", {1, 39, 40, 66}, 4);
    open("ko-a", {"en-b", "en-c"});
  }
  // The index is not checked: with two parallels it must be 0 or 1.
  std::pair<int, int> slot(int i) { return currentPanePositions(controller)[static_cast<size_t>(i)]; }
};

// Going forward from 39:4 lands on 40:1, and going back lands on the last chapter of the earlier
// book, not its first.
TEST_F(PanePositionsTest, PanesStartAtTheCurrentChapterAndMoveAcrossBooks) {
  EXPECT_EQ(slot(0), (std::pair{1, 1}));
  EXPECT_EQ(slot(1), (std::pair{1, 1}));
  setPanePosition(controller, 0, 39, 4);  // the last chapter of Malachi
  movePaneChapter(controller, 0, +1);
  EXPECT_EQ(slot(0), (std::pair{40, 1}));
  movePaneChapter(controller, 0, -1);
  EXPECT_EQ(slot(0), (std::pair{39, 4}));
  setPanePosition(controller, 1, 66, 22);
  // Of the three calls that follow, just the jump to 1:1 changes a position. The two moves past an
  // end must stay silent, hence one more notification and not three.
  const int before = notifications;
  movePaneChapter(controller, 1, +1);
  EXPECT_EQ(slot(1), (std::pair{66, 22})) << "nothing after Revelation 22";
  setPanePosition(controller, 1, 1, 1);
  movePaneChapter(controller, 1, -1);
  EXPECT_EQ(slot(1), (std::pair{1, 1})) << "nothing before Genesis 1";
  EXPECT_EQ(notifications, before + 1);
  EXPECT_EQ(state().chapter, 1) << "the main place never moves";
}

// Chapter 99 of book 40 becomes 28 and chapter 0 becomes 1. A book outside the list has no known
// last chapter to clamp to, so its chapter stays and its label shows the bare number.
TEST_F(PanePositionsTest, PositionsAreClampedAndOtherSlotsIgnored) {
  setPanePosition(controller, 1, 40, 99);
  EXPECT_EQ(slot(1), (std::pair{40, 28}));
  setPanePosition(controller, 1, 40, 0);
  EXPECT_EQ(slot(1), (std::pair{40, 1}));
  setPanePosition(controller, 1, 70, 5);
  EXPECT_EQ(slot(1), (std::pair{70, 5})) << "a book the list lacks keeps its chapter";
  const int before = notifications;
  // Slots 2 and -1 lie just outside the two parallels; they change nothing and notify nobody.
  setPanePosition(controller, 2, 1, 2);
  setPanePosition(controller, -1, 1, 2);
  EXPECT_EQ(notifications, before);
  EXPECT_EQ(paneLabel(controller, 40, 5), "마 5장");
  EXPECT_EQ(paneLabel(controller, 70, 5), "70 5장");
  EXPECT_TRUE(paneRows(controller, 5).empty());
  setPanePosition(controller, 0, 39, 2);
  // The fixture writes version and place into each text, which proves that the rows come from en-b
  // at the pane's own place, not the main one.
  const auto rows = paneRows(controller, 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.front().text, "en-b 39:2:1");
}

TEST_F(PanePositionsTest, LinkedOrSeparateByTheSettingAndStackedByWidth) {
  ReaderTextArea area(controller, nullptr, textActions);
  show(area, 1100, 600);
  EXPECT_FALSE(area.isSeparate()) << "parallelLinked missing means linked";
  EXPECT_EQ(area.currentList()->inlineParallelCount(), 2);

  // The area switches after the notification, not through the write to the settings alone; the
  // events are then processed so that the new panes are laid out.
  settings().setBool("parallelLinked", false);
  controller.notifyListeners();
  QApplication::processEvents();
  ASSERT_TRUE(area.isSeparate());
  SeparatePanes& panes = *area.separatePanes();
  EXPECT_EQ(panes.paneCount(), 3);
  EXPECT_EQ(area.currentList()->inlineParallelCount(), 0) << "the first pane has no inline parallels";
  EXPECT_TRUE(panes.sideBySide());
  // Three panes need 1020, or 340 each, so one pixel less stacks them.
  area.resize(1019, 600);
  QApplication::processEvents();
  EXPECT_FALSE(panes.sideBySide());
  area.resize(1020, 600);
  QApplication::processEvents();
  EXPECT_TRUE(panes.sideBySide());

  // "다음 장" of one parallel moves only that pane, and it starts at its top.
  PaneHeader& header = *panes.header(0);
  EXPECT_EQ(header.labelButton()->objectName(), "pane-ref-0");
  EXPECT_EQ(header.labelButton()->text(), "창 1장");
  // The identity holds slot, version and place, so it changes with the chapter, as the check after
  // the click shows.
  EXPECT_EQ(panes.parallelPane(0)->identity(), "pane-0-en-b-(1, 1)");
  QTest::mouseClick(header.nextButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(slot(0), (std::pair{1, 2}));
  EXPECT_EQ(slot(1), (std::pair{1, 1}));
  EXPECT_EQ(state().chapter, 1);
  EXPECT_EQ(panes.parallelPane(0)->identity(), "pane-0-en-b-(1, 2)");
  EXPECT_EQ(panes.header(0)->labelButton()->text(), "창 2장");
  EXPECT_FALSE(panes.header(-1)->previousButton()->isEnabled()) << "Genesis 1 has nothing before it";
  EXPECT_TRUE(panes.header(0)->previousButton()->isEnabled());

  // The go-to panel of a parallel hands the pick to that pane only.
  std::optional<int> startBook;
  // Stands in for the panel: it notes the book it was opened at and picks 40:5 at once, so no
  // window waits for input.
  textActions->goToPanel = [&](QWidget*, AppController&, std::optional<int> book, std::function<void(int, int)> pick) {
    startBook = book;
    if (pick) pick(40, 5);
  };
  QTest::mouseClick(panes.header(1)->labelButton(), Qt::LeftButton);
  EXPECT_EQ(startBook, 1);
  EXPECT_EQ(slot(1), (std::pair{40, 5}));
  EXPECT_EQ(state().book, 1);

  settings().setBool("parallelLinked", true);
  controller.notifyListeners();
  QApplication::processEvents();
  EXPECT_FALSE(area.isSeparate());
}

// Both lists exist while the panes are separate. The target verse must reach the one on screen,
// and the hidden one must not take it.
TEST_F(PanePositionsTest, TheShownListTakesTheTargetVerse) {
  settings().setBool("parallelLinked", false);
  ReaderTextArea area(controller, nullptr, textActions);
  show(area, 1100, 600);
  ASSERT_TRUE(area.isSeparate());
  goToChapter(controller, 1, 2, 3);
  QApplication::processEvents();
  EXPECT_EQ(area.currentList()->flashVerse(), 3);
  EXPECT_FALSE(area.linkedList()->flashVerse()) << "the hidden linked list leaves it alone";
  EXPECT_TRUE(area.separatePanes()->parallelPane(0)->view()->paragraphs().size() == 3u);
}

}  // namespace
}  // namespace tarvene

/*
 * Checks moving between chapters and the reading history kept in the settings. goToChapter loads
 * the rows, updates selection, flash and target verse, records the place and notifies; the next
 * and previous steps move on from the current book and chapter. The tests read the shared
 * controller state, the stored "history" list and the notification count to see which of these
 * effects took place.
 */
#include <gtest/gtest.h>

#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader_fixture.h"

namespace tarvene {
namespace {

class NavigationTest : public test::ReaderTest {
 protected:
  NavigationTest() {
    registry->addCore(test::standardCore());
    openCoreModule(controller);
    install("kjv", "en", {1, 5, 65, 66}, 3);
    openBibleVersion(controller, "kjv");
    // The place is set directly, not through goToChapter, so each test starts with an empty
    // history and no notifications counted.
    state().book = 5;
    state().chapter = 2;
  }
  QStringList history() { return settings().textList("history"); }
};

TEST_F(NavigationTest, SameChapterKeepsTheSelection) {
  state().selectedVerses = {1, 2};
  state().flashVerse = 1;
  goToChapter(controller, 5, 2, 3);
  EXPECT_EQ(state().selectedVerses, (std::set<int>{1, 2}));
  EXPECT_EQ(state().flashVerse, 3);
  EXPECT_EQ(state().targetVerse, 3);

  // Without a verse the scroll target is cleared but the flash stays, and the listeners are still
  // notified.
  goToChapter(controller, 5, 2);
  EXPECT_EQ(state().selectedVerses, (std::set<int>{1, 2}));
  EXPECT_EQ(state().flashVerse, 3) << "kept without a verse";
  EXPECT_FALSE(state().targetVerse);
  EXPECT_EQ(notifications, 2);
}

TEST_F(NavigationTest, AnotherChapterClearsSelectionAndSwitchesToTheReader) {
  state().selectedVerses = {1};
  state().flashVerse = 1;
  state().targetVerse = 1;
  controller.section = Section::notes;
  goToChapter(controller, 1, 3);
  EXPECT_TRUE(state().selectedVerses.empty());
  EXPECT_FALSE(state().flashVerse);
  EXPECT_FALSE(state().targetVerse);
  EXPECT_EQ(controller.section, Section::bible);
  EXPECT_EQ(state().rows.front().text, "kjv 1:3:1");
  EXPECT_EQ(notifications, 1);

  goToChapter(controller, 5, 1, 2);
  EXPECT_EQ(state().flashVerse, 2);
  EXPECT_EQ(state().targetVerse, 2);
}

// Book 8 ends at chapter 4, so 99 becomes 4, and the history must hold the chapter shown, not the
// one asked for.
TEST_F(NavigationTest, RecordsTheClampedChapter) {
  goToChapter(controller, 8, 99);
  EXPECT_EQ(state().chapter, 4);
  EXPECT_EQ(history().first(), "8:4");
}

// Loading comes before recording and notifying, so a closed version makes the call throw with
// neither done.
TEST_F(NavigationTest, LoadErrorsReachTheCallerBeforeHistoryAndNotification) {
  state().currentVersion->close();
  EXPECT_ANY_THROW(goToChapter(controller, 1, 1));
  EXPECT_TRUE(history().isEmpty());
  EXPECT_EQ(notifications, 0);
}

// Only the front entry is compared: a neighbouring chapter of the same book replaces it, anything
// else goes on top, and an older duplicate is removed. So 1:5 after 1:3 is added, being two
// chapters on, and 1:4 then replaces 1:5 but leaves 1:3 behind it.
TEST_F(NavigationTest, HistoryMergesChapterByChapterReading) {
  const struct {
    int book, chapter;
    QStringList after;
  } steps[] = {
      {1, 1, {"1:1"}},
      {1, 2, {"1:2"}},
      {1, 3, {"1:3"}},
      {19, 23, {"19:23", "1:3"}},
      {1, 3, {"1:3", "19:23"}},
      {1, 5, {"1:5", "1:3", "19:23"}},
      {1, 4, {"1:4", "1:3", "19:23"}},
  };
  for (const auto& step : steps) {
    recordReadingHistory(controller, step.book, step.chapter);
    EXPECT_EQ(history(), step.after) << step.book << ":" << step.chapter;
  }
}

TEST_F(NavigationTest, HistoryKeepsThirtyAndLeavesMalformedEntriesAlone) {
  QStringList full;
  for (int i = 1; i <= 30; ++i) full << QString("%1:%2").arg(i).arg(1);
  settings().setStringList("history", full);
  recordReadingHistory(controller, 40, 5);
  ASSERT_EQ(history().size(), 30);
  EXPECT_EQ(history().first(), "40:5");
  // The list was full, so the new entry pushes out 30:1 at the end.
  EXPECT_EQ(history().last(), "29:1");

  settings().setStringList("history", {"5:9", "2:2"});
  recordReadingHistory(controller, 5, 10);
  EXPECT_EQ(history(), (QStringList{"5:10", "2:2"}));

  settings().setStringList("history", {"5:10", "2:2", "7:7"});
  recordReadingHistory(controller, 2, 2);
  EXPECT_EQ(history(), (QStringList{"2:2", "5:10", "7:7"}));

  // A front entry that is not exactly two numbers is never merged: "5:9:1" must not pass for 5:9,
  // so it stays behind the new 5:10.
  for (const char* front : {"5:9:1", "5", "x:9", "5:y"}) {
    settings().setStringList("history", {QString::fromUtf8(front)});
    recordReadingHistory(controller, 5, 10);
    EXPECT_EQ(history(), (QStringList{"5:10", QString::fromUtf8(front)})) << front;
  }
  settings().setStringList("history", {"5:10", "bad", "1:2:3", "43:3"});
  EXPECT_EQ(recentPlaces(controller), (std::vector<std::pair<int, int>>{{5, 10}, {43, 3}}));
}

TEST_F(NavigationTest, NextAndPreviousChapterAcrossBooks) {
  state().book = 66;
  state().chapter = 22;
  EXPECT_FALSE(hasNextChapter(controller));
  goToNextChapter(controller);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(state().book, 66);

  state().book = 65;
  state().chapter = 1;
  EXPECT_TRUE(hasNextChapter(controller));
  goToNextChapter(controller);
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(66, 1));
  goToNextChapter(controller);
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(66, 2));

  // Going back from the first chapter of a book lands on the last chapter of the one before, here
  // 1:50; at 1:1 nothing happens, not even a notification.
  goToChapter(controller, 2, 1);
  goToPreviousChapter(controller);
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(1, 50));
  goToPreviousChapter(controller);
  EXPECT_EQ(std::pair(state().book, state().chapter), std::pair(1, 49));
  goToChapter(controller, 1, 1);
  const int before = notifications;
  goToPreviousChapter(controller);
  EXPECT_EQ(notifications, before);
}

}  // namespace
}  // namespace tarvene

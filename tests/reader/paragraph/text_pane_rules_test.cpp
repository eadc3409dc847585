/*
 * Checks the layout, swipe and text selection rules as plain functions, without a widget or a
 * controller. Most cases sit right on either side of a limit, so a change from "at least" to
 * "above" shows up as a failure.
 */
#include <gtest/gtest.h>

#include "reader/ui/text_pane_rules.h"

namespace tarvene {
namespace {

// One parallel needs 660 for columns and three need 1260, both limits included. Separate panes
// need 340 each, which makes 680 for two and 1020 for three.
TEST(TextPaneRules, ColumnsAndSidePanesByWidth) {
  EXPECT_TRUE(useColumnsLayout(1, 700));
  EXPECT_TRUE(useColumnsLayout(1, 660));
  EXPECT_FALSE(useColumnsLayout(1, 659));
  EXPECT_FALSE(useColumnsLayout(1, 650));
  EXPECT_FALSE(useColumnsLayout(0, 5000)) << "no parallel, no columns";
  EXPECT_TRUE(useColumnsLayout(3, 1260));
  EXPECT_FALSE(useColumnsLayout(3, 1259));
  EXPECT_TRUE(panesSideBySide(3, 1020));
  EXPECT_FALSE(panesSideBySide(3, 1019));
  EXPECT_TRUE(panesSideBySide(2, 680));
  EXPECT_EQ(verseListMaxContentWidth(2, true), 2100);
  EXPECT_EQ(verseListMaxContentWidth(2, false), 820);
  // The spare width is shared by both sides: (1000 - 820) / 2 = 90. At 800 the content is wider
  // than the space, so the least insets of 12 remain.
  EXPECT_EQ(centeredInsets(1000, 820, 12, 12), (std::pair{90, 90}));
  EXPECT_EQ(centeredInsets(800, 820, 12, 12), (std::pair{12, 12}));
}

// A positive speed goes back and a negative one forward, each blocked at its own end of the Bible.
// The speed must be above 400 in size, so 400 itself does nothing.
TEST(TextPaneRules, SwipeNeedsTouchSpeedAndSomewhereToGo) {
  struct Case {
    double velocity;
    bool touch, atFirst, hasNext;
    SwipeAction expected;
  };
  const Case cases[] = {
      {500, true, false, true, SwipeAction::previousChapter},
      {-500, true, false, true, SwipeAction::nextChapter},
      {500, true, true, true, SwipeAction::none},     // Genesis 1
      {-500, true, false, false, SwipeAction::none},  // Revelation 22
      {-500, false, false, true, SwipeAction::none},  // a mouse drag never turns the chapter
      {400, true, false, true, SwipeAction::none},    // exactly 400 is not above it
      {-399, true, false, true, SwipeAction::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(swipeAction(c.velocity, c.touch, c.atFirst, c.hasNext), c.expected) << c.velocity;
}

// Spaces, quotes and punctuation around the word are dropped, while an apostrophe inside it stays,
// straight or curly. The result carries the language to look it up in. Several words, a long run
// of Chinese, Korean text and digits give nothing.
TEST(TextPaneRules, SingleLookupWord) {
  struct Case {
    const char* text;
    std::optional<std::pair<QString, QString>> expected;
  };
  const Case cases[] = {
      {"God’s", std::pair{QString::fromUtf8("God’s"), QStringLiteral("en")}},
      {" God's, ", std::pair{QStringLiteral("God's"), QStringLiteral("en")}},
      {"“light.”", std::pair{QStringLiteral("light"), QStringLiteral("en")}},
      {"In the beginning", std::nullopt},
      {"上帝", std::pair{QString::fromUtf8("上帝"), QStringLiteral("zh")}},
      {"起初神创造天地", std::nullopt},  // seven characters
      {"하나님", std::nullopt},
      {"123", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(singleLookupWord(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(TextPaneRules, SelectionMenuOffersWhatTheTextAllows) {
  // Keeps just the kinds of action, in menu order; the reference passed along does not matter
  // until the item texts are checked below.
  auto actions = [](const QString& text, bool lexicon) {
    std::vector<SelectionAction> out;
    for (const auto& item : selectionMenuItems(text, lexicon, QStringLiteral("창"), 1)) out.push_back(item.action);
    return out;
  };
  using A = SelectionAction;
  // A single word gets the word popup, while a longer English passage gets listening in its place.
  // Korean gets neither. The lexicon entry depends on the flag alone.
  EXPECT_EQ(actions(QString::fromUtf8("God’s"), false),
            (std::vector<A>{A::wordPopup, A::searchBible, A::dictionary, A::insertIntoNote}));
  EXPECT_EQ(actions(QStringLiteral("In the\n  beginning"), true),
            (std::vector<A>{A::listenEnglish, A::searchBible, A::dictionary, A::lexicon, A::insertIntoNote}));
  EXPECT_EQ(actions(QString::fromUtf8("태초에 하나님이"), false),
            (std::vector<A>{A::searchBible, A::dictionary, A::insertIntoNote}));
  // Replacing each "aaaa" with "aaa " turns 500 letters into 125 short words of the same total
  // length, so it is the length and not a single huge word that rules out listening.
  EXPECT_EQ(actions(QString(500, QLatin1Char('a')).replace(QLatin1String("aaaa"), QLatin1String("aaa ")), false),
            (std::vector<A>{A::searchBible, A::dictionary, A::insertIntoNote}))
      << "too long to be read aloud";
  EXPECT_EQ(actions(QString::fromUtf8("神"), false).front(), A::wordPopup);
  EXPECT_TRUE(selectionMenuItems(QStringLiteral("   "), true, {}, 1).empty());

  const QString passage =
      QStringLiteral("In the beginning was the Word, and the Word was with God, and the Word was God.");
  // The line break and the spaces after it collapse into one space in the item texts. The items
  // follow the order checked above: listening first, then the search, and the note last, with the
  // reference added.
  const auto items = selectionMenuItems(
      QStringLiteral("In the\n  beginning was the Word, and the Word was with God, and the Word was God."), false,
      QStringLiteral("요"), 1);
  EXPECT_EQ(items[0].text, passage);
  EXPECT_EQ(items[1].text.size(), 60) << "searches take the first 60 characters";
  EXPECT_EQ(items[1].text, passage.left(60));
  EXPECT_EQ(items.back().text, passage + " (요 1장)") << "the note takes the whole text";
}

}  // namespace
}  // namespace tarvene

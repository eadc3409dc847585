/*
 * Drives a verse list as a user would, with clicks, drags and resizes, and checks what its
 * paragraphs then look like and which actions it asks for. A test usually installs small Bibles,
 * opens one, shows a list at a chosen width, changes the shared reader state, calls
 * notifyListeners and turns the event loop before reading the result. That order matters, because
 * the list takes up state changes on a later turn. Verses whose sheet was requested collect in
 * sheetVerses. Links to word help, search and notes are global, so tests that set them put them
 * back through scope guards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <QScopeGuard>
#include "core/app_controller.h"
#include "core/routes.h"
#include "core/settings_store.h"
#include "core/ui/hover_card.h"
#include "notes/note_links.h"
#include "original/original_links.h"
#include "panes_fixture.h"
#include "reader/reader_state.h"
#include "speech/speech_controller.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

class VerseListTest : public test::PanesTest {};

// Follows one list through three modes: plain, selecting, and wide with the study pane.
// sheetVerses keeps growing through the test, so each check on it also proves which clicks opened
// nothing.
TEST_F(VerseListTest, TapOpensTheSheetTogglesASelectionOrMovesTheStudyPane) {
  install("ko-a", "ko", {1}, 2);
  open("ko-a");
  VerseList list(controller, true, nullptr, textActions);
  show(list, 800, 600);
  VerseListView& view = *list.view();

  // Paragraph indexes count from 0 and verses from 1, so index 1 is verse 2.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, 1));
  EXPECT_EQ(sheetVerses, std::vector<int>{2});

  // The selection mode follows from a non-empty set. Verse 3 is put in by hand, so the next tap on
  // verse 2 must add to it and give {2, 3}.
  state().selectedVerses = {3};
  controller.notifyListeners();
  QApplication::processEvents();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, 1));
  EXPECT_EQ(state().selectedVerses, (std::set<int>{2, 3})) << "a tap toggles while verses are selected";
  // The tap changed the state only. This turn lets the list rebuild, so the look and the check
  // marker read below belong to the new selection.
  QApplication::processEvents();
  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centreOf(view, 0));
  EXPECT_EQ(sheetVerses, std::vector<int>{2}) << "no right-click sheet during a selection";
  EXPECT_TRUE(list.paragraphForVerse(2)->look().kind == ParagraphBackground::selected);
  ASSERT_EQ(list.paragraphForVerse(2)->markers().size(), 1u);
  EXPECT_EQ(list.paragraphForVerse(2)->markers()[0].kind, MarkerKind::selectedCheck);

  state().selectedVerses.clear();
  controller.notifyListeners();
  QApplication::processEvents();
  // With the selection gone the right button works again: index 0 adds verse 1 after the earlier
  // 2, giving {2, 1}.
  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centreOf(view, 0));
  EXPECT_EQ(sheetVerses, (std::vector<int>{2, 1}));

  // On a wide window the study pane stands beside the text: a tap moves it.
  list.resize(1200, 600);
  QApplication::processEvents();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, 2));
  // The tap on index 2 records verse 3 as the flash verse in the state, and the paragraph takes
  // its focused look only after the next event loop turn.
  EXPECT_EQ(state().flashVerse, 3);
  EXPECT_EQ(sheetVerses.size(), 2u) << "no sheet while the study pane follows taps";
  QApplication::processEvents();
  EXPECT_EQ(list.paragraphForVerse(3)->look().kind, ParagraphBackground::focused);
  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centreOf(view, 2));
  EXPECT_EQ(sheetVerses.back(), 3) << "the right button still opens the sheet";
}

// Without a word help link the list has no reason to tell words from the rest of the verse, so a
// click right on a word must act as a verse tap.
TEST_F(VerseListTest, WithoutWordHelpAWordTapIsAVerseTap) {
  install("en-a", "en", {1}, 2);
  open("en-a");
  VerseList list(controller, true, nullptr, textActions);
  show(list, 800, 600);
  VerseListView& view = *list.view();
  const VerseParagraph& first = *list.paragraphForVerse(1);
  const QTextLayout* layout = first.textLayout(0);
  ASSERT_NE(layout, nullptr);
  const QTextLine line = layout->lineAt(0);
  // Builds a point in the coordinates of the scrolled content: paragraph corner, then block
  // corner, then a place in the line. In "1 en-a 1:1:1" offset 3 lies between "e" and "n", so the
  // point falls inside the word, at half the line's height.
  const QPointF word = view.paragraphRect(0).topLeft() + first.blockInfo(0).rect.topLeft() +
                       QPointF(line.cursorToX(3), line.y() + line.height() / 2);
  // wordAt expects a point relative to the paragraph, so the paragraph's corner is taken off
  // again.
  EXPECT_FALSE(first.wordAt(word - view.paragraphRect(0).topLeft())) << "the words are plain text";
  // Mouse events use viewport coordinates, so the scroll offset is subtracted from the content's
  // y.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    (word - QPointF(0, view.verticalScrollBar()->value())).toPoint());
  EXPECT_EQ(sheetVerses, std::vector<int>{1}) << "at once: no double tap to wait for";
  EXPECT_FALSE(HoverCardHost::instance().isShown());
}

// With word help a verse tap has to wait, because a second click may turn it into a double tap.
// The fake clock lets the test step over that wait exactly.
TEST_F(VerseListTest, WordTapVersionsWaitForADoubleTapAndTapWordsForTheirCard) {
  install("en-a", "en", {1}, 2);
  open("en-a");
  originalLinks().wordHelp = [](AppController&, const QString& language) { return language == "en"; };
  // The link outlives the test, so the guard clears it even when an assertion returns early. Left
  // set, it would make later tests wait for double taps.
  const auto noHelp = qScopeGuard([] { originalLinks().wordHelp = nullptr; });
  auto clock = fakeClock();
  VerseList list(controller, true, nullptr, textActions);
  show(list, 800, 600);
  VerseListView& view = *list.view();

  // The point lies beside the words, as a hit on one would open the word card in place of the
  // sheet.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, besideWords(view, 0));
  EXPECT_TRUE(sheetVerses.empty()) << "the single tap waits for a possible second one";
  clock->advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
  EXPECT_EQ(sheetVerses, std::vector<int>{1});

  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, besideWords(view, 1));
  // One second is meant to outlast any pending single tap. The sheet count staying at 1 shows that
  // the double tap cancelled it.
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(state().selectedVerses, (std::set<int>{2})) << "a double tap starts a selection";
  EXPECT_EQ(sheetVerses.size(), 1u);

  // "1 en-a 1:1:1": the word "en" of verse 1 answers with the word card.
  state().selectedVerses.clear();
  // The selection is cleared and the list rebuilt first, since a tap while verses are selected
  // would toggle a verse.
  controller.notifyListeners();
  QApplication::processEvents();
  const VerseParagraph& first = *list.paragraphForVerse(1);
  const QTextLayout* layout = first.textLayout(0);
  ASSERT_NE(layout, nullptr);
  const QTextLine line = layout->lineAt(0);
  // The same construction as for the plain list, but here wordAt must find "en", cut at the
  // hyphen, together with the language of its version.
  const QPointF word = view.paragraphRect(0).topLeft() + first.blockInfo(0).rect.topLeft() +
                       QPointF(line.cursorToX(3), line.y() + line.height() / 2);
  const auto hit = first.wordAt(word - view.paragraphRect(0).topLeft());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->word, "en");
  EXPECT_EQ(hit->language, "en");
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    (word - QPointF(0, view.verticalScrollBar()->value())).toPoint());
  // The card appears only after its own delay. The further second below gives a wrongly started
  // verse tap time to show itself.
  clock->advance(HoverCardHost::kShowDelay);
  EXPECT_TRUE(HoverCardHost::instance().isShown());
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(sheetVerses.size(), 1u) << "a word tap is not a verse tap";
  // The card host is one shared instance, so a card left open would still be showing in the next
  // test.
  HoverCardHost::instance().hideNow();
}

// Pairs a right-to-left version with an English parallel to show that direction belongs to each
// block and not to the whole paragraph.
TEST_F(VerseListTest, HebrewVersesRunRightToLeft) {
  test::BibleFixture hebrew;
  hebrew.id = "hbo-t";
  hebrew.info["language"] = "hbo";
  // The direction is given as version data beside the language.
  hebrew.info["direction"] = "rtl";
  hebrew.verses = {{1, 1, 1, QString::fromUtf8("בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ׃"), std::nullopt}};
  addBible(hebrew, "hbo");
  install("en-a", "en", {1});
  open("hbo-t", {"en-a"});
  VerseList list(controller, true, nullptr, textActions);
  show(list, 600, 500);
  ASSERT_FALSE(list.usesColumns());
  const VerseParagraph& p = *list.paragraphForVerse(1);
  const auto info = p.blockInfo(0);
  EXPECT_TRUE(info.rtl);
  const QTextLayout& layout = *p.textLayout(0);
  EXPECT_EQ(layout.textOption().textDirection(), Qt::RightToLeft);
  // cursorToX(0) is where the logical start of the line is drawn. In a right-to-left line that is
  // near the right edge, and the end of the text has the smaller x.
  const QTextLine line = layout.lineAt(0);
  // The verse number opens the line at its right edge.
  EXPECT_GT(line.cursorToX(0), info.rect.width() - 30);
  EXPECT_LT(line.cursorToX(line.textLength()), line.cursorToX(0));
  const auto english = p.blockInfo(1);
  EXPECT_FALSE(english.rtl) << "each line in its own version's direction";
  // The left-to-right line starts within 10 pixels of its own block's left edge.
  EXPECT_LT(p.textLayout(1)->lineAt(0).cursorToX(0), 10);
}

TEST_F(VerseListTest, TargetVerseScrollsIntoViewAndTintsForTwoSeconds) {
  test::BibleFixture psalms = bible("ko-p", "ko", {});
  // With 176 verses in the chapter, verse 150 lies far below the first screen, so it can only
  // become visible by scrolling.
  psalms.chapter(19, 119, 176, "ko-p");
  addBible(psalms, "ko");
  open("ko-p", {}, 19, 119);
  // The clock is replaced before the list is built, so the tint's two seconds pass only as the
  // test advances them.
  auto clock = fakeClock();
  VerseList list(controller, true, nullptr, textActions);
  show(list, 700, 500);
  goToChapter(controller, 19, 119, 150);
  // The jump leaves its target in the state. The list takes it on the next turn and clears it, so
  // a later rebuild does not jump again.
  EXPECT_EQ(state().targetVerse, 150);
  QApplication::processEvents();
  EXPECT_FALSE(state().targetVerse) << "the list takes the target";
  EXPECT_EQ(list.flashVerse(), 150);
  EXPECT_EQ(list.paragraphForVerse(150)->look().kind, ParagraphBackground::flash);
  VerseListView& view = *list.view();
  const int index = list.paragraphIndexForVerse(150);
  // The scroll is animated, so the position is polled. The verse must be wholly visible with its
  // top in the upper third: in a viewport 480 high, above 160.
  ASSERT_TRUE(test::waitUntil([&] {
    const QRect r = view.paragraphViewportRect(index);
    return r.top() >= 0 && r.bottom() <= view.viewport()->height() && r.top() < view.viewport()->height() / 3;
  }));
  // Checks both sides of the limit: at 1999 ms the tint stands, and one more millisecond ends it.
  clock->advance(std::chrono::milliseconds(1999));
  QApplication::processEvents();
  EXPECT_EQ(list.flashVerse(), 150);
  clock->advance(std::chrono::milliseconds(1));
  QApplication::processEvents();
  EXPECT_FALSE(list.flashVerse());
  EXPECT_EQ(list.paragraphForVerse(150)->look().kind, ParagraphBackground::none);
}

// A jump aims at a position that moves when verses above it change height. This test disturbs the
// layout in mid-scroll and asks only where the view comes to rest.
TEST_F(VerseListTest, ARebuildDuringTheJumpToTheTargetStillEndsOnIt) {
  // Verses of one to several lines, so that a narrower list makes them taller.
  test::BibleFixture psalms = bible("ko-p", "ko", {});
  // The repeat count runs from 1 to 19: verse 19 gets 1, verse 1 gets 8 and verse 150 gets 6.
  for (int v = 1; v <= 176; ++v)
    psalms.verses.push_back(
        {19, 119, v, QStringLiteral("and the word went on ").repeated(1 + (v * 7) % 19), std::nullopt});
  addBible(psalms, "ko");
  open("ko-p", {}, 19, 119);
  VerseList list(controller, true, nullptr, textActions);
  show(list, 700, 500);
  goToChapter(controller, 19, 119, 150);
  VerseListView& view = *list.view();
  // The disturbance must come while the scroll is running. Without this wait the resize could
  // happen before the jump began, and the test would pass without trying the case.
  ASSERT_TRUE(test::waitUntil([&] { return view.isScrollAnimating(); }));
  // Marks or a font arriving rebuild the same chapter while the view scrolls;
  // then the list narrows (the study pane opens) and every verse grows taller.
  controller.notifyListeners();
  QApplication::processEvents();
  list.resize(420, 500);
  ASSERT_TRUE(test::waitUntil([&] { return !view.isScrollAnimating(); }));
  QApplication::processEvents();
  // Only the verse's top has to be on screen, a looser demand than for an undisturbed jump.
  const QRect r = view.paragraphViewportRect(list.paragraphIndexForVerse(150));
  EXPECT_TRUE(r.top() >= 0 && r.top() < view.viewport()->height()) << "verse 150 at " << r.top();
}

TEST_F(VerseListTest, HighlightedTargetKeepsItsFillAndGainsABorder) {
  install("ko-a", "ko", {1});
  open("ko-a");
  // The mark is in the state before the list exists, so the first build already shows it and the
  // jump meets a highlighted verse.
  VerseMark mark;
  mark.book = 1;
  mark.chapter = 1;
  mark.verse = 2;
  mark.highlight = HighlightColor::green;
  state().marks[2] = mark;
  VerseList list(controller, true, nullptr, textActions);
  show(list, 700, 500);
  goToChapter(controller, 1, 1, 2);
  QApplication::processEvents();
  // A verse with a highlight of its own keeps that kind where a plain one would turn to flash, and
  // the border alone tells that it is the target.
  const ParagraphLook look = list.paragraphForVerse(2)->look();
  EXPECT_EQ(look.kind, ParagraphBackground::highlight);
  EXPECT_TRUE(look.border);
}

TEST_F(VerseListTest, TheVerseBeingReadAloudIsTinted) {
  install("ko-a", "ko", {1, 2});
  open("ko-a");
  VerseList list(controller, true, nullptr, textActions);
  show(list, 700, 500);
  // The place is given as book, chapter and verse. The tint needs all of it to match the open
  // chapter, which the change to book 2 below tests with the same chapter and verse.
  speechController(controller).current = SpeechController::Reading{1, 1, 3};
  controller.notifyListeners();
  QApplication::processEvents();
  EXPECT_EQ(list.paragraphForVerse(3)->look().kind, ParagraphBackground::flash);
  EXPECT_EQ(list.paragraphForVerse(2)->look().kind, ParagraphBackground::none);
  speechController(controller).current = SpeechController::Reading{2, 1, 3};
  controller.notifyListeners();
  QApplication::processEvents();
  EXPECT_EQ(list.paragraphForVerse(3)->look().kind, ParagraphBackground::none) << "another book is being read";
  // Nothing is left marked as being read when the test ends.
  speechController(controller).current.reset();
}

// The limit between the two arrangements lies between a list 650 and one 700 wide, so one resize
// crosses it.
TEST_F(VerseListTest, ParallelsInColumnsOnAWideListStackedOnANarrowOne) {
  install("ko-a", "ko", {1});
  install("en-b", "en", {1});
  open("ko-a", {"en-b"});
  VerseList list(controller, true, nullptr, textActions);
  show(list, 700, 500);
  EXPECT_TRUE(list.usesColumns());
  // The key joins the current version, its parallels, the book and the chapter, so another set of
  // parallels gives another key.
  EXPECT_EQ(list.storageKey(), "ko-a-en-b-1-1");
  const VerseParagraph* p = list.paragraphForVerse(1);
  EXPECT_DOUBLE_EQ(p->blockInfo(1).rect.top(), p->blockInfo(0).rect.top()) << "side by side";
  EXPECT_GT(p->blockInfo(1).rect.left(), p->blockInfo(0).rect.right());
  // In columns the header names the versions, so the badge would only repeat it. Stacked lines
  // have to carry it themselves.
  EXPECT_FALSE(p->blockInfo(1).text.contains(QString::fromUtf8("영"))) << "no badge in columns";
  EXPECT_TRUE(list.findChild<QWidget*>("verse-list-header")->isVisibleTo(&list));

  list.resize(650, 500);
  QApplication::processEvents();
  EXPECT_FALSE(list.usesColumns());
  p = list.paragraphForVerse(1);
  EXPECT_GT(p->blockInfo(1).rect.top(), p->blockInfo(0).rect.bottom());
  // The parallel is set in by a fixed indent from the current version's text, and not by a share
  // of the width.
  EXPECT_DOUBLE_EQ(p->blockInfo(1).rect.left() - p->blockInfo(0).rect.left(), VerseParagraph::kStackIndent);
  EXPECT_TRUE(p->blockInfo(1).text.contains(QString::fromUtf8("영"))) << "stacked lines carry their badge";
}

TEST_F(VerseListTest, AParallelWithoutTheVerseLeavesAnEmptyColumnOrNothing) {
  install("ko-a", "ko", {1});
  install("en-b", "en", {1});
  // This version holds verses 1 and 2 only, so verse 3 is the one it lacks. Standing before en-b
  // in the list of parallels, it leaves a gap in the middle where a wrong shift of columns would
  // show.
  test::BibleFixture short_ = bible("en-s", "en", {});
  short_.chapter(1, 1, 2, "en-s");
  addBible(short_, "en");
  open("ko-a", {"en-s", "en-b"});
  VerseList list(controller, true, nullptr, textActions);
  show(list, 1000, 500);
  ASSERT_TRUE(list.usesColumns());
  const VerseParagraph* first = list.paragraphForVerse(1);
  const VerseParagraph* third = list.paragraphForVerse(3);
  // The block is kept with zero length and not dropped, so block 2 means en-b in every row of this
  // chapter.
  ASSERT_EQ(third->blockCount(), 3);
  EXPECT_EQ(third->blockLength(1), 0) << "an empty column for the parallel that lacks the verse";
  EXPECT_DOUBLE_EQ(third->blockInfo(2).rect.left(), first->blockInfo(2).rect.left()) << "the others stay aligned";
  EXPECT_DOUBLE_EQ(third->blockInfo(0).rect.width(), first->blockInfo(0).rect.width());

  // Stacked, the missing line simply is not there.
  list.resize(600, 500);
  QApplication::processEvents();
  ASSERT_FALSE(list.usesColumns());
  third = list.paragraphForVerse(3);
  EXPECT_EQ(third->blockLength(1), 0);
  // Verse 3 has one text fewer than verse 1, and an empty block that still took up a line would
  // make their heights equal.
  EXPECT_LT(third->height(), list.paragraphForVerse(1)->height());
}

// The current version decides: en-b does hold book 2, yet with ko-a lacking it the list shows no
// parallel text and no header either.
TEST_F(VerseListTest, AVersionWithoutTheBookShowsOnlyTheNotice) {
  install("ko-a", "ko", {1});
  install("en-b", "en", {1, 2});
  open("ko-a", {"en-b"});
  VerseList list(controller, true, nullptr, textActions);
  show(list, 700, 500);
  goToChapter(controller, 2, 1, 2);
  QApplication::processEvents();
  EXPECT_TRUE(list.showsEmptyNotice());
  EXPECT_FALSE(list.findChild<QWidget*>("verse-list-header")->isVisibleTo(&list));
  // Contrast with a list that has the verse, which clears the target on the same turn.
  EXPECT_EQ(state().targetVerse, 2) << "the target waits for a list that has the text";
}

TEST_F(VerseListTest, SelectedTextOffersTheReaderEntriesAndStopsTheRightClickSheet) {
  install("en-a", "en", {1});
  open("en-a");
  VerseList list(controller, true, nullptr, textActions);
  show(list, 700, 500);
  VerseListView& view = *list.view();
  // "1 en-a 1:1:1" — select "en" of the first verse.
  view.setSelection(0, {0, 2}, 0, {0, 4});
  // The positions are block and character offset, with the end left out: in "1 en-a 1:1:1" offsets
  // 2 to 4 cover "e" and "n".
  EXPECT_EQ(list.selectedText(), "en");
  // The search and the notes are part of the program's build.
  routeTable().add({QStringLiteral("search/page"),
                    [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* { return new QWidget; },
                    {}});
  // An empty function is enough for the menu to offer the note entry, as only the link's presence
  // is asked here.
  noteLinks().appendToChosenNote = [](QWidget*, AppController&, const QString&) {};
  const auto withoutThem = qScopeGuard([] {
    routeTable().remove(QStringLiteral("search/page"));
    noteLinks().appendToChosenNote = nullptr;
  });
  // The menu is made without a parent, so the unique_ptr owns it.
  std::unique_ptr<QMenu> menu(list.makeSelectionMenu(nullptr));
  QStringList labels;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) labels << a->text();
  // Only entries that do something: no word card without word help, no dictionary in this build.
  EXPECT_EQ(labels, (QStringList{"복사", "모두 선택", "성경에서 찾기", "노트에 넣기"}));
  {
    // The link is set only within this block, and the menu has to be made again because its
    // entries are chosen when it is built.
    originalLinks().wordHelp = [](AppController&, const QString&) { return true; };
    const auto noHelp = qScopeGuard([] { originalLinks().wordHelp = nullptr; });
    std::unique_ptr<QMenu> withHelp(list.makeSelectionMenu(nullptr));
    EXPECT_TRUE(withHelp->findChild<QAction*>(
        QStringLiteral("selection-action-%1").arg(static_cast<int>(SelectionAction::wordPopup))));
  }

  std::optional<SelectionMenuItem> asked;
  std::optional<QString> appended;
  // This replaces the empty function after the menu was built, and the entry still reaches the new
  // one, so the link is looked up on triggering. The lambda refers to a local variable, and the
  // guard, declared later, is destroyed first and drops it in time.
  noteLinks().appendToChosenNote = [&](QWidget*, AppController&, const QString& passage) { appended = passage; };
  const auto noNotes = qScopeGuard([] { noteLinks().appendToChosenNote = nullptr; });
  QObject::connect(&list, &VerseList::selectionActionRequested, [&](const SelectionMenuItem& item) { asked = item; });
  // The last entry is the note one, as the list of labels above shows. Triggering it both emits
  // the signal and hands over the text with its place.
  menu->actions().last()->trigger();
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->action, SelectionAction::insertIntoNote);
  EXPECT_EQ(appended, QStringLiteral("en (창 1장)")) << "the entry puts the text into a note";

  // Dragging across two verses selects text across paragraphs.
  view.clearSelection();
  // Both points are offsets from a verse's top left corner that land on its first line, the second
  // one further right and in the next verse.
  const QPoint from = view.paragraphViewportRect(0).topLeft() + QPoint(14, 14);
  const QPoint to = view.paragraphViewportRect(1).topLeft() + QPoint(60, 14);
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(view.viewport(), from + QPoint(20, 0));
  QTest::mouseMove(view.viewport(), to);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
  EXPECT_TRUE(list.selectedText().contains("en-a 1:1:1")) << list.selectedText().toStdString();
  // Paragraphs are joined by a line break, and the second begins with its verse number, hence
  // "\n2".
  EXPECT_TRUE(list.selectedText().contains("\n2")) << list.selectedText().toStdString();
  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centreOf(view, 2));
  EXPECT_TRUE(sheetVerses.empty()) << "the right button opens the selection's menu instead";
  // The selection's menu is a top-level window of its own. It is closed here so that it does not
  // stay open over later tests.
  QApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(w)) m->close();
}

// Marks added to a verse already on screen (the paragraph keeps its text
// layout) stand in the side column: never over the verse number or the text,
// and inside the verse's own box.
TEST_F(VerseListTest, MarkersStandBesideTheNumberAndTextOfOneTwoAndThreeDigitVerses) {
  test::BibleFixture psalms = bible("ko-ps", "ko", {});
  psalms.chapter(19, 119, 176, "ko-ps");
  addBible(psalms, "ko");
  open("ko-ps", {}, 19, 119);
  VerseList list(controller, true, nullptr, textActions);
  show(list, 800, 600);
  ASSERT_TRUE(list.paragraphForVerse(176));

  // The expected count is the stars plus one each for bookmark, memo and note: verse 16 with 3
  // stars and all three gives 6, and verse 176 with 2 stars gives 5. A selected verse gives 1
  // whatever else it has.
  const struct {
    int verse;
    int stars;
    bool bookmark;
    const char* memo;
    bool noted;
    bool selected;
    size_t markers;
  } cases[] = {
      {7, 0, true, nullptr, false, false, 1},
      {16, 0, true, nullptr, false, false, 1},
      {16, 3, true, "memo", true, false, 6},
      {100, 1, false, "memo", false, false, 2},
      {176, 2, true, "memo", true, false, 5},
      {176, 0, true, nullptr, false, true, 1},  // a selected verse shows its check alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verse);
    // Each case first returns the list to no marks and lets it rebuild, so the markers are then
    // added to a paragraph that is already laid out. It also keeps one case's marks out of the
    // next.
    state().marks.clear();
    state().noteVerses.clear();
    state().selectedVerses.clear();
    controller.notifyListeners();
    QApplication::processEvents();
    VerseMark mark;
    mark.book = 19;
    mark.chapter = 119;
    mark.verse = c.verse;
    mark.stars = c.stars;
    mark.bookmark = c.bookmark;
    if (c.memo) mark.note = QString::fromUtf8(c.memo);
    state().marks[c.verse] = mark;
    if (c.noted) state().noteVerses.insert(c.verse);
    if (c.selected) state().selectedVerses = {c.verse};
    controller.notifyListeners();
    QApplication::processEvents();
    // Verses far down are laid out on later turns; what is asked here is where their markers stand.
    list.view()->finishLayout();

    const VerseParagraph* p = list.paragraphForVerse(c.verse);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->markers().size(), c.markers);
    const QRectF text = p->blockInfo(0).rect;
    const QTextLayout* layout = p->textLayout(0);
    ASSERT_TRUE(layout && layout->lineCount() > 0);
    // The verse number opens the text, so its box runs from offset 0 to the offset after its
    // digits, which is 3 for verse 176.
    const QRectF number(text.left() + layout->lineAt(0).cursorToX(0), text.top(),
                        layout->lineAt(0).cursorToX(QString::number(c.verse).size()), layout->lineAt(0).height());
    // Holds the bottom edge of the marker before. Starting at 0 also demands that the first one
    // does not stick out above the paragraph.
    qreal above = 0;
    for (size_t m = 0; m < c.markers; ++m) {
      const QRectF r = p->markerRect(static_cast<int>(m));
      EXPECT_GE(r.left(), text.right()) << "marker " << m << " over the text";
      EXPECT_FALSE(r.intersects(number)) << "marker " << m << " over the verse number";
      EXPECT_LE(r.right(), p->width());
      EXPECT_EQ(r.width(), VerseParagraph::kSideColumn);
      EXPECT_GE(r.top(), above) << "markers stack without overlapping";
      EXPECT_LE(r.bottom(), p->height()) << "markers stay inside the verse's box";
      above = r.bottom();
    }
    // The list gives the verse the height its markers need.
    const int index = list.paragraphIndexForVerse(c.verse);
    // The viewport rectangle is in whole pixels and the paragraph's height is not, so one pixel is
    // allowed for rounding.
    EXPECT_GE(list.view()->paragraphViewportRect(index).height() + 1, p->height());
  }
}

}  // namespace
}  // namespace tarvene

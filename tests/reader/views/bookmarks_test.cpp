// The bookmarks and memos list: what each filter lists, in which order, and
// the delete action with its memo confirmation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>

#include "core/ui/chip.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/views/bookmark_marks.h"
#include "reader/views/bookmarks_page.h"
#include "screen_fixture.h"
#include "support/test_support.h"

namespace tarvene::test {
namespace {

// Marks are put in the database before a page is built over them. Where a test changes a mark
// under an open page, it goes through the page or through saveVerseMark, which takes the
// controller.
class BookmarksTest : public ScreenTest {
 protected:
  // The fixture Bible holds books 1, 43 and 66, so a mark in book 19 has no text in it.
  BookmarksTest() { openKjv(43, 1); }

  // A mark with nothing set yet; each test adds the stars, memo or colour it needs. The time is
  // the same for each mark, so the expected orders rest on stars and on book, chapter and verse.
  VerseMark mark(int book, int chapter, int verse) {
    VerseMark m;
    m.book = book;
    m.chapter = chapter;
    m.verse = verse;
    m.updated = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return m;
  }
  void store(const VerseMark& m) { userDb().storeVerseMark(m); }
  // Reduces a listing to its verse numbers so an order can be compared in one line. Book and
  // chapter are lost, so tests that mix books check those separately or count the rows.
  static std::vector<int> verses(const std::vector<VerseMark>& marks) {
    std::vector<int> out;
    for (const auto& m : marks) out.push_back(m.verse);
    return out;
  }
  // The page does not hand out its dialog, so it is looked up by object name among the top-level
  // windows. The visibility test passes over a dialog that was closed but not yet destroyed.
  QDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("memo-delete-dialog") && w->isVisible()) return static_cast<QDialog*>(w);
    return nullptr;
  }
};

TEST_F(BookmarksTest, StarsAreOrderedMostFirstAndZeroStarsLeftOut) {
  // Verses 1 to 4 get 1, 3, 2 and 0 stars, so the stars filter gives 2, 3, 1 and drops verse 4,
  // while the full list keeps reading order.
  for (auto [verse, stars] : {std::pair{1, 1}, {2, 3}, {3, 2}, {4, 0}}) {
    VerseMark m = mark(43, 1, verse);
    m.stars = stars;
    m.bookmark = stars == 0;  // keeps the zero-star mark stored
    store(m);
  }
  EXPECT_EQ(verses(filteredMarks(userDb(), BookmarkFilter::stars, std::nullopt)), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(verses(filteredMarks(userDb(), BookmarkFilter::all, std::nullopt)), (std::vector<int>{1, 2, 3, 4}));
}

// A memo-only mark under each filter; reading order across books and chapters.
TEST_F(BookmarksTest, MemoOnlyMarkIsListedUnderAllAndMemoOnly) {
  VerseMark memo = mark(43, 3, 16);
  memo.note = QStringLiteral("God so loved");
  store(memo);
  VerseMark earlier = mark(1, 2, 1);
  earlier.bookmark = true;
  store(earlier);
  const std::map<BookmarkFilter, bool> listed{{BookmarkFilter::all, true},         {BookmarkFilter::stars, false},
                                              {BookmarkFilter::bookmarks, false},  {BookmarkFilter::notes, true},
                                              {BookmarkFilter::highlights, false}, {BookmarkFilter::underlines, false}};
  for (const auto& [filter, expected] : listed) {
    const auto marks = filteredMarks(userDb(), filter, std::nullopt);
    // Looks for the memo's own verse, since the other mark is a bookmark and makes the listing
    // under bookmarks non-empty.
    const bool has = std::any_of(marks.begin(), marks.end(), [](const VerseMark& m) { return m.verse == 16; });
    EXPECT_EQ(has, expected) << bookmarkFilterName(filter).toStdString();
  }
  // The mark in book 1 was stored second, so its place at the front comes from the sort and not
  // from the order of saving.
  const auto all = filteredMarks(userDb(), BookmarkFilter::all, std::nullopt);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front().book, 1) << "reading order";
}

TEST_F(BookmarksTest, ColourFilterOnThePage) {
  int verse = 1;
  for (HighlightColor color : kHighlightColors) {
    // One mark per colour on successive verses, so choosing a single colour must leave exactly one
    // row.
    VerseMark m = mark(43, 1, verse++);
    m.highlight = color;
    store(m);
  }
  BookmarksPage page(controller);
  page.setFilter(BookmarkFilter::highlights);
  EXPECT_EQ(page.shown().size(), 4u);
  auto* green = page.findChild<Chip*>(QStringLiteral("bookmark-color-green"));
  ASSERT_NE(green, nullptr);
  // The page is not shown in this test, so isVisible would be false for its children. isVisibleTo
  // asks whether the chip would appear if the page did.
  EXPECT_TRUE(green->isVisibleTo(&page));
  green->click();
  ASSERT_EQ(page.shown().size(), 1u);
  EXPECT_EQ(page.shown().front().highlight, HighlightColor::green);
  // The colour is kept while another filter is shown, and applies again on return.
  page.setFilter(BookmarkFilter::all);
  EXPECT_FALSE(green->isVisibleTo(&page));
  EXPECT_EQ(page.shown().size(), 4u);
  page.setFilter(BookmarkFilter::highlights);
  EXPECT_EQ(page.shown().size(), 1u);
  page.findChild<Chip*>(QStringLiteral("bookmark-color-all"))->click();
  EXPECT_EQ(page.shown().size(), 4u);
}

TEST_F(BookmarksTest, EmptyTableShowsTheEmptyTextUnderEveryFilter) {
  BookmarksPage page(controller);
  auto* stack = page.findChild<QStackedWidget*>();
  // The stack's current widget tells list from empty text, so it is read again after each change
  // of filter.
  for (BookmarkFilter filter : kBookmarkFilters) {
    page.setFilter(filter);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("bookmarks-empty"))
        << bookmarkFilterName(filter).toStdString();
  }
}

TEST_F(BookmarksTest, DeletingAMemoAsksAndCancelKeepsIt) {
  VerseMark m = mark(43, 1, 2);
  m.note = QStringLiteral("keep me");
  m.bookmark = true;
  store(m);
  BookmarksPage page(controller);
  page.resize(480, 640);
  page.show();
  page.deleteRow(0);
  // deleteRow returns while the question is still open, which is why the test can find the dialog
  // and press its buttons.
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "a mark with a memo asks first";
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("memo-delete-text"))->text(), QStringLiteral("keep me"));
  dialog->findChild<QPushButton*>(QStringLiteral("memo-delete-cancel"))->click();
  // Lets the cancelled dialog finish closing, so the next lookup finds the one opened by the
  // second deleteRow.
  QApplication::processEvents();
  EXPECT_TRUE(userDb().findVerseMark(43, 1, 2).has_value());
  page.deleteRow(0);
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>(QStringLiteral("memo-delete-confirm"))->click();
  QApplication::processEvents();
  EXPECT_FALSE(userDb().findVerseMark(43, 1, 2).has_value());
  // The record is gone by now, but the list may catch up later, so this waits instead of checking
  // once.
  EXPECT_TRUE(waitUntil([&] { return page.shown().empty(); }));
}

// The delete button removes the whole mark, whatever the filter shows; without
// a memo it asks nothing. The chapter's marks in the reader follow.
TEST_F(BookmarksTest, DeleteButtonRemovesTheWholeMark) {
  VerseMark m = mark(43, 1, 3);
  m.highlight = HighlightColor::pink;
  m.bookmark = true;
  m.stars = 2;
  store(m);
  // Loads the open chapter's marks into the reader's state first; without it the final check that
  // verse 3 is gone would hold from the start.
  loadChapterAnnotations(controller);
  BookmarksPage page(controller);
  page.setFilter(BookmarkFilter::highlights);
  page.resize(480, 640);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QListView* list = page.list();
  // An exposed window may not have laid out its rows yet. A click worked out from an empty
  // rectangle would miss the row.
  ASSERT_TRUE(waitUntil([&] { return list->visualRect(page.model()->index(0)).height() > 0; }));
  const QRect rect = list->visualRect(page.model()->index(0));
  // The delegate itself works out the button's place from the row's rectangle, so the click
  // follows a change of layout. visualRect is in viewport coordinates, hence the viewport as the
  // target.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, BookmarksDelegate::deleteRect(rect).center());
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_FALSE(userDb().findVerseMark(43, 1, 3).has_value());
  // The page was filtered to highlights, yet the bookmark on the same verse is gone too: the mark
  // is one record and goes as a whole.
  EXPECT_TRUE(filteredMarks(userDb(), BookmarkFilter::bookmarks, std::nullopt).empty());
  EXPECT_FALSE(state().marks.contains(3)) << "the reader's chapter reloaded";
}

TEST_F(BookmarksTest, TappingARowOpensTheVerse) {
  VerseMark m = mark(1, 2, 3);
  m.underline = true;
  store(m);
  BookmarksPage page(controller);
  page.resize(480, 640);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QListView* list = page.list();
  ASSERT_TRUE(waitUntil([&] { return list->visualRect(page.model()->index(0)).height() > 0; }));
  // Presses 100 px left of the row's centre, a spot that counts as the row and not as its delete
  // button.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(page.model()->index(0)).center() - QPoint(100, 0));
  // The fixture starts at John 1, so book and chapter both have to change for these checks to
  // pass.
  EXPECT_EQ(state().book, 1);
  EXPECT_EQ(state().chapter, 2);
  EXPECT_EQ(state().targetVerse, 3);
}

// The keyboard: Delete removes the current row's mark, Enter opens its verse.
TEST_F(BookmarksTest, KeyboardDeletesAndOpensRows) {
  for (int verse : {1, 2}) {
    VerseMark m = mark(43, 2, verse);
    m.bookmark = true;
    store(m);
  }
  BookmarksPage page(controller);
  page.resize(480, 640);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QListView* list = page.list();
  list->setFocus();
  list->setCurrentIndex(page.model()->index(0));
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_FALSE(userDb().findVerseMark(43, 2, 1).has_value());
  // Row 0 is verse 2 only once the deleted row has left the list, so the test waits before making
  // it current for Enter.
  ASSERT_TRUE(waitUntil([&] { return page.shown().size() == 1u; }));
  list->setCurrentIndex(page.model()->index(0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(state().chapter, 2);
  EXPECT_EQ(state().targetVerse, 2);
}

// A mark whose verse the version lacks is still listed, without the verse line.
TEST_F(BookmarksTest, MarkOutsideTheVersionIsListedWithoutText) {
  VerseMark outside = mark(19, 23, 1);
  outside.bookmark = true;
  store(outside);
  VerseMark inside = mark(43, 1, 1);
  inside.bookmark = true;
  store(inside);
  BookmarksPage page(controller);
  ASSERT_EQ(page.shown().size(), 2u);
  // Book 19 sorts before 43, so the mark without text is row 0 although the page lists both. Its
  // title does not need the verse and matches the usual label.
  EXPECT_TRUE(page.model()->verseText(0).isEmpty()) << "Psalms comes first and the version lacks it";
  EXPECT_FALSE(page.model()->verseText(1).isEmpty());
  EXPECT_EQ(page.model()->title(0), verseRefLabel(controller, 19, 23, 1));
}

// A mark stored elsewhere (the reader, the study pane) reaches an open list as
// rows inserted, changed and removed in their places, never a new listing.
TEST_F(BookmarksTest, MarkNoticesChangeRowsInPlace) {
  for (int verse : {1, 3}) {
    VerseMark m = mark(43, 1, verse);
    // Stars equal the verse number, so the list starts as 3, 1 and leaves a gap for verse 2 with
    // two stars.
    m.stars = verse;
    store(m);
  }
  BookmarksPage page(controller);
  page.setFilter(BookmarkFilter::stars);
  ASSERT_EQ(verses(page.shown()), (std::vector<int>{3, 1}));
  // The spies start after the filter is set, so signals from building the first listing are not
  // counted.
  QSignalSpy resets(page.model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(page.model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(page.model(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(page.model(), &QAbstractItemModel::dataChanged);

  VerseMark two = mark(43, 1, 2);
  two.stars = 2;
  saveVerseMark(controller, two);  // in order between the others
  EXPECT_EQ(verses(page.shown()), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(inserted.count(), 1);

  // Forgets any change signalled around the insertion, so the count below belongs to the memo
  // alone.
  changed.clear();
  VerseMark memo = page.shown()[1];
  memo.note = QStringLiteral("a memo");
  saveVerseMark(controller, memo);  // same place in the order: the row changes
  EXPECT_EQ(verses(page.shown()), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(page.shown()[1].note, QStringLiteral("a memo"));
  EXPECT_GE(changed.count(), 1);

  // Row 2 is verse 1 with one star. Raised to three it ties with verse 3, and the lower verse goes
  // first, which gives 1, 3, 2.
  VerseMark top = page.shown()[2];
  top.stars = 3;
  saveVerseMark(controller, top);  // moves up past both, ahead of its equal in reading order
  EXPECT_EQ(verses(page.shown()), (std::vector<int>{1, 3, 2}));

  // Saving a mark with nothing set removes the stored one, so verse 3 leaves the list.
  VerseMark none = mark(43, 1, 3);
  saveVerseMark(controller, none);  // the mark went
  VerseMark bookmarkOnly = mark(1, 1, 1);
  bookmarkOnly.bookmark = true;
  saveVerseMark(controller, bookmarkOnly);  // not listed under stars
  EXPECT_EQ(verses(page.shown()), (std::vector<int>{1, 2}));
  EXPECT_EQ(resets.count(), 0);
  // Two steps take a row out: moving verse 1 up, which removes it and inserts it again, and
  // clearing verse 3.
  EXPECT_GE(removed.count(), 2);
  // Gives queued work a chance to run, since a late rebuild would not have shown in the count
  // above.
  settle();
  EXPECT_EQ(resets.count(), 0) << "no rebuild follows";
  // Compares the list built up step by step with a fresh query, so the rows in place must agree
  // with what the database gives.
  EXPECT_EQ(verses(filteredMarks(userDb(), BookmarkFilter::stars, std::nullopt)), verses(page.shown()));
}

}  // namespace
}  // namespace tarvene::test

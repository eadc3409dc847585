// The verse list lays out what is in view at once and the rest later: the
// places it reports are the real ones whenever they are asked for, the text
// in view does not move while the rest is laid out, and in the end the list
// is as tall as one laid out all at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <optional>

#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "reader/ui/verse_paragraph_model.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// A long chapter whose verses differ in length (one to five lines).
std::vector<std::unique_ptr<VerseParagraph>> chapter(int verses) {
  ParagraphBuild build;
  build.current.id = QStringLiteral("en-a");
  build.current.language = QStringLiteral("en");
  build.current.style.font = QFont(QStringLiteral("Sans"), 14);
  build.numberStyle = verseNumberStyle(build.current.style);
  std::vector<std::unique_ptr<VerseParagraph>> out;
  for (int v = 1; v <= verses; ++v) {
    VerseParagraphInput input;
    input.row.verse = v;
    input.row.text = QStringLiteral("and the word went on ").repeated(1 + (v * 7) % 19);
    out.push_back(std::make_unique<VerseParagraph>(build, std::move(input)));
  }
  return out;
}

struct Lists {
  VerseListView lazy, reference;
  explicit Lists(int verses) {
    for (VerseListView* view : {&lazy, &reference}) {
      view->resize(700, 500);
      view->show();
    }
    QApplication::processEvents();
    // The reference is laid out whole before the lazy one gets its paragraphs.
    reference.setParagraphs(chapter(verses), 820);
    reference.finishLayout();
    lazy.setParagraphs(chapter(verses), 820);
  }
};

TEST(VerseListLazyLayout, LaysOutTheViewFirstAndReportsRealPlaces) {
  Lists lists(176);
  EXPECT_GT(lists.lazy.pendingLayoutCount(), 100) << "a long chapter waits beyond the first screens";
  EXPECT_EQ(lists.reference.pendingLayoutCount(), 0);
  // A place asked for is the real one, even far down, before the rest is laid out.
  for (int index : {0, 10, 120, 175})
    EXPECT_EQ(lists.lazy.paragraphRect(index), lists.reference.paragraphRect(index)) << "paragraph " << index;
  EXPECT_DOUBLE_EQ(lists.lazy.contentHeight(), lists.reference.contentHeight());
  EXPECT_EQ(lists.lazy.pendingLayoutCount(), 0);
}

TEST(VerseListLazyLayout, TheTextInViewStaysWhileTheRestIsLaidOut) {
  Lists lists(176);
  // A width change lays out afresh around where the reader is.
  lists.reference.resize(760, 500);
  lists.reference.finishLayout();
  lists.lazy.resize(760, 500);
  lists.lazy.verticalScrollBar()->setValue(lists.lazy.verticalScrollBar()->maximum() / 2);
  lists.lazy.viewport()->repaint();  // what the reader sees: the view laid out by its paint
  ASSERT_GT(lists.lazy.pendingLayoutCount(), 0);
  // Asking for a rectangle lays out all above it, so the check looks only at
  // which paragraphs stand at the top and the bottom of the view.
  const QPoint top(100, 40), bottom(100, 460);
  const int index = lists.lazy.paragraphIndexAt(top);
  const int last = lists.lazy.paragraphIndexAt(bottom);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(test::waitUntil([&] { return lists.lazy.pendingLayoutCount() == 0; }));
  EXPECT_EQ(lists.lazy.paragraphIndexAt(top), index) << "the text in view moved";
  EXPECT_EQ(lists.lazy.paragraphIndexAt(bottom), last) << "the text in view moved";
  EXPECT_DOUBLE_EQ(lists.lazy.contentHeight(), lists.reference.contentHeight());
  EXPECT_EQ(lists.lazy.paragraphRect(index), lists.reference.paragraphRect(index));
}

// The paragraphs still waiting when the view first paints.
class FirstPaintWatch : public QObject {
 public:
  explicit FirstPaintWatch(VerseListView& view) : view_(view) { view.viewport()->installEventFilter(this); }
  std::optional<int> pendingAtPaint;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !pendingAtPaint) pendingAtPaint = view_.pendingLayoutCount();
    return false;
  }

 private:
  VerseListView& view_;
};

TEST(VerseListLazyLayout, TheNewTextIsPaintedBeforeTheRestIsLaidOut) {
  Lists lists(176);
  ASSERT_TRUE(test::waitUntil([&] { return lists.lazy.pendingLayoutCount() == 0; }));
  // The next chapter, as a rebuild gives it.
  lists.lazy.setParagraphs(chapter(150), 820);
  const int waiting = lists.lazy.pendingLayoutCount();
  EXPECT_GT(waiting, 100);
  FirstPaintWatch watch(lists.lazy);
  ASSERT_TRUE(test::waitUntil([&] { return watch.pendingAtPaint.has_value(); }));
  EXPECT_EQ(*watch.pendingAtPaint, waiting) << "layout beyond the view ran before the first paint";
  ASSERT_TRUE(test::waitUntil([&] { return lists.lazy.pendingLayoutCount() == 0; }));
}

TEST(VerseListLazyLayout, SelectingAllTakesTheTextOfParagraphsNotYetLaidOut) {
  Lists lists(176);
  ASSERT_LT(lists.lazy.paragraphs().back()->width(), 0) << "the last verse waits for its layout";
  lists.lazy.selectAll();
  lists.reference.selectAll();
  const QString text = lists.lazy.selectedText();
  EXPECT_EQ(text, lists.reference.selectedText());
  EXPECT_TRUE(text.startsWith(QStringLiteral("1"))) << "from the first verse number";
  EXPECT_TRUE(text.endsWith(QStringLiteral("went on").trimmed())) << "to the last verse's text";
  EXPECT_EQ(lists.lazy.paragraphs().back()->blockInfo(0).text, lists.reference.paragraphs().back()->blockInfo(0).text);
}

TEST(VerseListLazyLayout, AJumpFollowsItsParagraphThroughARebuildAndStopsForANewChapter) {
  Lists lists(176);
  VerseListView& view = lists.lazy;
  const auto inView = [&](int index) {
    const QRect r = view.paragraphViewportRect(index);
    return r.top() >= 0 && r.top() < view.viewport()->height();
  };
  // The same chapter built again while the jump runs, then a narrower list:
  // the jump ends on its paragraph at the new heights, not where it first aimed.
  view.ensureParagraphVisible(120);
  ASSERT_TRUE(view.isScrollAnimating());
  view.setParagraphs(chapter(176), 820, view.heldParagraph());
  view.resize(420, 500);
  ASSERT_TRUE(test::waitUntil([&] { return !view.isScrollAnimating(); }));
  QApplication::processEvents();
  EXPECT_TRUE(inView(120)) << "top " << view.paragraphViewportRect(120).top();

  // Another chapter: the jump of the last one stops where the new build puts the view.
  view.verticalScrollBar()->setValue(0);
  view.ensureParagraphVisible(150);
  ASSERT_TRUE(view.isScrollAnimating());
  view.setParagraphs(chapter(40), 820);
  view.verticalScrollBar()->setValue(0);
  EXPECT_FALSE(view.isScrollAnimating());
  QTest::qWait(350);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0) << "the old jump moved the new chapter";
}

}  // namespace
}  // namespace tarvene

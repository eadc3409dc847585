// The verse list keeps a paragraph's laid-out text across a rebuild that
// leaves the text as it was (marks, selection), and never across one that
// changes it (another chapter, another width): what it shows is always the
// current state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTextLayout>

#include "panes_fixture.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/reader_state.h"
#include "reader/ui/verse_paragraph_model.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Tests reach the list through its public paragraphs and through a grab of what it painted.
// Address comparisons only mean something here because the paragraph or layout is still held by
// the list when it is compared.
class VerseListReuseTest : public test::PanesTest {
 protected:
  // One book of two chapters whose first verses differ, the second verse of
  // chapter 1 long enough to wrap on a narrow list.
  void installLongVerses() {
    // The fixture starts with no chapters of its own, and the two added below give three verses
    // each. Their text ends in book, chapter and verse, as in "first chapter 1:1:1", which lets a
    // test tell which chapter a paragraph came from.
    test::BibleFixture fixture = bible(QStringLiteral("en-a"), QStringLiteral("en"), {});
    fixture.chapter(1, 1, 3, QStringLiteral("first chapter"));
    fixture.chapter(1, 2, 3, QStringLiteral("second chapter"));
    // Twelve repeats of a 21-character phrase make 252 characters. Only verse 2 of chapter 1 gets
    // them, so verse 2 of chapter 2 keeps its short text.
    for (auto& verse : fixture.verses)
      if (verse.chapter == 1 && verse.verse == 2) verse.text = QStringLiteral("and the word went on ").repeated(12);
    addBible(fixture, QStringLiteral("en"));
  }
  // Reads one pixel from a fresh grab of the viewport, so the verse must be on screen when this is
  // called. Four pixels in from the left and two up from the bottom edge misses the glyphs, so two
  // calls differ only when the background does.
  static QColor pixelIn(VerseList& list, int verse) {
    const int index = list.paragraphIndexForVerse(verse);
    const QRect r = list.view()->paragraphViewportRect(index);
    // Inside the rounded background, away from the text and the marker column.
    return list.view()->viewport()->grab().toImage().pixelColor(r.left() + 4, r.bottom() - 2);
  }
};

TEST_F(VerseListReuseTest, AMarkKeepsTheTextsLayoutAndShowsAtOnce) {
  installLongVerses();
  open("en-a");
  VerseList list(controller);
  show(list, 700, 500);
  // These pointers are kept to be compared with what the list returns after the rebuild. Equality
  // shows that nothing was laid out anew, which equal text alone could not prove.
  const VerseParagraph* before = list.paragraphForVerse(2);
  ASSERT_NE(before, nullptr);
  const QTextLayout* layout = before->textLayout(0);
  const QColor unmarked = pixelIn(list, 2);

  VerseMark mark;
  mark.book = 1;
  mark.chapter = 1;
  mark.verse = 2;
  mark.highlight = HighlightColor::blue;
  mark.bookmark = true;
  // The mark goes straight into the state, bypassing the store, so the list learns of it only
  // through the general notification and the event loop turn after it.
  state().marks[2] = mark;
  controller.notifyListeners();
  QApplication::processEvents();

  const VerseParagraph* after = list.paragraphForVerse(2);
  EXPECT_EQ(after, before) << "the same text keeps its paragraph";
  EXPECT_EQ(after->textLayout(0), layout) << "and its laid-out lines";
  EXPECT_EQ(after->look().kind, ParagraphBackground::highlight);
  ASSERT_FALSE(after->markers().empty());
  EXPECT_EQ(after->markers().front().kind, MarkerKind::bookmark);
  EXPECT_NE(pixelIn(list, 2), unmarked) << "the highlight is painted";

  // Removal takes the same route. The pixel must return to the exact colour recorded before the
  // mark, so a look that is reset without a repaint would fail here.
  state().marks.clear();
  controller.notifyListeners();
  QApplication::processEvents();
  EXPECT_EQ(list.paragraphForVerse(2)->look().kind, ParagraphBackground::none);
  EXPECT_TRUE(list.paragraphForVerse(2)->markers().empty());
  EXPECT_EQ(pixelIn(list, 2), unmarked) << "the highlight is gone from the screen";
}

// The store's notice names the verse: its paragraph takes the mark at once,
// before the event loop turns, and the list is not built again.
TEST_F(VerseListReuseTest, AStoredMarkRepaintsOnlyItsVerse) {
  installLongVerses();
  // Saving a mark needs a store, and one held in memory starts empty for this test.
  controller.userDatabase = UserDatabase::init(db::Database::openMemory());
  open("en-a");
  VerseList list(controller);
  show(list, 700, 500);
  // Counted after the list is shown, so notifications raised by opening the version do not enter
  // the comparison.
  const int builtNotifications = notifications;
  const VerseParagraph* first = list.paragraphForVerse(1);

  VerseMark mark = verseMarkOrEmpty(controller, 2);
  mark.bookmark = true;
  // No events are processed between saving and the checks below. Adding a processEvents here would
  // let a queued rebuild supply the marker and hide a missing direct update.
  saveVerseMark(controller, mark);
  const VerseParagraph* marked = list.paragraphForVerse(2);
  ASSERT_FALSE(marked->markers().empty()) << "shown without waiting for a rebuild";
  EXPECT_EQ(marked->markers().front().kind, MarkerKind::bookmark);
  // The neighbour's paragraph is still the same object and carries no marker, so the notice
  // reached verse 2 alone.
  EXPECT_EQ(list.paragraphForVerse(1), first);
  EXPECT_TRUE(first->markers().empty());
  EXPECT_EQ(notifications, builtNotifications) << "no notification to every screen";

  // Verse 1 also exists in the open chapter, so a list that compared only verse numbers would put
  // this bookmark on the wrong text. The event loop is turned this time to give a late update the
  // chance to show.
  VerseMark elsewhere;
  elsewhere.book = 1;
  elsewhere.chapter = 2;
  elsewhere.verse = 1;
  elsewhere.bookmark = true;
  saveVerseMark(controller, elsewhere);
  QApplication::processEvents();
  EXPECT_TRUE(list.paragraphForVerse(1)->markers().empty()) << "another chapter's verse 1";
  EXPECT_EQ(list.paragraphForVerse(2)->markers().front().kind, MarkerKind::bookmark);
}

TEST_F(VerseListReuseTest, AddingOrRemovingAParallelKeepsTheCurrentTextsLines) {
  installLongVerses();
  install("es-b", "es", {1});
  open("en-a");
  VerseList list(controller);
  show(list, 600, 500);  // stacked: the current text keeps its width
  const QTextLayout* layout = list.paragraphForVerse(2)->textLayout(0);
  ASSERT_NE(layout, nullptr);

  setParallelBibles(controller, {QStringLiteral("es-b")});
  QApplication::processEvents();
  // Both conditions are needed for the pointer check below: the parallel must be present, and it
  // must be stacked, since columns would narrow the current text and force new lines.
  ASSERT_EQ(list.inlineParallelCount(), 1);
  ASSERT_FALSE(list.usesColumns());
  const VerseParagraph* p = list.paragraphForVerse(2);
  EXPECT_EQ(p->textLayout(0), layout) << "the current version's lines are taken over";
  EXPECT_TRUE(p->blockInfo(1).text.contains("es-b 1:1:2")) << p->blockInfo(1).text.toStdString();
  EXPECT_GT(p->blockInfo(1).rect.top(), p->blockInfo(0).rect.bottom());

  setParallelBibles(controller, {});
  QApplication::processEvents();
  // The paragraph is looked up again because its set of blocks has changed. Only the layout of
  // block 0 is expected to survive, not the paragraph object.
  p = list.paragraphForVerse(2);
  EXPECT_EQ(p->blockCount(), 1);
  EXPECT_EQ(p->textLayout(0), layout);
  EXPECT_TRUE(p->blockInfo(0).text.contains("and the word went on"));

  // Side by side the current text is narrower: the same block, laid out again.
  list.resize(900, 500);
  setParallelBibles(controller, {QStringLiteral("es-b")});
  QApplication::processEvents();
  ASSERT_TRUE(list.usesColumns());
  p = list.paragraphForVerse(2);
  // Block 0 must end before block 1 begins, and each of its lines must fit the narrower column.
  // The half pixel allows for rounding in the text measurement. Lines carried over from the full
  // width would overrun it.
  const QRectF column = p->blockInfo(0).rect;
  EXPECT_LT(column.right(), p->blockInfo(1).rect.left());
  for (int l = 0; l < p->textLayout(0)->lineCount(); ++l)
    EXPECT_LE(p->textLayout(0)->lineAt(l).naturalTextWidth(), column.width() + 0.5) << "line " << l;
}

TEST_F(VerseListReuseTest, AnotherChapterShowsItsOwnText) {
  installLongVerses();
  open("en-a");
  VerseList list(controller);
  show(list, 700, 500);
  ASSERT_TRUE(list.paragraphForVerse(1)->blockInfo(0).text.contains("first chapter 1:1:1"));
  // Both chapters have verses 1 to 3, so paragraphs matched by verse number alone would go on
  // showing the first chapter.
  goToChapter(controller, 1, 2);
  QApplication::processEvents();
  for (int verse : {1, 2, 3}) {
    const VerseParagraph* p = list.paragraphForVerse(verse);
    ASSERT_NE(p, nullptr) << verse;
    const QString text = p->blockInfo(0).text;
    EXPECT_TRUE(text.contains(QStringLiteral("second chapter 1:2:%1").arg(verse))) << text.toStdString();
    EXPECT_FALSE(text.contains("first chapter")) << text.toStdString();
  }
  // Back again: the first chapter's text, not the paragraphs of the second.
  goToChapter(controller, 1, 1);
  QApplication::processEvents();
  EXPECT_TRUE(list.paragraphForVerse(1)->blockInfo(0).text.contains("first chapter 1:1:1"));
}

TEST_F(VerseListReuseTest, ANarrowerListLaysTheTextOutAgain) {
  installLongVerses();
  open("en-a");
  VerseList list(controller);
  show(list, 900, 500);
  const VerseParagraph* p = list.paragraphForVerse(2);
  // Width and line count are copied as plain numbers, since the resize may replace the paragraph
  // that p points to.
  const qreal wideWidth = p->width();
  const int wideLines = p->textLayout(0)->lineCount();
  list.resize(450, 500);
  QApplication::processEvents();
  p = list.paragraphForVerse(2);
  ASSERT_NE(p, nullptr);
  EXPECT_LT(p->width(), wideWidth);
  EXPECT_DOUBLE_EQ(p->width(), list.view()->contentWidth());
  EXPECT_GT(p->textLayout(0)->lineCount(), wideLines) << "the long verse wraps into more lines";
  // The text area is narrower than the paragraph, so lines are measured against it and not against
  // the full width. Only the width is used, and Q_UNUSED keeps the compiler quiet about the other
  // half of the pair.
  const auto [left, textWidth] = VerseParagraph::textArea(p->width());
  Q_UNUSED(left);
  for (int l = 0; l < p->textLayout(0)->lineCount(); ++l)
    EXPECT_LE(p->textLayout(0)->lineAt(l).naturalTextWidth(), textWidth + 0.5) << "line " << l;
}

}  // namespace
}  // namespace tarvene

// The chapter picker: the books, then a book's chapters tinted by the best
// quiz score of each (none stored yet is the ordinary start), and the way back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "core/settings_store.h"
#include "core/ui/color_scheme.h"
#include "core/ui/theme.h"
#include "learning/vocab_book.h"
#include "plans/ui/chapter_picker_sheet.h"
#include "plans_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using ChapterPicker = test::PlansTest;

// A score is kept under module id, book and chapter, while the older key has book and chapter
// alone. The older key answers for vocab-bsb only: with 70 stored there, vocab-bsb reads 70 and
// vocab-cuv still reads nothing. Once 90 is stored under the full key, vocab-bsb reads 90.
TEST_F(ChapterPicker, ScoresOfAModuleAndTheOlderKeysOfTheFirstOne) {
  SettingsStore& settings = controller->settings();
  EXPECT_EQ(vocabQuizBestScore(*controller, QStringLiteral("vocab-bsb"), 1, 1), std::nullopt);
  settings.setInt(QStringLiteral("vocabQuiz:1:1"), 70);
  EXPECT_EQ(vocabQuizBestScore(*controller, QStringLiteral("vocab-bsb"), 1, 1), 70);
  EXPECT_EQ(vocabQuizBestScore(*controller, QStringLiteral("vocab-cuv"), 1, 1), std::nullopt);
  settings.setInt(QStringLiteral("vocabQuiz:vocab-bsb:1:1"), 90);
  EXPECT_EQ(vocabQuizBestScore(*controller, QStringLiteral("vocab-bsb"), 1, 1), 90);

  // 79 and 80 sit on the two sides of the tint step: the green stays the same and its opacity
  // doubles from 0.14 to 0.28. No score gives the plain panel colour, which is not the same as a
  // low score.
  EXPECT_EQ(chapterScoreColor(std::nullopt), panelSurfaceColor(currentTheme()));
  EXPECT_EQ(chapterScoreColor(79), withOpacity(QColor(0x34, 0xC7, 0x59), 0.14));
  EXPECT_EQ(chapterScoreColor(80), withOpacity(QColor(0x34, 0xC7, 0x59), 0.28));
}

TEST_F(ChapterPicker, BooksThenChaptersAndBack) {
  // The scores are stored before the picker is built. Chapter 5 gets none, so that one book shows
  // a chapter below the step, one on it and one without a score.
  controller->settings().setInt(QStringLiteral("vocabQuiz:vocab-bsb:43:3"), 79);
  controller->settings().setInt(QStringLiteral("vocabQuiz:vocab-bsb:43:4"), 80);
  ChapterPickerSheet picker(*controller, QStringLiteral("vocab-bsb"), std::nullopt);
  picker.resize(420, 640);
  picker.show();
  auto* books = picker.findChild<QListWidget*>(QStringLiteral("chapter-picker-books"));
  ASSERT_TRUE(books);
  ASSERT_EQ(books->count(), 66);
  EXPECT_EQ(books->item(42)->text(), QStringLiteral("요한복음\n21장"));
  // Rows count from 0 and books from 1, so row 42 is book 43. Emitting the signal directly spares
  // scrolling the row into view, which a real mouse click would need.
  Q_EMIT books->itemClicked(books->item(42));
  EXPECT_EQ(picker.selectedBook(), 43);
  test::settle();
  QWidget* three = picker.findChild<QWidget*>(QStringLiteral("chapter-picker-3"));
  QWidget* four = picker.findChild<QWidget*>(QStringLiteral("chapter-picker-4"));
  QWidget* five = picker.findChild<QWidget*>(QStringLiteral("chapter-picker-5"));
  ASSERT_TRUE(three && four && five);
  EXPECT_EQ(three->accessibleDescription(), QStringLiteral("79"));
  EXPECT_EQ(four->accessibleDescription(), QStringLiteral("80"));
  EXPECT_TRUE(five->accessibleDescription().isEmpty());  // no score line
  test::grabScreenshot(picker, QStringLiteral("chapter-picker-ko"));

  // The spy has to exist before the click, since it records only what is emitted after it is
  // connected.
  QSignalSpy picked(&picker, &ChapterPickerSheet::picked);
  QTest::mouseClick(three, Qt::LeftButton);
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picker.chosen(), (std::pair{43, 3}));

  // Going back clears the selected book. The list is then looked up by name again, because the
  // pointer taken at the start may belong to a list that has since been replaced.
  QTest::mouseClick(picker.findChild<QWidget*>(QStringLiteral("chapter-picker-back")), Qt::LeftButton);
  EXPECT_EQ(picker.selectedBook(), std::nullopt);
  test::settle();
  EXPECT_TRUE(picker.findChild<QListWidget*>(QStringLiteral("chapter-picker-books")));
}

}  // namespace
}  // namespace tarvene

// The 66-book chart on the core module's book list: a tick is stored with
// the current version and shows at once in the chip, the book and the total;
// marks outside a book count nowhere; the filters; the section page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/ui/theme.h"
#include "plans/plan_cards.h"
#include "plans/reading_chart_data.h"
#include "plans/ui/bible_reading_chart.h"
#include "plans/ui/plan_section_page.h"
#include "plans/ui/plans_pane.h"
#include "plans_fixture.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

using ReadingChart = test::PlansTest;

// Walks one tick from the click to the chip, the book's subtitle, the chart's total and the stored
// record, then takes it back the same way.
TEST_F(ReadingChart, TickingGenesisOneStoresItAndCountsAtOnce) {
  BibleReadingChart chart(*controller);
  EXPECT_EQ(chart.progressLabel()->text(), QStringLiteral("전체 1189장 중 0장 읽음"));
  ChartBookRow* genesis = chart.bookRow(1);
  ASSERT_TRUE(genesis);
  EXPECT_FALSE(genesis->chip(1));  // chips are made when the book opens
  genesis->setExpanded(true);
  QAbstractButton* chip = genesis->chip(1);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->objectName(), QStringLiteral("bible-chart-1-1"));
  EXPECT_EQ(chip->toolTip(), QStringLiteral("창세기 1장"));
  chip->click();
  EXPECT_TRUE(chip->isChecked());
  EXPECT_EQ(genesis->subtitle(), QStringLiteral("50장 중 1장"));
  EXPECT_EQ(chart.progressLabel()->text(), QStringLiteral("전체 1189장 중 1장 읽음"));
  // The key packs book and chapter as book * 1000 + chapter, so Genesis 1 is 1 * 1000 + 1 = 1001
  // and Psalm 23 is 19023.
  const auto record = chartChapterRecord(*controller->userDatabase, 1001);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->mode, QStringLiteral("read"));
  EXPECT_EQ(record->version, QStringLiteral("en-kjv"));
  // Once ticked, the tooltip gives mode, version and time instead of the chapter's name. Comparing
  // down to the second needs a clock that stands still.
  EXPECT_EQ(chip->toolTip(), QStringLiteral("읽음 · en-kjv · 2026-03-05 21:14:03"));

  chip->click();
  EXPECT_FALSE(chip->isChecked());
  EXPECT_EQ(chart.progressLabel()->text(), QStringLiteral("전체 1189장 중 0장 읽음"));
  // Unticking must leave a tombstone under plan id and chapter key, not just a missing row.
  EXPECT_TRUE(controller->userDatabase->tombstoneTime(QStringLiteral("plan"), kChartPlanId + QStringLiteral(":1001")));
}

// A book opens from a click on its card's header; the margin beside the card
// and the gap below it are the chart's, not the book's.
TEST_F(ReadingChart, ABookOpensFromItsCardOnly) {
  BibleReadingChart chart(*controller);
  chart.resize(820, 900);
  chart.show();
  // The layout has to run before the row's width is read below, or the right-hand click points
  // would be computed from an unsettled width.
  QCoreApplication::processEvents();
  ChartBookRow* exodus = chart.bookRow(2);
  ASSERT_TRUE(exodus);
  struct Click {
    QPoint at;
    bool opens;
  };
  // The four points share y = 20, in the header's height. For a row 800 wide, right is 799: x = 5
  // and 794 fall in the margins, x = 40 and 759 on the card.
  const int right = exodus->width() - 1;
  for (const Click& click : {Click{{5, 20}, false}, Click{{right - 5, 20}, false}, Click{{40, 20}, true},
                             Click{{right - 40, 20}, true}}) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(click.at.x()).arg(click.at.y()).toStdString());
    // Each click starts from a closed book, so an open one afterwards can only come from this
    // click and not from the round before.
    exodus->setExpanded(false);
    QTest::mouseClick(exodus, Qt::LeftButton, {}, click.at);
    EXPECT_EQ(exodus->expanded(), click.opens);
  }
  // Open, the chips sit inside the card, above the gap to the next book.
  exodus->setExpanded(true);
  QCoreApplication::processEvents();
  // Exodus has 40 chapters, so chip 40 is the last. Its geometry is relative to its parent widget;
  // adding the parent's position turns it into the row's coordinates.
  const QRect last = exodus->chip(40)->geometry().translated(exodus->chip(40)->parentWidget()->pos());
  EXPECT_GE(last.left(), 32);
  EXPECT_LE(last.bottom(), exodus->height() - 10);
  EXPECT_LE(exodus->geometry().bottom(), chart.bookRow(3)->geometry().top());
}

// The mark is written while the chart is already showing the open book, so the chip has to follow
// the store without the chart being rebuilt.
TEST_F(ReadingChart, AMarkFromElsewhereShowsInPlaceAndTheLastModeWins) {
  BibleReadingChart chart(*controller);
  chart.bookRow(19)->setExpanded(true);
  // Read aloud records through the same store.
  planProgress(*controller).setDayDone(kChartPlanId, 19023, true, QStringLiteral("en-web"), QStringLiteral("listen"));
  QAbstractButton* chip = chart.bookRow(19)->chip(23);
  EXPECT_TRUE(chip->isChecked());
  EXPECT_TRUE(chip->toolTip().startsWith(QStringLiteral("들음 · en-web · ")));
  chip->click();  // unticked, then ticked in the chart
  chip->click();
  // Ticking again replaces the whole record: both the mode "listen" and the version en-web give
  // way to the chart's own.
  EXPECT_TRUE(chip->toolTip().startsWith(QStringLiteral("읽음 · en-kjv · ")));
  // Without a Bible version open the version is not recorded.
  closeCurrentVersion(*controller);
  chart.bookRow(19)->chip(1)->click();
  EXPECT_EQ(chartChapterRecord(*controller->userDatabase, 19001)->version, std::nullopt);
}

// 1051 decodes to Genesis 51, one past the end, and 1050 to the last real chapter. Two records are
// stored but one counts.
TEST_F(ReadingChart, MarksOutsideABookCountNowhereInTheChartOrTheCard) {
  planProgress(*controller).setDayDone(kChartPlanId, 1051, true);  // Genesis has 50 chapters
  planProgress(*controller).setDayDone(kChartPlanId, 1050, true);
  BibleReadingChart chart(*controller);
  EXPECT_EQ(chart.tally().readChapters, 1);
  EXPECT_EQ(chart.bookRow(1)->subtitle(), QStringLiteral("50장 중 1장"));
  // The card's summary is asked for separately from the chart's tally, so both have to apply the
  // same chapter limit.
  const ReadingRecordSummary card = readingRecordSummary(*controller);
  EXPECT_EQ(card.readChapters, 1);
  EXPECT_EQ(card.totalChapters, 1189);
  ASSERT_TRUE(card.latest);
}

// Testament 0 shows all books, 1 shows books 1 to 39 and 2 starts at book 40. The name filter is
// applied after the testament is set back to 0.
TEST_F(ReadingChart, TestamentAndNameFilters) {
  BibleReadingChart chart(*controller);
  EXPECT_EQ(chart.shownBooks().size(), 66u);
  chart.setTestament(1);
  EXPECT_EQ(chart.shownBooks().size(), 39u);
  EXPECT_EQ(chart.shownBooks().back(), 39);
  chart.setTestament(2);
  EXPECT_EQ(chart.shownBooks().front(), 40);
  chart.setTestament(0);
  // Korean names in a Korean interface; the OSIS code whatever the case.
  chart.findChild<QLineEdit*>(QStringLiteral("bible-chart-search"))->setText(QStringLiteral(" GEN "));
  EXPECT_EQ(chart.shownBooks(), (std::vector<int>{1}));
  // The chart itself is never shown here, so isVisible() would be false for every row;
  // isVisibleTo() asks only whether the row is hidden within the chart.
  EXPECT_TRUE(chart.bookRow(1)->isVisibleTo(&chart));
  EXPECT_FALSE(chart.bookRow(2)->isVisibleTo(&chart));
  // The order matters: the language is switched first, the book names are then reloaded in it, and
  // the notification lets the existing chart pick them up.
  setUiLang(UiLang::en);
  reloadBookList(*controller);
  controller->notifyListeners();
  chart.setQuery(QStringLiteral("genesis"));
  EXPECT_EQ(chart.shownBooks(), (std::vector<int>{1}));
  EXPECT_EQ(chart.bookRow(1)->book().name, QStringLiteral("Genesis"));
}

TEST_F(ReadingChart, AnEmptyBookListSaysItIsLoading) {
  // The list is emptied before the chart is built, so the totals are 0 of 0 and the loading label
  // stands in for the rows.
  controller->state<ReaderState>().books.clear();
  BibleReadingChart chart(*controller);
  EXPECT_EQ(chart.progressLabel()->text(), QStringLiteral("전체 0장 중 0장 읽음"));
  auto* loading = chart.findChild<QLabel*>(QStringLiteral("bible-chart-loading"));
  ASSERT_TRUE(loading);
  EXPECT_FALSE(loading->isHidden());
}

TEST_F(ReadingChart, SectionPageOpensThePlansPane) {
  test::StackedPageStack stack(QSize(900, 760));
  auto* page = new PlanSectionPage(controller, PlanSectionPage::Placement::section);
  stack.pushPage(page);
  stack.show();
  auto* byDate = page->findChild<QPushButton*>(QStringLiteral("plan-section-by-date"));
  ASSERT_TRUE(byDate);
  EXPECT_EQ(byDate->text(), QStringLiteral("날짜별 읽기표"));
  byDate->click();
  // The section page stays on the stack under the new one, which makes two. The check stops the
  // test before the top page is examined.
  ASSERT_EQ(stack.count(), 2);
  EXPECT_TRUE(qobject_cast<PlansPane*>(stack.currentWidget()));
}

TEST_F(ReadingChart, Screenshots) {
  // Three chapters of Genesis and one of Psalms give the total of 4 expected in both themes.
  for (int day : {1001, 1002, 1003, 19023}) planProgress(*controller).setDayDone(kChartPlanId, day, true);
  for (const auto brightness : {Brightness::light, Brightness::dark}) {
    // The theme is set before the page is built, so the widgets are created under the colours
    // being photographed.
    applyTheme(buildAppTheme(brightness));
    test::StackedPageStack stack(QSize(820, 900));
    auto* page = new PlanSectionPage(controller, PlanSectionPage::Placement::section);
    stack.pushPage(page);
    page->chart()->bookRow(1)->setExpanded(true);
    stack.show();
    test::settle();
    EXPECT_EQ(page->chart()->progressLabel()->text(), QStringLiteral("전체 1189장 중 4장 읽음"));
    test::grabScreenshot(stack, brightness == Brightness::dark ? QStringLiteral("plan-chart-ko-dark")
                                                               : QStringLiteral("plan-chart-ko-light"));
  }
  // The theme outlives this test, and the last round left it dark; later tests in the same process
  // expect the light one.
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene

/*
 * Checks the home dashboard from its grid arithmetic up to a shown page: column widths, cards laid
 * out at those widths, the card frame's spacing, and which cards exist at the first paint. The
 * fixture fills the shared table behind homeDashboardLinks() with small label cards, and each
 * HomeDashboard builds its cards from that table, so a test that wants a special card must put it
 * there before it creates the page. The last two tests also turn on a static switch that delays
 * the cards below the first screen, and turn it off again when they end.
 */
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <set>

#include "core/ui/bookmark_ribbon.h"
#include "core/ui/list_row.h"
#include "core/ui/ui_test_support.h"
#include "home/home_dashboard.h"
#include "home/home_dashboard_links.h"
#include "support/test_support.h"

using namespace tarvene;

// Three columns begin at 1100 and two at 700, so each threshold is tested together with the width
// one below it.
TEST(DashboardGrid, WidthsAtTheThresholds) {
  struct Case {
    double w;
    int columns;
    double full, single, wide;
  };
  // The columns stand 16 px apart. At 1240, three columns share 1240 - 2 × 16 = 1208, which gives
  // 402.6667 each, and a wide card takes two of them and the gap: 821.3333. At 1099, two columns
  // share 1083, so each is 541.5.
  const Case cases[] = {
      {1240, 3, 1240, 402.6667, 821.3333},
      {1100, 3, 1100, 356, 728},
      {1099, 2, 1099, 541.5, 541.5},  // the verse and study-tools cards are one column wide
      {700, 2, 700, 342, 342},
      {699, 1, 699, 699, 699},  // every card takes the full width
      {320, 1, 320, 320, 320},
  };
  for (const auto& c : cases) {
    const auto g = dashboardGrid(c.w);
    EXPECT_EQ(g.columns, c.columns) << c.w;
    EXPECT_NEAR(g.cardWidth(CardSpan::full), c.full, 0.001) << c.w;
    EXPECT_NEAR(g.cardWidth(CardSpan::single), c.single, 0.001) << c.w;
    EXPECT_NEAR(g.cardWidth(CardSpan::wide), c.wide, 0.001) << c.w;
  }
}

// Puts a card of known, simple content behind every id, so the layout tests do not depend on
// installed modules or user data.
class DashboardTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // This is a reference to the shared table, so assigning to it replaces the entries for every
    // dashboard created afterwards, until TearDown empties it.
    auto& hooks = homeDashboardLinks();
    hooks = {};
    // The loop takes the ids to run without gaps from 0 to myResources; an id placed after that
    // one would get no card here.
    for (int i = 0; i <= static_cast<int>(HomeCardId::myResources); ++i) {
      const auto id = static_cast<HomeCardId>(i);
      // This entry keeps the real card, because a test below casts it to a ListRow and clicks it.
      if (id == HomeCardId::dictionaries) {
        hooks.cards[id] = [](AppController& c, const QDateTime&) { return makeDictionariesCard(c); };
        continue;
      }
      // The id is captured by value because the function is called long after this round of the
      // loop has ended.
      hooks.cards[id] = [id](AppController&, const QDateTime&) {
        auto* body = new QLabel(QStringLiteral("body"));
        return new HomeCard(IconKind::note, QString::number(static_cast<int>(id)), body);
      };
    }
  }
  void TearDown() override {
    homeDashboardLinks() = {};
    UiTest::TearDown();
  }
};

TEST_F(DashboardTest, CardsFlowInOrderAndTheWelcomeCardLeavesWhenDismissed) {
  HomeDashboard page(controller);
  auto cards = page.shownCards();
  ASSERT_EQ(cards.size(), 13);
  EXPECT_EQ(cards[1], HomeCardId::welcomeTips);
  EXPECT_EQ(cards[2], HomeCardId::dictionaries);
  settings().setBool("welcomeDismissed", true);
  // The page learns of the stored setting through this notification. It may rebuild its cards
  // later, so the test waits for the count to drop from 13 to 12.
  controller->notifyListeners();
  ASSERT_TRUE(test::waitUntil([&] { return page.shownCards().size() == 12; }, 1000));
  EXPECT_EQ(page.shownCards()[1], HomeCardId::dictionaries);
}

TEST_F(DashboardTest, LaidOutCardsHaveTheGridWidths) {
  HomeDashboard page(controller);
  struct Case {
    int pageWidth;
    int single, wide;
  };
  // The grid has 16 px on each side and is at most 1,240 wide.
  page.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the vertical bar off, the grid is the page width less 32. 1272 gives 1240 and three
  // columns of 402.67, 1131 gives 1099 and two of 541.5, and 731 gives 699 and a single column.
  // Whole pixels cannot hold these fractions, hence the tolerance of 1.
  const Case cases[] = {{1272, 403, 821}, {1131, 541, 541}, {731, 699, 699}};
  for (const auto& c : cases) {
    page.resize(c.pageWidth, 900);
    page.show();
    // The scroll bar comes and the grid settles.
    EXPECT_TRUE(test::waitUntil([&] {
      // Waits for a card's width as well as the grid's, since the page is reused and its cards
      // could still have the widths of the previous case.
      return page.grid()->width() == std::min(1240, c.pageWidth - 32) &&
             std::abs(page.card(HomeCardId::continueReading)->width() - c.single) <= 1;
    })) << c.pageWidth;
    const int gridWidth = page.grid()->width();
    EXPECT_EQ(gridWidth, std::min(1240, c.pageWidth - 32)) << c.pageWidth;
    EXPECT_EQ(page.card(HomeCardId::dailyWords)->width(), gridWidth) << c.pageWidth;
    EXPECT_NEAR(page.card(HomeCardId::continueReading)->width(), c.single, 1) << c.pageWidth;
    EXPECT_NEAR(page.card(HomeCardId::verseOfTheDay)->width(), c.wide, 1) << c.pageWidth;
    EXPECT_NEAR(page.card(HomeCardId::studyTools)->width(), c.wide, 1) << c.pageWidth;
  }
}

TEST_F(DashboardTest, DictionariesRowOpensTheDictionariesSectionOnce) {
  HomeDashboard page(controller);
  page.resize(800, 900);
  page.show();
  // The card is itself the row. The cast gives null for any other widget type and for a missing
  // card, and the assertion stops the test before the click.
  auto* row = qobject_cast<ListRow*>(page.card(HomeCardId::dictionaries));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("사전"));
  // The spy is connected after the page is shown, so only notifications caused by the clicks are
  // counted.
  QSignalSpy spy(controller.get(), &AppController::changed);
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(controller->section, Section::dictionaries);
  EXPECT_EQ(spy.count(), 1);
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 1);  // no notification when the section did not change
}

TEST_F(DashboardTest, HomeCardFrameSpacingAndRibbon) {
  auto* body = new QLabel(QStringLiteral("body"));
  body->setFixedHeight(40);
  HomeCard plain(IconKind::book, QStringLiteral("제목"), body);
  // The card gets exactly its preferred height, so no spare space can add to the gap measured
  // below the body.
  plain.resize(400, plain.sizeHint().height());
  plain.show();
  QApplication::processEvents();
  // QRect::bottom() is the last row inside the rectangle, top + height - 1, so one more is taken
  // off to get the true gap.
  EXPECT_EQ(plain.height() - body->geometry().bottom() - 1, 12);  // ends 12 below its body
  EXPECT_EQ(body->geometry().left(), 18);
  EXPECT_EQ(plain.ribbon(), nullptr);

  auto* action = new QPushButton(QStringLiteral("열기"));
  auto* body2 = new QLabel(QStringLiteral("body"));
  // The last argument asks for the ribbon; the card above was built without it and has none.
  HomeCard withRibbon(IconKind::book, QStringLiteral("제목"), body2, {action}, true);
  withRibbon.resize(400, withRibbon.sizeHint().height());
  withRibbon.show();
  QApplication::processEvents();
  ASSERT_NE(withRibbon.ribbon(), nullptr);
  EXPECT_EQ(withRibbon.ribbon()->x() + withRibbon.ribbon()->width(), 400 - 22);
  EXPECT_EQ(withRibbon.ribbon()->y(), 0);
  // The title must end by x = 358, which is 24 px short of the right margin at 382, where the
  // actions end.
  EXPECT_LE(withRibbon.titleLabel()->geometry().right(), 400 - 18 - 24);
  // Actions sit right-aligned below the body.
  EXPECT_EQ(action->mapTo(&withRibbon, QPoint(action->width(), 0)).x(), 400 - 18);
  EXPECT_GE(action->mapTo(&withRibbon, QPoint(0, 0)).y(), body2->geometry().bottom() + 8);
}

// The program's dashboards make what fills their first screen before it is
// painted, in the cards' order, and the cards below it once it has painted.
TEST_F(DashboardTest, ProgramDashboardFillsItsFirstScreenThenMakesTheRestAfterItsPaint) {
  HomeDashboard::setCardsBelowFirstScreenAfterPaint(true);
  // The guard also runs when an assertion leaves the test early. It is declared before the page,
  // so the page is destroyed while the switch is still on.
  const auto reset = qScopeGuard([] { HomeDashboard::setCardsBelowFirstScreenAfterPaint(false); });
  HomeDashboard page(controller);
  EXPECT_TRUE(page.shownCards().isEmpty()) << "nothing is needed before a size is known";

  // What the first paint of the page shows.
  struct FirstPaint : QObject {
    HomeDashboard* page = nullptr;
    // Stays -1 until the first paint event is recorded, which also makes the filter ignore later
    // paints.
    int cards = -1;
    int lowestBottom = 0;
    // An event filter runs before the viewport handles the event, so the count holds the cards
    // that existed when painting began.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && cards < 0) {
        cards = static_cast<int>(page->shownCards().size());
        for (HomeCardId id : page->shownCards())
          lowestBottom = std::max(lowestBottom,
                                  page->card(id)->mapTo(page->viewport(), QPoint(0, 0)).y() + page->card(id)->height());
      }
      // Returning false lets the event go on to the viewport, which still paints.
      return false;
    }
  } first;
  first.page = &page;
  page.viewport()->installEventFilter(&first);
  page.resize(900, 600);
  page.show();
  const QList<HomeCardId> all = visibleHomeCards(*controller);
  // Comparing the whole lists checks the order as well as the number of cards once the late ones
  // are made.
  ASSERT_TRUE(test::waitUntil([&] { return page.shownCards() == all; }));
  page.viewport()->removeEventFilter(&first);
  EXPECT_GT(first.cards, 0);
  EXPECT_LT(first.cards, all.size()) << "every card was made before the first paint";
  EXPECT_GE(first.lowestBottom, page.viewport()->height()) << "the first screen showed a gap below its cards";
}

// Before its first paint the program's dashboard measures the cards of its
// first screen for its own width less the scroll bar. The viewport's resize
// that follows, narrower by that bar, measures nothing again: no card body is
// asked about the width the bar taken off twice would give.
TEST_F(DashboardTest, ProgramDashboardTakesTheScrollBarOffItsFirstScreenOnce) {
  HomeDashboard::setCardsBelowFirstScreenAfterPaint(true);
  const auto reset = qScopeGuard([] { HomeDashboard::setCardsBelowFirstScreenAfterPaint(false); });
  // A card body that notes every width it is asked about until the first paint.
  struct WidthProbe : QWidget {
    std::set<int>* widths = nullptr;
    bool* painted = nullptr;
    bool hasHeightForWidth() const override { return true; }
    // The method is const, so it records through pointers to the test's own variables. Its height
    // is 160 for every width, so the answer never changes the layout.
    int heightForWidth(int width) const override {
      if (!*painted) widths->insert(width);
      return 160;
    }
    QSize sizeHint() const override { return {200, 160}; }
  };
  std::set<int> widths;
  bool painted = false;
  // Replaces the fixture's entry before the page is created. The function holds references to
  // local variables, which are declared before the page and so outlive it.
  homeDashboardLinks().cards[HomeCardId::verseOfTheDay] = [&](AppController&, const QDateTime&) {
    auto* body = new WidthProbe;
    body->widths = &widths;
    body->painted = &painted;
    return new HomeCard(IconKind::note, QStringLiteral("probe"), body);
  };
  struct FirstPaint : QObject {
    bool* painted = nullptr;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) *painted = true;
      return false;
    }
  } first;
  first.painted = &painted;
  HomeDashboard page(controller);
  page.viewport()->installEventFilter(&first);
  page.resize(900, 600);
  page.show();
  ASSERT_TRUE(test::waitUntil([&] { return painted; }));
  page.viewport()->removeEventFilter(&first);
  ASSERT_NE(page.card(HomeCardId::verseOfTheDay), nullptr) << "the probe is on the first screen";
  const int bar = page.verticalScrollBar()->sizeHint().width();
  // Repeats the page's arithmetic from page width to body width. For 900 the grid is 868, two
  // columns give (868 - 16) / 2 = 426, and less 2 × 18 for the margins the body is 390. A bar of
  // 14 px would give 383, and one taken off twice 376.
  const auto bodyAt = [](int pageWidth) {
    const double card = dashboardGrid(pageWidth - 32).cardWidth(homeCardSpan(HomeCardId::verseOfTheDay));
    return static_cast<int>(std::lround(card)) - 36;  // the card's side margins
  };
  EXPECT_TRUE(widths.contains(bodyAt(900 - bar))) << "not measured for the first screen";
  EXPECT_FALSE(widths.contains(bodyAt(900 - 2 * bar))) << "measured again for the viewport's resize";
}

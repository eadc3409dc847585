// The plans pane over the bundled one-year plan and the fixture plans: today's
// day, the day buttons at the ends, marking a day, the switch between plans,
// a plan that cannot be opened, a plan without days, readings in English,
// topics, and the home card's view of the same plan.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/debug_log.h"
#include "core/settings_store.h"
#include "core/ui/theme.h"
#include "modules/module_manager.h"
#include "plans/plan_cards.h"
#include "plans/ui/plans_pane.h"
#include "plans_fixture.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Opens the pane on a page stack and reads it through object names, as a user would see it. The
// stack belongs to this class and the controller to a base, so the stack is destroyed first.
class PlansPaneTest : public test::PlansTest {
 protected:
  // The pane picks its plan while it is being opened, so plans, settings and language have to be
  // in place before this call. A second call replaces the stack, and pointers from the earlier
  // pane should not be used after it.
  PlansPane* openPane() {
    stack = std::make_unique<test::StackedPageStack>(QSize(760, 900));
    stack->pushPage(new QWidget);
    auto* pane = new PlansPane(controller);
    stack->pushPage(pane);
    stack->show();
    return pane;
  }
  QString text(PlansPane* pane, const char* name) {
    auto* label = pane->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
  }
  // The row is the label's grandparent, and hidden rows are left out. isHidden tells whether the
  // row itself was hidden; isVisible would also be false whenever some ancestor is not shown.
  QStringList readingLabels(PlansPane* pane) {
    QStringList out;
    for (auto* l : pane->findChildren<QLabel*>(QStringLiteral("plan-reading-label")))
      if (!l->parentWidget()->parentWidget()->isHidden()) out << l->text();
    return out;
  }
  // A widget given to deleteLater stays a child until the event loop deletes it, and a lookup by
  // name could still find the old one. Tests therefore settle after a change of day or plan and
  // before they read labels.
  void settleDeletes() { test::settle(); }
  std::unique_ptr<test::StackedPageStack> stack;
};

TEST_F(PlansPaneTest, TheBundledPlanOpensAtTodayAndStopsAtItsEnds) {
  PlansPane* pane = openPane();
  ASSERT_TRUE(pane->module());
  EXPECT_EQ(pane->module()->id(), QStringLiteral("plan-bible-365"));
  EXPECT_EQ(pane->module()->dayCount(), 365);
  // Nothing had chosen a plan before, so opening the pane is what stored this id.
  EXPECT_EQ(controller->settings().getString(QStringLiteral("plan")), QStringLiteral("plan-bible-365"));
  // 31 + 28 + 5 = 64 in a year without a leap day.
  EXPECT_EQ(pane->day(), 64);  // 5 March
  settleDeletes();
  EXPECT_EQ(text(pane, "plan-day-title"), QStringLiteral("64일째"));
  EXPECT_FALSE(readingLabels(pane).isEmpty());
  EXPECT_FALSE(text(pane, "plan-daily-verse-text").isEmpty());

  pane->setDay(1);
  settleDeletes();
  EXPECT_EQ(readingLabels(pane), (QStringList{QStringLiteral("창세기 1~3장")}));
  // The buttons are disabled at the ends, so stepping cannot leave 1 to 365. From day 1 only the
  // way forward is open, and at day 365 only the way back.
  EXPECT_FALSE(pane->findChild<QToolButton*>(QStringLiteral("plan-prev-day"))->isEnabled());
  pane->findChild<QToolButton*>(QStringLiteral("plan-next-day"))->click();
  EXPECT_EQ(pane->day(), 2);
  pane->setDay(365);
  settleDeletes();
  EXPECT_FALSE(pane->findChild<QToolButton*>(QStringLiteral("plan-next-day"))->isEnabled());
  EXPECT_TRUE(pane->findChild<QToolButton*>(QStringLiteral("plan-prev-day"))->isEnabled());
  EXPECT_EQ(readingLabels(pane).last(), QStringLiteral("요한계시록 19~22장"));
  // Today comes from the fixed clock, so the jump from day 365 lands on 64 again.
  pane->findChild<QAbstractButton*>(QStringLiteral("plan-today"))->click();
  EXPECT_EQ(pane->day(), 64);
}

TEST_F(PlansPaneTest, ReadItAllTogglesTheDayAndItsCount) {
  PlansPane* pane = openPane();
  settleDeletes();
  EXPECT_EQ(text(pane, "plan-progress"), QStringLiteral("365일 중 0일 읽음"));
  // The button is looked up at each use, because marking the day may rebuild it and a kept pointer
  // could be stale.
  auto done = [&] { return pane->findChild<QWidget*>(QStringLiteral("plan-day-done")); };
  QTest::mouseClick(done(), Qt::LeftButton);
  settleDeletes();
  EXPECT_TRUE(pane->doneDays().contains(64));
  EXPECT_TRUE(done()->property("done").toBool());
  EXPECT_EQ(text(pane, "plan-progress"), QStringLiteral("365일 중 1일 읽음"));
  // The card is computed apart from the pane, from the same stored marks, so the two have to
  // agree.
  const TodayPlan card = todayPlan(*controller, clock->now());
  EXPECT_TRUE(card.dayDone);
  EXPECT_EQ(card.percent, 0);  // 1 of 365 rounds to 0 %
  QTest::mouseClick(done(), Qt::LeftButton);
  settleDeletes();
  EXPECT_TRUE(pane->doneDays().empty());
  // The tombstone's key is the plan id, a colon and the day. It shows that the second click
  // removed a stored mark and did not just redraw the button.
  EXPECT_TRUE(
      controller->userDatabase->tombstoneTime(QStringLiteral("plan"), QStringLiteral("plan-bible-365:64")));
}

TEST_F(PlansPaneTest, ReadingsStayInAnEnglishInterface) {
  // The book list holds names in the interface language, so it is reloaded after the switch and
  // before the pane is built.
  setUiLang(UiLang::en);
  reloadBookList(*controller);
  PlansPane* pane = openPane();
  pane->setDay(1);
  settleDeletes();
  EXPECT_EQ(readingLabels(pane), (QStringList{QStringLiteral("Genesis 1–3")}));
  // The date is passed in and the clock is not asked: 1 January gives day 1, the same day the pane
  // was set to.
  const TodayPlan card = todayPlan(*controller, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
  ASSERT_EQ(card.readings.size(), 1u);
  EXPECT_EQ(card.readings[0], (PlanReading{1, 1, 3}));
}

TEST_F(PlansPaneTest, TwoPlansGiveAMenuAndAFailingPlanLeavesTheShownOne) {
  // The plan must be installed before the pane opens, so that the menu has two entries. The
  // bundled plan comes first and is checked, being the one in use.
  installFixturePlan(test::shortPlanFixture());
  PlansPane* pane = openPane();
  ASSERT_TRUE(pane->module());
  auto* menuButton = pane->findChild<QToolButton*>(QStringLiteral("plan-switch"));
  ASSERT_TRUE(menuButton);
  const auto actions = menuButton->menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isChecked());
  // Triggering the action makes the choice without opening the menu, which would need its own
  // event handling.
  actions[1]->trigger();
  ASSERT_TRUE(pane->module());
  EXPECT_EQ(pane->module()->id(), QStringLiteral("plan-short"));
  EXPECT_EQ(controller->settings().getString(QStringLiteral("plan")), QStringLiteral("plan-short"));
  settleDeletes();
  EXPECT_EQ(text(pane, "plan-title"), QStringLiteral("짧은 읽기표"));

  // The bundled plan's file goes bad: choosing it keeps the short plan open and usable.
  const QString path = controller->moduleManager->moduleFilePath(
      *controller->moduleManager->installedRecord(QStringLiteral("plan-bible-365")));
  // The modules folder is shared with the other tests, so the good bytes are kept and written
  // back. That happens before the next ASSERT, because a failed ASSERT leaves the test at once and
  // would leave the broken file behind for them.
  const QByteArray good = test::readFile(path);
  test::writeFile(path, QByteArray("not a database"));
  EXPECT_FALSE(pane->selectPlanModule(QStringLiteral("plan-bible-365")));
  test::writeFile(path, good);
  ASSERT_TRUE(pane->module());
  EXPECT_EQ(pane->module()->id(), QStringLiteral("plan-short"));
  // The old module must stay open, not just be remembered: its readings can still be queried, and
  // the stored choice has not moved to the plan that failed.
  EXPECT_TRUE(pane->module()->isOpen());
  EXPECT_EQ(planReadingsForDay(*pane->module(), 1).size(), 2u);
  EXPECT_EQ(controller->settings().getString(QStringLiteral("plan")), QStringLiteral("plan-short"));
}

TEST_F(PlansPaneTest, TopicsAreSearchedAtEveryKeystroke) {
  PlansPane* pane = openPane();
  settleDeletes();
  ASSERT_TRUE(pane->findChild<QWidget*>(QStringLiteral("plan-tabs")));
  pane->setTab(1);
  // With the search field still empty, the tab lists the topics unfiltered.
  EXPECT_GE(pane->topics().size(), 100u);
  auto* search = pane->findChild<QLineEdit*>(QStringLiteral("plan-topic-search"));
  ASSERT_TRUE(search);
  // setText emits textChanged, and the topics are read on the next line without settling, so the
  // search has to run within that signal.
  search->setText(QStringLiteral("기"));
  // A title with the longer text also contains the shorter one, so typing on can only narrow the
  // list.
  const size_t broader = pane->topics().size();
  search->setText(QStringLiteral("기도"));
  EXPECT_LE(pane->topics().size(), broader);
  // Without this check an empty result would let the loop below pass without testing a single
  // title.
  ASSERT_FALSE(pane->topics().empty());
  for (const PlanTopic& t : pane->topics()) EXPECT_TRUE(t.title.contains(QStringLiteral("기도")));
  search->setText(QStringLiteral("zzzz"));
  EXPECT_TRUE(pane->topics().empty());
  EXPECT_FALSE(pane->findChild<QLabel*>(QStringLiteral("plan-topic-none"))->isHidden());
}

TEST_F(PlansPaneTest, APlanWithoutDaysShowsItsMessage) {
  installFixturePlan(test::emptyPlanFixture());
  // The choice is stored first, so the pane opens on the empty plan and not on the bundled one.
  controller->settings().setString(QStringLiteral("plan"), QStringLiteral("plan-empty"));
  PlansPane* pane = openPane();
  ASSERT_TRUE(pane->module());
  EXPECT_EQ(pane->module()->id(), QStringLiteral("plan-empty"));
  EXPECT_EQ(pane->day(), std::nullopt);
  settleDeletes();
  EXPECT_EQ(text(pane, "plan-empty"), QStringLiteral("이 읽기표에는 날짜별로 읽을 곳이 없습니다."));
  EXPECT_FALSE(pane->findChild<QWidget*>(QStringLiteral("plan-day-done")));
  // There is no button to click, so the method is called directly. Without a day it must write no
  // mark.
  pane->togglePlanDayDone(true);  // nothing to mark
  EXPECT_TRUE(planDoneDays(*controller->userDatabase, QStringLiteral("plan-empty")).empty());
  EXPECT_FALSE(pane->findChild<QWidget*>(QStringLiteral("plan-tabs")));
  const TodayPlan card = todayPlan(*controller, clock->now());
  // The plan did open, so the card counts as shown and merely has no day; failed is kept for a
  // plan that cannot be opened.
  EXPECT_EQ(card.state, TodayPlan::State::shown);
  EXPECT_EQ(card.day, std::nullopt);
}

TEST_F(PlansPaneTest, TheHomeCardsPlanInUseAndItsFailures) {
  // An id that is not installed falls back to the bundled plan, and the card is filled as usual.
  controller->settings().setString(QStringLiteral("plan"), QStringLiteral("gone"));
  TodayPlan card = todayPlan(*controller, clock->now());
  EXPECT_EQ(card.state, TodayPlan::State::shown);
  EXPECT_EQ(card.planId, QStringLiteral("plan-bible-365"));
  EXPECT_EQ(card.day, 64);
  EXPECT_FALSE(card.readings.empty());

  installFixturePlan(test::shortPlanFixture());
  controller->settings().setString(QStringLiteral("plan"), QStringLiteral("plan-short"));
  // Only the file goes and the record stays, so the plan still counts as installed. In that case
  // the card reports a failure and does not fall back to another plan.
  QFile::remove(controller->moduleManager->moduleFilePath(
      *controller->moduleManager->installedRecord(QStringLiteral("plan-short"))));
  card = todayPlan(*controller, clock->now());
  EXPECT_EQ(card.state, TodayPlan::State::failed);
}

TEST_F(PlansPaneTest, WithoutAPlanItOffersOne) {
  // This controller has a folder of its own with no modules in it. Locals are destroyed in reverse
  // order, so the pages go first, then the controller and last the folder, and the pane does not
  // outlive what it uses.
  QTemporaryDir empty;
  auto bare = test::bundledController(http, empty.path());
  ASSERT_TRUE(bare);
  bare->userDatabase = UserDatabase::init(db::Database::openMemory());
  test::StackedPageStack pages;
  auto* pane = new PlansPane(bare);
  pages.pushPage(pane);
  pages.show();
  EXPECT_FALSE(pane->module());
  auto* none = pane->findChild<QLabel*>(QStringLiteral("plans-none-text"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->text(), QStringLiteral("받은 읽기표가 없습니다."));
  EXPECT_TRUE(pane->findChild<QAbstractButton*>(QStringLiteral("plans-get")));
  EXPECT_EQ(todayPlan(*bare, clock->now()).state, TodayPlan::State::noPlan);
}

TEST_F(PlansPaneTest, Screenshots) {
  for (const auto lang : {UiLang::ko, UiLang::en}) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
      // Language, book names and theme are set before the pane is built, so each of the four
      // pictures starts from its own combination.
      setUiLang(lang);
      reloadBookList(*controller);
      applyTheme(buildAppTheme(brightness));
      PlansPane* pane = openPane();
      // In the first round the mark is made while the pane is already open, so the check below
      // also shows that the pane follows changes made from outside. Later rounds find the day
      // marked already and replace the mark.
      planProgress(*controller).setDayDone(QStringLiteral("plan-bible-365"), 64, true);
      test::settle();
      EXPECT_TRUE(pane->findChild<QWidget*>(QStringLiteral("plan-day-done"))->property("done").toBool());
      test::grabScreenshot(*stack, QStringLiteral("plans-pane-") + uiLangCode(lang) +
                                       (brightness == Brightness::dark ? QStringLiteral("-dark")
                                                                       : QStringLiteral("-light")));
      // The old pane is dropped before the next round changes the language and theme.
      stack.reset();
    }
  }
  // The theme is global and TearDown resets only the language, so the light one is restored here
  // for the tests that follow.
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene

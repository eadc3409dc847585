// The reading plans as a reader walks them through the program's own
// composition: the rail's "읽기표", Genesis opened and chapter 1 ticked (the
// count grows, the home card names it with its version and time), unticked
// (a tombstone in the export); the bundled one-year plan from the library,
// today's day on the home card and in the plans pane, "다 읽었습니다" and the
// day buttons at the ends; the readings in English; and a plan of no days,
// imported from a file, that says so.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/l10n/localize.h"
#include "core/ui/page_stack.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/import_dialogs.h"
#include "plans/plan_module.h"
#include "plans/ui/bible_reading_chart.h"
#include "plans/ui/plan_section_page.h"
#include "plans/ui/plans_pane.h"
#include "support/fake_plugins.h"
#include "support/plan_fixtures.h"
#include "support/test_support.h"
#include "userdb/plan_progress.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Serves each section the test visits, not just the plans. It must stay void because the ASSERT
// macros return without a value, and such a return ends this helper alone: after a failure here
// the test body runs on and stops at its next failed wait.
void clickPlansRail(HomeFrame* frame, Section section) {
  ASSERT_NE(frame->rail(), nullptr);
  RailEntry* entry = frame->rail()->entry(section);
  ASSERT_NE(entry, nullptr) << "the rail has the section";
  entry->click();
}

// Searches the whole widget tree under root and passes over hidden labels with the same object
// name. An empty result means either no visible label or a visible one without text, so callers
// poll until the text they want appears.
QString shownLabel(QWidget& root, const QString& name) {
  for (auto* label : root.findChildren<QLabel*>(name))
    if (label->isVisible()) return label->text();
  return {};
}

// One program session runs through all the steps, and later ones rest on what earlier ones left.
// The invitation on the plan card has to be checked before a plan is downloaded, and the empty
// plan comes last because it becomes a second installed plan to switch to.
TEST(JourneyPlans, ChartHomeCardsAndPlansPane) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  // The rail's "읽기표": the chart, Genesis opened, chapter 1 ticked.
  clickPlansRail(frame, Section::plan);
  PlanSectionPage* page = nullptr;
  // The predicate stores what it finds, so page is set once the wait succeeds. The same form is
  // used after each change of section, since a pointer from an earlier visit need not be the page
  // shown now.
  ASSERT_TRUE(test::waitUntil([&] { return (page = journey::shownChild<PlanSectionPage>(window)) != nullptr; }));
  BibleReadingChart* chart = page->chart();
  EXPECT_EQ(chart->progressLabel()->text(), QStringLiteral("전체 1189장 중 0장 읽음"));
  QWidget* genesis = chart->findChild<QWidget*>(QStringLiteral("bible-chart-book-1"));
  ASSERT_TRUE(genesis);
  // Without a point, mouseClick aims at the widget's centre; the fixed point keeps the click near
  // the top left, where the book is opened.
  QTest::mouseClick(genesis, Qt::LeftButton, {}, QPoint(40, 20));
  QAbstractButton* chip = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    chip = chart->findChild<QAbstractButton*>(QStringLiteral("bible-chart-1-1"));
    return chip && chip->isVisible();
  }));
  chip->click();
  EXPECT_TRUE(chip->isChecked());
  EXPECT_EQ(chart->progressLabel()->text(), QStringLiteral("전체 1189장 중 1장 읽음"));
  test::grabScreenshot(window, QStringLiteral("journey-plan-chart-ko"));

  // The home card names the chapter, the mode, the version and the time.
  clickPlansRail(frame, Section::home);
  QString latest;
  ASSERT_TRUE(test::waitUntil([&] {
    latest = shownLabel(window, QStringLiteral("reading-record-latest"));
    return !latest.isEmpty();
  }));
  EXPECT_TRUE(latest.startsWith(QStringLiteral("창 1 · 읽음 · en-kjv\n"))) << latest.toStdString();
  // 1001 is the key of Genesis 1 in the chart's records, and it comes back in the export check
  // below. The time label is built from the stored record, so the comparison doesn't depend on
  // when the test runs.
  const auto record = chartChapterRecord(*c.userDatabase, 1001);
  ASSERT_TRUE(record);
  EXPECT_TRUE(latest.endsWith(readingTimeLabel(*record)));
  EXPECT_EQ(shownLabel(window, QStringLiteral("reading-record-count")), QStringLiteral("전체 1189장 중 1장 읽음"));
  // Without a plan module the plan card invites to get one (at the start the
  // cards below the first screen come a few a turn).
  EXPECT_TRUE(test::waitUntil([&] { return !shownLabel(window, QStringLiteral("today-plan-invite")).isEmpty(); }));

  // Unticked: the row goes and the export carries its tombstone.
  clickPlansRail(frame, Section::plan);
  ASSERT_TRUE(test::waitUntil([&] { return (page = journey::shownChild<PlanSectionPage>(window)) != nullptr; }));
  chart = page->chart();
  // Still one chapter after leaving for the home page and coming back, so the tick outlives the
  // visit.
  EXPECT_EQ(chart->progressLabel()->text(), QStringLiteral("전체 1189장 중 1장 읽음"));
  QTest::mouseClick(chart->findChild<QWidget*>(QStringLiteral("bible-chart-book-1")), Qt::LeftButton, {},
                    QPoint(40, 20));
  ASSERT_TRUE(test::waitUntil([&] {
    chip = chart->findChild<QAbstractButton*>(QStringLiteral("bible-chart-1-1"));
    return chip && chip->isVisible();
  }));
  EXPECT_TRUE(chip->isChecked());
  EXPECT_TRUE(chip->toolTip().startsWith(QStringLiteral("읽음 · en-kjv · ")));
  chip->click();
  EXPECT_FALSE(chip->isChecked());
  // The chart keeps its chapters as done days of a plan with its own id. An empty set together
  // with the key still in the export shows that the removal itself is recorded, not merely that
  // the row is absent.
  EXPECT_TRUE(planDoneDays(*c.userDatabase, kChartPlanId).empty());
  EXPECT_TRUE(QString::fromUtf8(c.userDatabase->exportUserData()).contains(kChartPlanId + QStringLiteral(":1001")));

  // The bundled one-year plan from the library section.
  clickPlansRail(frame, Section::library);
  ASSERT_TRUE(journey::downloadFromManager(window, c, QStringLiteral("plan-bible-365")));
  // Nothing chose a plan here: the download alone has to make it the one in use. The check is
  // fatal because the value is dereferenced right after.
  const std::optional<QString> inUse = planInUse(c);
  ASSERT_EQ(inUse, QStringLiteral("plan-bible-365"));
  std::unique_ptr<PlanModule> plan = openPlanModule(
      c.moduleManager->moduleFilePath(*c.moduleManager->installedRecord(*inUse)), planBookNames(c));
  // The day is worked out from the module itself with the program's own clock, so the test holds
  // on any date. A date without a day gives 0, which the check for at least 1 turns into a
  // failure. The module is closed again before the pages are driven.
  const int today = planTodayDay(*plan, c.clock().now()).value_or(0);
  plan->close();
  ASSERT_GE(today, 1);

  // "오늘의 읽기표" shows today's day with its readings.
  clickPlansRail(frame, Section::home);
  // For day 42 this gives "42일째", the text expected on both the home card and the pane.
  const QString dayTitle = localize("{0}일째", {QString::number(today)});
  ASSERT_TRUE(test::waitUntil([&] { return shownLabel(window, QStringLiteral("today-plan-day")) == dayTitle; }, 20000))
      << shownLabel(window, QStringLiteral("today-plan-day")).toStdString();
  EXPECT_FALSE(journey::shownChild<QAbstractButton>(window, QStringLiteral("today-plan-reading")) == nullptr);
  test::grabScreenshot(window, QStringLiteral("journey-plan-home-ko"));

  // The plans pane through "날짜별 읽기표".
  clickPlansRail(frame, Section::plan);
  ASSERT_TRUE(test::waitUntil([&] { return (page = journey::shownChild<PlanSectionPage>(window)) != nullptr; }));
  page->findChild<QPushButton*>(QStringLiteral("plan-section-by-date"))->click();
  PlansPane* pane = nullptr;
  // The pane can be visible before its module is open, so both are awaited before the day is read.
  ASSERT_TRUE(test::waitUntil([&] { return (pane = journey::shownChild<PlansPane>(window)) && pane->module(); }));
  EXPECT_EQ(pane->day(), today);
  EXPECT_TRUE(test::waitUntil([&] { return shownLabel(*pane, QStringLiteral("plan-day-title")) == dayTitle; }));
  QWidget* done = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (done = journey::shownChild<QWidget>(*pane, "plan-day-done")) != nullptr; }));
  QTest::mouseClick(done, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return pane->doneDays().contains(today); }));
  EXPECT_TRUE(test::waitUntil(
      [&] { return shownLabel(*pane, QStringLiteral("plan-progress")) == QStringLiteral("365일 중 1일 읽음"); }));
  test::grabScreenshot(window, QStringLiteral("journey-plans-pane-ko"));
  // The control is looked up again instead of reused, as the pane may have rebuilt it after the
  // mark. The second click takes the mark back and leaves no done day behind.
  ASSERT_TRUE(test::waitUntil([&] { return (done = journey::shownChild<QWidget>(*pane, "plan-day-done")) != nullptr; }));
  QTest::mouseClick(done, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return pane->doneDays().empty(); }));

  // "전날" and "다음 날" stop at the ends.
  auto button = [&](const char* name) { return journey::shownChild<QToolButton>(*pane, QString::fromLatin1(name)); };
  // Starting one day short of the end tests both halves: from 2 one click must reach 1, and there
  // the button must go disabled. Days 364 and 365 do the same at the other end.
  pane->setDay(2);
  ASSERT_TRUE(test::waitUntil([&] { return button("plan-prev-day") && button("plan-prev-day")->isEnabled(); }));
  button("plan-prev-day")->click();
  EXPECT_EQ(pane->day(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return button("plan-prev-day") && !button("plan-prev-day")->isEnabled(); }));
  pane->setDay(364);
  ASSERT_TRUE(test::waitUntil([&] { return button("plan-next-day") && button("plan-next-day")->isEnabled(); }));
  button("plan-next-day")->click();
  EXPECT_EQ(pane->day(), 365);
  ASSERT_TRUE(test::waitUntil([&] { return button("plan-next-day") && !button("plan-next-day")->isEnabled(); }));

  // In English the readings stay.
  setUiLanguage(c, UiLang::en);
  test::settle();
  // The pane stands on day 365 after the step above, so it is sent to day 1, whose reading is
  // known. Korean is restored afterwards because the last message is compared in Korean.
  pane->setDay(1);
  EXPECT_TRUE(test::waitUntil([&] {
    for (auto* label : pane->findChildren<QLabel*>(QStringLiteral("plan-reading-label")))
      if (label->isVisible() && label->text() == QStringLiteral("Genesis 1–3")) return true;
    return false;
  }));
  test::grabScreenshot(window, QStringLiteral("journey-plans-pane-en"));
  setUiLanguage(c, UiLang::ko);
  test::settle();

  // A plan without days, imported from a file, says so.
  QTemporaryDir files;
  // The temporary folder is deleted with its object at the end of the test, so the file is there
  // for the whole import.
  const QString emptyPlan = files.filePath(QStringLiteral("plan-empty.sqlite"));
  test::writePlanModule(emptyPlan, test::emptyPlanFixture());
  ASSERT_TRUE(popPage(pane));
  clickPlansRail(frame, Section::library);
  ModuleManagerPage* manager = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (manager = journey::shownChild<ModuleManagerPage>(window)) != nullptr; }));
  // The answer is queued before the import button is clicked, since the faked file dialog takes it
  // when it is asked.
  test::fakes().fileDialogs->openAnswers.push_back(emptyPlan);
  QWidget* import = manager->findChild<QWidget*>(QStringLiteral("import-module-file"));
  ASSERT_TRUE(import);
  QTest::mouseClick(import, Qt::LeftButton);
  ModuleImportConsentDialog* consent = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (consent = window.findChild<ModuleImportConsentDialog*>()) && consent->isVisible(); }));
  consent->agreeBox()->setChecked(true);
  consent->importButton()->click();
  // The record alone is not enough: the wait also lasts until the module job is no longer busy, so
  // the plans are opened after the import has ended.
  ASSERT_TRUE(test::waitUntil(
      [&] {
        return c.moduleManager->installedRecord(QStringLiteral("plan-empty")) &&
               !c.state<ModuleJobState>().moduleBusy;
      },
      20000));
  // Closing the run is optional: if no close button shows up within the wait, the test goes on
  // without it.
  if (QPushButton* close = nullptr;
      test::waitUntil([&] { return (close = journey::shownChild<QPushButton>(window, "run-close")) != nullptr; }))
    close->click();
  test::settle();
  clickPlansRail(frame, Section::plan);
  ASSERT_TRUE(test::waitUntil([&] { return (page = journey::shownChild<PlanSectionPage>(window)) != nullptr; }));
  page->findChild<QPushButton*>(QStringLiteral("plan-section-by-date"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return (pane = journey::shownChild<PlansPane>(window)) && pane->module(); }));
  QToolButton* switcher = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (switcher = journey::shownChild<QToolButton>(*pane, "plan-switch")); }));
  QAction* emptyEntry = nullptr;
  // The entry is found by object name, which ends in the module id, and triggered directly, so the
  // menu never has to pop up.
  for (QAction* a : switcher->menu()->actions())
    if (a->objectName() == QStringLiteral("plan-switch-plan-empty")) emptyEntry = a;
  ASSERT_TRUE(emptyEntry);
  emptyEntry->trigger();
  // The pane already had a module open, so the id is compared too; a check for a module alone
  // would pass before the switch.
  ASSERT_TRUE(test::waitUntil([&] { return pane->module() && pane->module()->id() == QStringLiteral("plan-empty"); }));
  EXPECT_TRUE(test::waitUntil([&] {
    // Here "plan-empty" is the object name of the message label, which happens to equal the
    // module's id.
    return shownLabel(*pane, QStringLiteral("plan-empty")) == QStringLiteral("이 읽기표에는 날짜별로 읽을 곳이 없습니다.");
  }));
  test::grabScreenshot(window, QStringLiteral("journey-plans-pane-empty-ko"));
}

}  // namespace
}  // namespace tarvene

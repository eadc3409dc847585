/*
 * Gathers the values for the home page's plan cards from the user database, the reader's book list
 * and the plan module. Both functions return plain structs and keep nothing between calls.
 * todayPlan answers early while no plan is installed or a module job runs, and turns a plan it
 * cannot read into the failed state.
 */
#include "plans/plan_cards.h"

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/l10n/localize.h"
#include "modules/module_jobs.h"
#include "plans/reading_chart_data.h"
#include "plans/ui/plan_widgets.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_modules.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

ReadingRecordSummary readingRecordSummary(AppController& controller) {
  ReadingRecordSummary summary;
  std::set<int> marked;
  if (controller.userDatabase) {
    marked = planDoneDays(*controller.userDatabase, kChartPlanId);
    summary.latest = latestChartRecord(*controller.userDatabase);
  }
  // Without a user database the tally still runs, with an empty set of marks, so the total number
  // of chapters is still filled in.
  const ChartTally tally = tallyChart(controller.state<ReaderState>().books, marked);
  summary.totalChapters = tally.totalChapters;
  summary.readChapters = tally.readChapters;
  return summary;
}

TodayPlan todayPlan(AppController& controller, const QDateTime& moment) {
  TodayPlan plan;
  const auto id = planInUse(controller);
  if (!id) return plan;
  if (controller.state<ModuleJobState>().moduleBusy) {
    plan.state = TodayPlan::State::busy;
    return plan;
  }
  plan.planId = *id;
  std::unique_ptr<PlanModule> module;
  try {
    const auto record = installedModule(controller, *id);
    if (!record) throw LocalizedError(QStringLiteral("읽기표를 열지 못했습니다"));
    module = openPlanModule(installedModuleFile(controller, *record), planBookNames(controller));
    plan.dayCount = module->dayCount();
    plan.day = planTodayDay(*module, moment);
    if (plan.day) plan.readings = planReadingsForDay(*module, *plan.day);
    plan.title = module->titleIn(contentLanguageCode(controller));
    module->close();
  } catch (const std::exception& error) {
    // The module is null here if opening it was what failed. Fields read before the error keep
    // their values, so callers must go by the state.
    if (module) module->close();
    debugLog(QStringLiteral("읽기표를 열지 못함 (") + *id + QStringLiteral("): ") + QString::fromUtf8(error.what()));
    plan.state = TodayPlan::State::failed;
    return plan;
  }
  plan.state = TodayPlan::State::shown;
  std::set<int> marked;
  if (controller.userDatabase) marked = planDoneDays(*controller.userDatabase, *id);
  plan.doneCount = static_cast<int>(marked.size());
  // A plan without a day for today is not done, whatever days are marked.
  plan.dayDone = plan.day && marked.contains(*plan.day);
  plan.percent = roundedPercent(plan.doneCount, plan.dayCount);
  return plan;
}

}  // namespace tarvene

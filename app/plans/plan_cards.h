#pragma once
// What the home page's two plan cards show, read fresh at every build: the
// reading chart's progress and latest mark, and today's day of the plan in use.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "plans/plan_module.h"
#include "userdb/plan_progress.h"

namespace tarvene {

class AppController;

struct ReadingRecordSummary {
  int totalChapters = 0;
  // Counted as the chart counts: marks outside a book's chapters are left out.
  int readChapters = 0;
  std::optional<ReadingRecord> latest;
};
ReadingRecordSummary readingRecordSummary(AppController& controller);

struct TodayPlan {
  enum class State {
    noPlan,  // no plan module installed: the invitation
    busy,    // a module job is running: nothing shown
    failed,  // the plan could not be read: nothing shown (one debug-log line)
    shown,
  };
  State state = State::noPlan;
  QString planId;
  QString title;
  std::optional<int> day;  // none for a plan without days
  int dayCount = 0;
  std::vector<PlanReading> readings;
  bool dayDone = false;
  int doneCount = 0;
  int percent = 0;
};
// Opens the plan in use for this one reading and closes it again.
TodayPlan todayPlan(AppController& controller, const QDateTime& moment);

}  // namespace tarvene

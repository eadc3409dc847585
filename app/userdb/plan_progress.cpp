/*
 * Reads stored reading marks back as records, words them for display, and passes new marks on to
 * the database. The reads run their own SELECTs on the user database's connection and share one
 * step that turns a row into a record. Writes go through the store to
 * UserDatabase::setPlanDayDone; only when that reports a change does the store emit its signal and
 * then ask for a sync.
 */
#include "userdb/plan_progress.h"

#include <map>
#include <memory>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// An unreadable done_at gives none for the whole row, so callers see it as if no mark were stored.
// withDay must be false when the SELECT has no day column.
std::optional<ReadingRecord> recordOf(db::Statement& st, bool withDay) {
  const auto doneAt = tryParseDateTime(st.text("done_at"));
  if (!doneAt) return std::nullopt;
  ReadingRecord record;
  record.doneAt = *doneAt;
  if (withDay) record.day = st.integer("day");
  record.mode = st.optText("mode").value_or(QStringLiteral("read"));
  record.version = st.optText("version");
  return record;
}

struct PlanProgressHolder {
  std::unique_ptr<PlanProgressStore> store;
};

}  // namespace

std::set<int> planDoneDays(UserDatabase& db, const QString& plan) {
  auto st = db.connection().prepare("SELECT day FROM plan_progress WHERE plan = ?");
  st.bindAll(plan);
  std::set<int> days;
  while (st.step()) days.insert(st.integer(0));
  return days;
}

std::optional<ReadingRecord> latestChartRecord(UserDatabase& db) {
  auto st = db.connection().prepare(
      "SELECT day, done_at, version, mode FROM plan_progress WHERE plan = ? ORDER BY done_at DESC LIMIT 1");
  st.bindAll(kChartPlanId);
  if (!st.step()) return std::nullopt;
  return recordOf(st, true);
}

std::optional<ReadingRecord> chartChapterRecord(UserDatabase& db, int dayKey) {
  auto st = db.connection().prepare("SELECT done_at, version, mode FROM plan_progress WHERE plan = ? AND day = ?");
  st.bindAll(kChartPlanId, dayKey);
  if (!st.step()) return std::nullopt;
  return recordOf(st, false);
}

std::map<int, ReadingRecord> chartChapterRecords(UserDatabase& db, int firstDayKey, int lastDayKey) {
  auto st = db.connection().prepare(
      "SELECT day, done_at, version, mode FROM plan_progress WHERE plan = ? AND day BETWEEN ? AND ?");
  st.bindAll(kChartPlanId, firstDayKey, lastDayKey);
  // The day is the map's key, so recordOf has to be asked for it. For book 1, keys 1001 to 1050
  // cover chapters 1 to 50; a chapter whose time does not read is left out.
  std::map<int, ReadingRecord> records;
  while (st.step())
    if (auto record = recordOf(st, true)) records.emplace(*record->day, std::move(*record));
  return records;
}

// Any mode other than "listen", even an unknown one, is worded as read.
QString readingModeLabel(const ReadingRecord& record) {
  return record.mode == QLatin1String("listen") ? localize("들음") : localize("읽음");
}

QString readingVersionLabel(const ReadingRecord& record) {
  return record.version && !record.version->isEmpty() ? *record.version : localize("역본 미기록");
}

QString readingTimeLabel(const ReadingRecord& record) {
  return record.doneAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

PlanProgressStore::PlanProgressStore(AppController& controller) : controller_(controller) {}

void PlanProgressStore::setDayDone(const QString& plan, int day, bool done, const std::optional<QString>& version,
                                   const QString& mode) {
  if (!controller_.userDatabase) return;
  UserDatabase& db = *controller_.userDatabase;
  // Marking a day again counts as a change, because setPlanDayDone returns true for every mark.
  // Only an unmark that removed no row stops here.
  if (!db.setPlanDayDone(plan, day, done, version, mode)) return;
  Q_EMIT dayChanged(plan, day, done);
  controller_.scheduleSync();
}

PlanProgressStore& planProgress(AppController& controller) {
  auto& holder = controller.state<PlanProgressHolder>();
  if (!holder.store) holder.store = std::make_unique<PlanProgressStore>(controller);
  return *holder.store;
}

}  // namespace tarvene

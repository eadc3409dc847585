#pragma once
// What the user has read, per plan and day, in the user database's
// plan_progress table: the days of plan modules and the chapters of the
// 66-book reading chart. The store is the one writer outside a merge: it
// writes, announces the day that changed and asks for a sync, so callers never
// repeat those steps.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <set>

namespace tarvene {

class AppController;
class UserDatabase;

// The plan id of the 66-book reading chart; its days are book × 1000 + chapter.
inline const QString kChartPlanId = QStringLiteral("tarvene-bible-66-v1");
inline constexpr int chartDayKey(int book, int chapter) { return book * 1000 + chapter; }

// One stored mark as read back.
struct ReadingRecord {
  QDateTime doneAt;
  std::optional<int> day;  // where the read gives it
  QString mode;            // "read" or "listen"; a NULL column reads "read"
  std::optional<QString> version;
  bool operator==(const ReadingRecord&) const = default;
};

// The statements, on the user database's connection. Database errors reach the caller.
std::set<int> planDoneDays(UserDatabase& db, const QString& plan);
// The chart's most recent mark (text order of done_at); none when there is
// none or its time does not read.
std::optional<ReadingRecord> latestChartRecord(UserDatabase& db);
std::optional<ReadingRecord> chartChapterRecord(UserDatabase& db, int dayKey);
// The records of the chart's days from the first key to the last, by key (one
// read for a whole book's chapters).
std::map<int, ReadingRecord> chartChapterRecords(UserDatabase& db, int firstDayKey, int lastDayKey);

// A record for the chart's tooltip and the home card: "들음" or "읽음", the
// version or "역본 미기록", and the local time as yyyy-mm-dd hh:mm:ss.
QString readingModeLabel(const ReadingRecord& record);
QString readingVersionLabel(const ReadingRecord& record);
QString readingTimeLabel(const ReadingRecord& record);

class PlanProgressStore : public QObject {
  Q_OBJECT
 public:
  explicit PlanProgressStore(AppController& controller);

  // Marks (done) or unmarks one day of a plan through the user database (an
  // unmark of a marked day leaves a "plan" tombstone), announces it and
  // schedules a sync. Nothing happens without a user database; an unmark of a
  // day that was not marked announces nothing.
  void setDayDone(const QString& plan, int day, bool done, const std::optional<QString>& version = std::nullopt,
                  const QString& mode = QStringLiteral("read"));

 Q_SIGNALS:
  // One day of one plan was marked or unmarked.
  void dayChanged(const QString& plan, int day, bool done);

 private:
  AppController& controller_;
};

// The controller's one store, made on first use.
PlanProgressStore& planProgress(AppController& controller);

}  // namespace tarvene

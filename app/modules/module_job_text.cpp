/*
 * Turns module jobs, their items and history records into the words shown to the user. The
 * functions keep no state of their own: they read what they are given at the moment of the call,
 * so a caller has to ask again after a change. Small filters and predicates such as doneItems,
 * jobFoundNothing and jobCounterLimit settle the questions about a job, and the title, counter and
 * status functions choose their sentence from those answers. Item lines are put together from
 * stepLabel, formatByteSize and the version labels.
 */
#include "modules/module_job_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "core/l10n/localize.h"

namespace tarvene {

namespace {

constexpr double kMegabyte = 1048576.0;

// Gives the number without its unit, so that a pair of sizes can share one: 1572864 bytes give
// "1.5".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / kMegabyte, 'f', 1); }

// Keeps the job's order and shares ownership of the items. The list is a snapshot: an item that
// changes its step later stays in it.
std::vector<std::shared_ptr<ModuleJobItem>> itemsAt(const ModuleJob& job, UpdateStep step) {
  std::vector<std::shared_ptr<ModuleJobItem>> out;
  for (const auto& item : job.items)
    if (item->step == step) out.push_back(item);
  return out;
}

}  // namespace

QString stepLabel(UpdateStep step) {
  switch (step) {
    case UpdateStep::waiting: return localize("기다리는 중");
    case UpdateStep::downloading: return localize("받는 중");
    case UpdateStep::reading: return localize("읽는 중");
    case UpdateStep::verifying: return localize("확인 중");
    case UpdateStep::replacing: return localize("바꾸는 중");
    case UpdateStep::done: return localize("완료");
    case UpdateStep::failed: return localize("실패");
    case UpdateStep::skipped: return localize("건너뜀");
  }
  // Reached only by a value outside the listed steps. The switch has no default, so compilers can
  // warn when a new step is not handled.
  return {};
}

// Not localized, unlike stepLabel, so the keys stay the same in every interface language.
QString stepKey(UpdateStep step) {
  switch (step) {
    case UpdateStep::waiting: return QStringLiteral("waiting");
    case UpdateStep::downloading: return QStringLiteral("downloading");
    case UpdateStep::reading: return QStringLiteral("reading");
    case UpdateStep::verifying: return QStringLiteral("verifying");
    case UpdateStep::replacing: return QStringLiteral("replacing");
    case UpdateStep::done: return QStringLiteral("done");
    case UpdateStep::failed: return QStringLiteral("failed");
    case UpdateStep::skipped: return QStringLiteral("skipped");
  }
  return {};
}

QString formatByteSize(qint64 bytes) {
  // Zero and negative sizes give an empty text rather than "0 KB".
  if (bytes < 1) return {};
  if (bytes >= 1048576) return megabytes(bytes) + QStringLiteral(" MB");
  // Rounds up, so a small file never reads as 0 KB: 1 byte gives 1 KB and 1025 bytes give 2 KB.
  return QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

// No value means that no fraction can be given: the item is not downloading or its total is
// unknown. The clamp keeps the result within 0 and 1 if more bytes arrive than were announced.
std::optional<double> itemProgress(const ModuleJobItem& item) {
  if (item.step != UpdateStep::downloading || item.totalBytes <= 0) return std::nullopt;
  return std::clamp(double(item.receivedBytes) / double(item.totalBytes), 0.0, 1.0);
}

QString itemStepText(const ModuleJobItem& item) {
  if (item.step != UpdateStep::downloading || item.totalBytes <= 0) return stepLabel(item.step);
  // Integer division rounds down, so 100 appears only once all bytes are in: 1048576 of 3145728
  // bytes give 33. The early return above keeps the divisor positive.
  const qint64 percent = std::clamp<qint64>(item.receivedBytes * 100 / item.totalBytes, 0, 100);
  return stepLabel(item.step) + QStringLiteral(" · ") + megabytes(item.receivedBytes) + QStringLiteral(" / ") +
         formatByteSize(item.totalBytes) + QStringLiteral(" · ") + QString::number(percent) + QStringLiteral("%");
}

QString versionDateLabel(const QString& version) {
  // The whole text must match, a date followed by one more number: "2024.5.1.3" becomes
  // "2024.5.1", while "1.2.0" comes back as it is, merely trimmed.
  static const QRegularExpression dated(
      QRegularExpression::anchoredPattern(QStringLiteral(R"((\d{4}\.\d{1,2}\.\d{1,2})\.\d+)")));
  const QString trimmed = version.trimmed();
  const auto match = dated.match(trimmed);
  return match.hasMatch() ? match.captured(1) : trimmed;
}

QString versionChangeLabel(const QString& from, const QString& to) {
  QString a = versionDateLabel(from);
  QString b = versionDateLabel(to);
  // Two versions of one day would read alike: show them whole.
  if (a == b && from != to) {
    a = from;
    b = to;
  }
  return a + QStringLiteral(" → ") + b;
}

// Joins only the parts that are known. A newly imported module of version 2024.5.1.2 without a
// size or detail reads as "2024.5.1", then the label for a new import; an item with a previous
// version shows the change from old to new instead.
QString itemDetailLine(const ModuleJob& job, const ModuleJobItem& item) {
  const bool import = job.kind == UpdateKind::import;
  QStringList parts;
  if (import && !item.fromVersion && item.toVersion) parts << versionDateLabel(*item.toVersion);
  if (!item.fromVersion)
    parts << (import ? localize("새로 가져옴") : localize("새로 받음"));
  else if (item.toVersion)
    parts << versionChangeLabel(*item.fromVersion, *item.toVersion);
  if (item.downloadSize > 0) parts << formatByteSize(item.downloadSize);
  if (item.detail) parts << *item.detail;
  return parts.join(QStringLiteral(" · "));
}

std::vector<std::shared_ptr<ModuleJobItem>> doneItems(const ModuleJob& job) { return itemsAt(job, UpdateStep::done); }

std::vector<std::shared_ptr<ModuleJobItem>> skippedItems(const ModuleJob& job) {
  return itemsAt(job, UpdateStep::skipped);
}

int settledItemCount(const ModuleJob& job) {
  return int(std::count_if(job.items.begin(), job.items.end(), [](const auto& i) { return isFinalStep(i->step); }));
}

// The error check keeps a job whose catalogue refresh failed from passing for one that found
// everything up to date; both end without items.
bool jobFoundNothing(const ModuleJob& job) { return job.finished && !job.error && job.items.empty(); }

// Needs at least one done item and no failed one. Skipped items do not count against success, but
// a job with nothing else has not succeeded.
bool jobSucceeded(const ModuleJob& job) {
  return job.finished && !job.error && job.failedJobItems().empty() && !doneItems(job).empty();
}

// The pointer is borrowed from the job's item list. Null is a normal answer, as the index is -1
// once the job has ended.
const ModuleJobItem* currentJobItem(const ModuleJob& job) {
  if (job.currentIndex < 0 || job.currentIndex >= int(job.items.size())) return nullptr;
  return job.items[size_t(job.currentIndex)].get();
}

// The plan stands in until the items are known: 5 planned and none listed give 5. Once the plan is
// set to 0, the list alone decides, and it may still grow.
int jobCounterLimit(const ModuleJob& job) { return std::max(job.plannedCount, int(job.items.size())); }

QString jobTitle(const ModuleJob& job) {
  if (job.kind == UpdateKind::import) return job.finished ? localize("가져오기를 마쳤습니다") : localize("가져오는 중");
  if (!job.finished) return localize("업데이트하는 중");
  return jobFoundNothing(job) ? localize("모두 최신입니다") : localize("업데이트를 마쳤습니다");
}

QString jobCounterText(const ModuleJob& job) {
  const int n = jobCounterLimit(job);
  // Counts the item being worked on, not the finished ones: 2 settled of 5 give 3/5, and 5 settled
  // stay at 5/5. The inner max keeps the upper bound from falling below the lower one when n is 0,
  // which std::clamp does not allow.
  const int k = std::clamp(settledItemCount(job) + 1, 1, std::max(n, 1));
  const QStringList args{QString::number(k), QString::number(n)};
  return job.kind == UpdateKind::import ? localize("가져오는 중 {0}/{1}", args) : localize("업데이트 중 {0}/{1}", args);
}

// For a finished job the first matching case wins: with 3 done and 1 failed, only the 3 are
// mentioned. Without a value there is nothing to say, as when a job ended in an error before it
// had items.
std::optional<QString> jobStatusLine(const ModuleJob& job) {
  if (!job.finished) {
    if (jobCounterLimit(job) > 0) return jobCounterText(job);
    return std::nullopt;
  }
  if (jobFoundNothing(job)) return localize("새로 받을 자료가 없습니다.");
  if (const auto done = doneItems(job); !done.empty()) {
    const QStringList args{QString::number(done.size())};
    return job.kind == UpdateKind::import ? localize("자료 {0}개를 가져왔습니다", args)
                                          : localize("자료 {0}개를 받았습니다", args);
  }
  if (const auto failed = job.failedJobItems(); !failed.empty())
    return localize("실패 {0}개", {QString::number(failed.size())});
  return std::nullopt;
}

QString jobCountNotice(const ModuleJob& job) {
  const QStringList args{QString::number(doneItems(job).size())};
  return job.kind == UpdateKind::import ? localize("✓ {0}개 자료를 가져왔습니다", args)
                                        : localize("✓ {0}개 자료를 업데이트했습니다", args);
}

QString updateResultText(const UpdateHistoryRecord& record) {
  const auto withReason = [&](const QString& label) {
    return record.reason ? label + QStringLiteral(" — ") + *record.reason : label;
  };
  if (record.result == QLatin1String("failed")) return withReason(localize("실패"));
  if (record.result == QLatin1String("skipped")) return withReason(localize("건너뜀"));
  if (record.result == QLatin1String("imported")) {
    if (!record.from) {
      const QString label = localize("새로 가져옴");
      return record.to ? label + QStringLiteral(" · ") + versionDateLabel(*record.to) : label;
    }
    return versionChangeLabel(*record.from, record.to.value_or(QString()));
  }
  // Records that were updated or installed are told apart by their versions, not by the result
  // word: both versions give a change, anything less reads as newly received.
  if (record.from && record.to) return versionChangeLabel(*record.from, *record.to);
  return localize("새로 받음");
}

// Converts to local time first, so the day may differ from that of the date passed in. Month, day,
// hour and minute are padded to two digits, as in 2024-05-01 09:07.
QString historyTimeText(const QDateTime& date) {
  const QDateTime local = date.toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  return QStringLiteral("%1-%2-%3 %4:%5")
      .arg(d.year())
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'))
      .arg(t.hour(), 2, 10, QLatin1Char('0'))
      .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace tarvene

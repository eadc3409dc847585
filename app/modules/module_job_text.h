#pragma once
// Words for a module job: step labels, byte sizes, version changes and the
// result texts of the update history. The job view, the notices and the
// module manager page share them.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "modules/module_jobs.h"
#include "modules/update_step.h"

namespace tarvene {

QString stepLabel(UpdateStep step);
// The value name of a step ("waiting", "downloading" …), as element keys use it.
QString stepKey(UpdateStep step);
QString formatByteSize(qint64 bytes);
std::optional<double> itemProgress(const ModuleJobItem& item);
QString itemStepText(const ModuleJobItem& item);
QString versionDateLabel(const QString& version);
QString versionChangeLabel(const QString& from, const QString& to);
QString itemDetailLine(const ModuleJob& job, const ModuleJobItem& item);
QString jobTitle(const ModuleJob& job);
QString jobCounterText(const ModuleJob& job);
std::optional<QString> jobStatusLine(const ModuleJob& job);
QString updateResultText(const UpdateHistoryRecord& record);
QString historyTimeText(const QDateTime& date);
// The finish notice of a job with more than one item.
QString jobCountNotice(const ModuleJob& job);

std::vector<std::shared_ptr<ModuleJobItem>> doneItems(const ModuleJob& job);
std::vector<std::shared_ptr<ModuleJobItem>> skippedItems(const ModuleJob& job);
int settledItemCount(const ModuleJob& job);
bool jobFoundNothing(const ModuleJob& job);
bool jobSucceeded(const ModuleJob& job);
const ModuleJobItem* currentJobItem(const ModuleJob& job);
int jobCounterLimit(const ModuleJob& job);

}  // namespace tarvene

#pragma once
// Module jobs: one download, update or import job at a time, held in
// ModuleJobState::moduleJob; every module action runs through runModuleStep,
// which turns its failure into the controller's pendingNotice.
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "modules/module_catalogue.h"
#include "modules/update_step.h"

namespace tarvene {

class AppController;

enum class UpdateKind { update, import };

struct ModuleJobItem {
  QString id;
  QString title;
  std::optional<QString> fromVersion;
  std::optional<QString> toVersion;
  qint64 downloadSize = 0;
  std::optional<QString> detail;
  UpdateStep step = UpdateStep::waiting;
  qint64 receivedBytes = 0;
  qint64 totalBytes = 0;
  std::optional<QString> error;
  // Update items: what to download, and the progress callback of whoever asked.
  std::optional<CatalogueEntry> entry;
  ProgressCallback onProgress;
};

struct UpdateHistoryRecord {
  QDateTime date;
  QString id;
  QString title;
  std::optional<QString> from;
  std::optional<QString> to;
  QString result;  // "installed", "updated", "imported", "failed", "skipped"
  std::optional<QString> reason;
  bool operator==(const UpdateHistoryRecord&) const = default;
};

// A change notifier of its own: the job dialog and the notices listen to it.
class ModuleJob : public QObject {
  Q_OBJECT
 public:
  ModuleJob(UpdateKind kind, QDateTime startedAt);

  UpdateKind kind;
  QDateTime startedAt;
  std::vector<std::shared_ptr<ModuleJobItem>> items;
  int plannedCount = 0;
  int currentIndex = -1;
  bool finished = false;
  std::optional<QString> error;
  bool announceOutcome = false;
  bool dialogShown = false;
  bool outcomeShown = false;
  int lastPercent = -1;
  // Set by a job whose worker can stop early (Bible imports); the job dialog
  // offers it while the job runs.
  std::function<void()> cancel;
  bool cancelRequested = false;
  void requestCancel() {
    if (!cancel || finished || cancelRequested) return;
    cancelRequested = true;
    cancel();
    notify();
  }

  void notify() { Q_EMIT changed(); }
  void startJobItem(ModuleJobItem& item);
  void addJobItem(std::shared_ptr<ModuleJobItem> item);
  void setItemStep(ModuleJobItem& item, UpdateStep step);
  void reportItemProgress(ModuleJobItem& item, qint64 received, qint64 total);
  void markItemDone(ModuleJobItem& item);
  void markItemFailed(ModuleJobItem& item, const QString& text);
  void endModuleJob(std::optional<QString> error = std::nullopt);
  std::vector<std::shared_ptr<ModuleJobItem>> failedJobItems() const;
  std::vector<UpdateHistoryRecord> historyRecordsOf() const;

 Q_SIGNALS:
  void changed();
};

// The module-job fields of the controller (controller.state<ModuleJobState>()),
// and the hooks the reader wires.
struct ModuleJobState {
  std::shared_ptr<ModuleJob> moduleJob;
  bool moduleBusy = false;
  bool replacingModules = false;
  std::map<QString, QString> failedDownloads;  // item title → error text

  // The language of the Bible text's book names ("ko", "zh" or "en"), which
  // an imported Bible is suggested in; by default the UI language's.
  std::function<QString()> contentLanguageCode;
  // Makes currentId the current version and parallelIds its parallels.
  std::function<void(const QString& currentId, const QStringList& parallelIds)> applyVersionSet;
};

QString contentLanguageOf(AppController& controller);
// The language module titles and pack names are shown in: the UI language's,
// also while the core module (whose book names decide the content language)
// is not read yet.
QString titleLanguageOf(AppController& controller);

bool isModuleJobRunning(AppController& controller);
// Never fails for an error of the action: its text lands in pendingNotice.
QCoro::Task<> runModuleStep(AppController& controller, std::function<QCoro::Task<>()> action);
QString moduleErrorText(std::exception_ptr error);

// One entry; while an update job runs it joins that job (an import job refuses
// it with the job-busy notice) and completes when its item has ended.
QCoro::Task<> installCatalogueEntry(AppController& controller, CatalogueEntry entry, ProgressCallback onProgress = {});
QCoro::Task<> runModuleUpdate(AppController& controller, std::vector<CatalogueEntry> entries,
                              ProgressCallback onProgress = {}, bool updateAll = false);
QCoro::Task<> updateAllModules(AppController& controller);
QCoro::Task<> retryFailedModules(AppController& controller);
void finishModuleJob(AppController& controller, ModuleJob& job, std::optional<QString> error = std::nullopt);
// Throws ModuleStateError while a job runs.
std::shared_ptr<ModuleJob> startImportJob(AppController& controller);

// The history under "recentUpdates": newest first, at most 20.
std::vector<UpdateHistoryRecord> loadUpdateHistory(AppController& controller);
void appendUpdateHistory(AppController& controller, const std::vector<UpdateHistoryRecord>& records);
// The history as shown: each title in the current content language where the
// module is still known (a record keeps the title of the day it was written).
std::vector<UpdateHistoryRecord> shownUpdateHistory(AppController& controller);

}  // namespace tarvene

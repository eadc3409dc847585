/*
 * Runs module updates and guards them against running beside an import, with one current job held
 * in ModuleJobState. runModuleUpdate fills a ModuleJob with items and takes them one after another
 * through runModuleStep and downloadAndInstall; finishModuleJob then ends the job, collects the
 * failures and appends the outcome to the history in the settings. installCatalogueEntry starts
 * such a job or adds its item to the update already running and waits for it. An import job is
 * only registered here; until it is ended, it turns other jobs away.
 */
#include "modules/module_jobs.h"

#include <QRegularExpression>
#include <algorithm>
#include <coroutine>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/versions.h"
#include "modules/module_errors.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "core/json_depth.h"

namespace tarvene {

namespace {

using ojson = nlohmann::ordered_json;

const QString kHistoryKey = QStringLiteral("recentUpdates");
constexpr size_t kHistoryMax = 20;

QString notReceivedText() { return localize("받지 못했습니다"); }

QString jobBusyText() { return localize("다른 자료를 받거나 가져오는 중입니다. 끝난 뒤 다시 해 주세요."); }

// Writes no offset, so parseHistoryRecord reads the text back as local time. The date must
// therefore be in local time already.
QString isoLocal(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// Fails in two ways: an empty result drops just this record, while an exception makes
// loadUpdateHistory give up the whole list.
std::optional<UpdateHistoryRecord> parseHistoryRecord(const ojson& v) {
  if (!v.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> std::optional<QString> {
    auto it = v.find(key);
    if (it == v.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  // A present optional member of another type spoils the whole history.
  auto optionalText = [&](const char* key) -> std::optional<QString> {
    auto it = v.find(key);
    if (it == v.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw std::invalid_argument("history member of the wrong type");
    return QString::fromStdString(it->get<std::string>());
  };
  UpdateHistoryRecord r;
  // The optional members are read before the date check, so one of the wrong type throws even when
  // the record would have been dropped for its missing date.
  auto from = optionalText("from");
  auto to = optionalText("to");
  auto reason = optionalText("reason");
  const auto date = text("date");
  if (!date) return std::nullopt;
  r.date = QDateTime::fromString(*date, Qt::ISODateWithMs);
  if (!r.date.isValid()) return std::nullopt;
  auto id = text("id");
  auto title = text("title");
  auto result = text("result");
  if (!id || !title || !result) return std::nullopt;
  r.id = *id;
  r.title = *title;
  r.result = *result;
  r.from = from;
  r.to = to;
  r.reason = reason;
  return r;
}

// Absent optional members are left out rather than written as null. The ordered type keeps the
// members in the order they are set here.
ojson historyJson(const UpdateHistoryRecord& r) {
  ojson o = ojson::object();
  o["date"] = isoLocal(r.date).toStdString();
  o["id"] = r.id.toStdString();
  o["title"] = r.title.toStdString();
  if (r.from) o["from"] = r.from->toStdString();
  if (r.to) o["to"] = r.to->toStdString();
  o["result"] = r.result.toStdString();
  if (r.reason) o["reason"] = r.reason->toStdString();
  return o;
}

// Needs a module manager on the controller; it is used without a check.
std::shared_ptr<ModuleJobItem> updateItemFor(AppController& controller, const CatalogueEntry& entry,
                                             ProgressCallback onProgress) {
  auto item = std::make_shared<ModuleJobItem>();
  item->id = entry.id;
  item->title = localizedCatalogueTitle(entry, titleLanguageOf(controller));
  // Has to be taken before the install, when the record still holds the old version. It later
  // decides whether the history says "updated" or "installed".
  if (const InstalledModule* r = controller.moduleManager->installedRecord(entry.id)) item->fromVersion = r->version;
  item->toVersion = entry.version;
  item->downloadSize = entry.gzSize;
  item->entry = entry;
  item->onProgress = std::move(onProgress);
  return item;
}

bool isUpdatable(const ModuleManager& manager, const QString& id) {
  const auto updatable = manager.updatableModules();
  return std::any_of(updatable.begin(), updatable.end(), [&](const auto& e) { return e.id == id; });
}

// Resumes the awaiting coroutine after the job's next change, from the event
// loop rather than inside the emission.
struct NextJobChange {
  // Borrowed: whoever awaits must keep the job alive. waitForItem does so through the shared
  // pointer it takes by value.
  ModuleJob* job;
  QMetaObject::Connection connection;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    // Capturing this works because the awaiter lives in the suspended coroutine's frame until it
    // is resumed.
    connection = QObject::connect(job, &ModuleJob::changed, job, guarded([this, h] {
                                    // One change may resume the coroutine only once. Without the
                                    // disconnect, a second change before the queued call runs
                                    // would queue another resume of the same handle. Changes in
                                    // between go unseen, which is why waitForItem tests its
                                    // condition again in a loop.
                                    QObject::disconnect(connection);
                                    QMetaObject::invokeMethod(
                                        job, [h] { h.resume(); }, Qt::QueuedConnection);
                                  }));
  }
  void await_resume() const noexcept {}
};

// Waits until the item has ended (or its job has, should it never get there).
QCoro::Task<> waitForItem(std::shared_ptr<ModuleJob> job, std::shared_ptr<ModuleJobItem> item) {
  while (!isFinalStep(item->step) && !job->finished) co_await NextJobChange{job.get(), {}};
}

}  // namespace

ModuleJob::ModuleJob(UpdateKind kind, QDateTime startedAt) : kind(kind), startedAt(std::move(startedAt)) {}

void ModuleJob::startJobItem(ModuleJobItem& item) {
  // Stays -1 if the item is not in this job's list.
  currentIndex = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == &item) currentIndex = static_cast<int>(i);
  item.step = kind == UpdateKind::update ? UpdateStep::downloading : UpdateStep::reading;
  item.receivedBytes = item.totalBytes = 0;
  item.error.reset();
  // -1 matches no real percentage, so the first report of the new item is announced even at 0%.
  lastPercent = -1;
  notify();
}

void ModuleJob::addJobItem(std::shared_ptr<ModuleJobItem> item) {
  items.push_back(std::move(item));
  notify();
}

void ModuleJob::setItemStep(ModuleJobItem& item, UpdateStep step) {
  // Reporting the same step again causes no notification.
  if (item.step == step) return;
  item.step = step;
  notify();
}

void ModuleJob::reportItemProgress(ModuleJobItem& item, qint64 received, qint64 total) {
  item.receivedBytes = received;
  item.totalBytes = total;
  const int percent = total >= 1 ? static_cast<int>(received * 100 / total) : -1;
  // Announces only whole percent changes, so that a download does not flood its listeners: with a
  // total of 1000, 10 bytes notify as 1%, 15 stay silent, 20 notify again. The byte counts are
  // stored each time. The second test lets the end through, and also each report of a download
  // whose total is 0.
  if (percent != lastPercent || received >= total) {
    lastPercent = percent;
    notify();
  }
}

void ModuleJob::markItemDone(ModuleJobItem& item) {
  item.step = UpdateStep::done;
  item.error.reset();
  notify();
}

void ModuleJob::markItemFailed(ModuleJobItem& item, const QString& text) {
  item.step = UpdateStep::failed;
  item.error = text;
  notify();
}

void ModuleJob::endModuleJob(std::optional<QString> error) {
  // An error set earlier survives a call without one.
  if (error) this->error = error;
  // Set before the notification, because waitForItem stops on this flag when its item never
  // reached a final step.
  finished = true;
  currentIndex = -1;
  notify();
}

std::vector<std::shared_ptr<ModuleJobItem>> ModuleJob::failedJobItems() const {
  std::vector<std::shared_ptr<ModuleJobItem>> out;
  for (const auto& item : items)
    if (item->step == UpdateStep::failed) out.push_back(item);
  return out;
}

// Gives one record per ended item, all dated with the start of the job. Items that never reached
// an end are left out: the continue in the switch belongs to the loop and skips the push.
std::vector<UpdateHistoryRecord> ModuleJob::historyRecordsOf() const {
  std::vector<UpdateHistoryRecord> out;
  for (const auto& item : items) {
    QString result;
    switch (item->step) {
      case UpdateStep::failed: result = QStringLiteral("failed"); break;
      case UpdateStep::skipped: result = QStringLiteral("skipped"); break;
      case UpdateStep::done:
        result = kind == UpdateKind::import ? QStringLiteral("imported")
                 : item->fromVersion        ? QStringLiteral("updated")
                                            : QStringLiteral("installed");
        break;
      default: continue;
    }
    out.push_back({startedAt, item->id, item->title, item->fromVersion, item->toVersion, result, item->error});
  }
  return out;
}

// Prefers the language supplied through the state and falls back to the interface language when no
// function is set.
QString contentLanguageOf(AppController& controller) {
  auto& state = controller.state<ModuleJobState>();
  if (state.contentLanguageCode) return state.contentLanguageCode();
  return uiLangCode(uiLang());
}

QString titleLanguageOf(AppController&) { return uiLangCode(uiLang()); }

// A finished job stays in the state, so its presence alone does not mean that one is running.
bool isModuleJobRunning(AppController& controller) {
  const auto& job = controller.state<ModuleJobState>().moduleJob;
  return job && !job->finished;
}

// Failures of the action do not reach the caller; they end up as text in pendingNotice. That is
// cleared first, so a notice found afterwards does not stem from an earlier step.
QCoro::Task<> runModuleStep(AppController& controller, std::function<QCoro::Task<>()> action) {
  auto& state = controller.state<ModuleJobState>();
  state.moduleBusy = true;
  controller.pendingNotice.reset();
  controller.notifyListeners();
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      controller.pendingNotice = moduleErrorText(failure);
    } catch (...) {
      // If building the error text throws in turn, the busy flag must still be cleared, or it
      // would stay set after the step has ended.
      state.moduleBusy = false;
      controller.notifyListeners();
      throw;
    }
  }
  state.moduleBusy = false;
  controller.notifyListeners();
}

// The pointer must hold an exception, since rethrowing a null one is undefined. The first matching
// handler wins, so the specific errors stand before the general ones.
QString moduleErrorText(std::exception_ptr error) {
  const QString unreachable = localize("자료 서버에 연결할 수 없습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요.");
  try {
    std::rethrow_exception(error);
  } catch (const ModuleConnectionError&) {
    return unreachable;
  } catch (const ModuleTimeoutError&) {
    return localize("자료 서버가 응답하지 않습니다. 잠시 뒤 다시 시도해 주세요.");
  } catch (const ModuleFileError& e) {
    return localize("파일을 쓰거나 읽지 못했습니다 ({0}). 저장 공간을 확인해 주세요.", {e.message()});
  } catch (const LocalizedError& e) {
    return e.text();
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    // Some network failures are recognizable only by their message; they get the same text as a
    // connection error.
    if (text.contains(QStringLiteral("SocketException")) || text.contains(QStringLiteral("Failed host lookup")))
      return unreachable;
    // Removes one leading type name: "FormatException: bad header" becomes "bad header". The same
    // word further inside the message stays.
    static const QRegularExpression prefix(QStringLiteral("^(Exception|HttpException|FormatException): "));
    return QString(text).remove(prefix);
  } catch (...) {
    return localize("알 수 없는 오류가 났습니다");
  }
}

QCoro::Task<> installCatalogueEntry(AppController& controller, CatalogueEntry entry, ProgressCallback onProgress) {
  auto& state = controller.state<ModuleJobState>();
  if (!isModuleJobRunning(controller)) {
    std::vector<CatalogueEntry> one;  // no braced list: GCC mishandles initializer lists in coroutines
    one.push_back(entry);
    auto update = runModuleUpdate(controller, std::move(one), std::move(onProgress));
    co_await std::move(update);
    co_return;
  }
  // Own reference, so the job outlives the wait below even if the state is given another one
  // meanwhile.
  std::shared_ptr<ModuleJob> job = state.moduleJob;
  if (job->kind != UpdateKind::update) {
    // An import writes module files of its own; a download beside it must wait.
    controller.pendingNotice = jobBusyText();
    controller.notifyListeners();
    co_return;
  }
  // Joins the running job, so that two downloads never run side by side.
  std::shared_ptr<ModuleJobItem> item;
  // An unfinished item with the same id is shared instead of downloading the module twice; the
  // progress callback it already has stays. Ended items do not count, so a failed module can be
  // asked for again.
  for (const auto& queued : job->items)
    if (queued->id == entry.id && !isFinalStep(queued->step)) item = queued;
  if (!item) {
    item = updateItemFor(controller, entry, std::move(onProgress));
    // The loop in runModuleUpdate checks the list's size on each round, so it can pick up an item
    // appended while it runs.
    job->addJobItem(item);
  }
  auto waiting = waitForItem(job, item);
  co_await std::move(waiting);
  // The notice speaks of this install, not of whatever item ran last.
  if (item->step == UpdateStep::done) {
    controller.pendingNotice.reset();
  } else if (item->step == UpdateStep::failed) {
    controller.pendingNotice = item->error.value_or(notReceivedText());
  } else {
    // Neither done nor failed: the item was skipped, or the job ended before its turn.
    controller.pendingNotice = jobBusyText();
  }
}

QCoro::Task<> runModuleUpdate(AppController& controller, std::vector<CatalogueEntry> entries,
                              ProgressCallback onProgress, bool updateAll) {
  auto& state = controller.state<ModuleJobState>();
  // Returns silently when a job is running; installCatalogueEntry is the way to join one.
  if (isModuleJobRunning(controller)) co_return;
  // Holds the manager across the suspensions below, independent of the controller's own pointer.
  std::shared_ptr<ModuleManager> manager = controller.moduleManager;
  auto job = std::make_shared<ModuleJob>(UpdateKind::update, controller.clock().now());
  state.moduleJob = job;
  state.failedDownloads.clear();
  // An estimate from the catalogue as known before the refresh, so the counter has a limit while
  // there are no items yet.
  if (updateAll) job->plannedCount = static_cast<int>(manager->updatableModules().size());
  controller.notifyListeners();

  std::exception_ptr failure;
  try {
    if (updateAll) {
      std::exception_ptr refreshFailure;
      try {
        co_await manager->refreshCatalogue();
      } catch (...) {
        refreshFailure = std::current_exception();
      }
      if (refreshFailure) {
        const QString text = moduleErrorText(refreshFailure);
        controller.pendingNotice = text;
        // Ends the job with the error and leaves at once, so the finishModuleJob further down does
        // not run a second time.
        finishModuleJob(controller, *job, text);
        co_return;
      }
      // Replaces whatever entries were passed in: after the refresh, the new catalogue decides.
      entries = manager->updatableModules();
    }
    for (const auto& entry : entries) job->addJobItem(updateItemFor(controller, entry, onProgress));
    // From here on, jobCounterLimit follows the item list alone.
    job->plannedCount = 0;

    // Updating everything gets a second pass, which tries once more what is not done and is still
    // listed as updatable. Chosen entries get one attempt.
    const int passes = updateAll ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      // Items may join while the pass runs (installs asked for meanwhile).
      for (size_t i = 0; i < job->items.size(); ++i) {
        // Copied, because an item appended during a suspension may move the vector's storage and
        // leave a reference dangling.
        std::shared_ptr<ModuleJobItem> item = job->items[i];
        if (item->step == UpdateStep::done || !item->entry) continue;
        if (pass == 1 && !isUpdatable(*manager, item->id)) continue;
        const CatalogueEntry entry = *item->entry;
        job->startJobItem(*item);
        controller.notifyListeners();
        // Both callbacks share ownership of job and item, so they stay valid for as long as the
        // download keeps them.
        auto progress = [job, item](qint64 received, qint64 total) {
          job->reportItemProgress(*item, received, total);
          if (item->onProgress) item->onProgress(received, total);
        };
        auto stepChange = [job, item](UpdateStep step) { job->setItemStep(*item, step); };
        std::function<QCoro::Task<>()> action = [&controller, entry, progress, stepChange]() {
          return downloadAndInstall(controller, entry, progress, stepChange);
        };
        auto step = runModuleStep(controller, std::move(action));
        co_await std::move(step);
        // Success is judged by what is installed, not by the absence of an error. With 2.0
        // requested, a missing record or 1.9 counts as failed; 2.0 or newer counts as done.
        const InstalledModule* r = manager->installedRecord(entry.id);
        if (!r || compareVersions(entry.version, r->version) > 0) {
          item->step = UpdateStep::failed;
          // runModuleStep has left its error text in the notice; the general text covers a step
          // that ended without one.
          item->error = controller.pendingNotice.value_or(notReceivedText());
        } else {
          item->step = UpdateStep::done;
          item->error.reset();
        }
        job->notify();
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs before the rethrow, so an unexpected exception cannot leave the job marked as running and
  // block later ones.
  finishModuleJob(controller, *job);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> updateAllModules(AppController& controller) { return runModuleUpdate(controller, {}, {}, true); }

QCoro::Task<> retryFailedModules(AppController& controller) {
  // Copied, since runModuleUpdate puts a new job into the state.
  const auto job = controller.state<ModuleJobState>().moduleJob;
  const auto& catalogue = controller.moduleManager->catalogue();
  if (!job || !job->finished || job->kind != UpdateKind::update || !catalogue) co_return;
  // Failed items are looked up again by id, so the retry uses the catalogue's present entry. Ids
  // no longer listed there are dropped.
  std::vector<CatalogueEntry> entries;
  for (const auto& item : job->failedJobItems())
    if (const CatalogueEntry* e = catalogueEntryById(*catalogue, item->id)) entries.push_back(*e);
  auto update = runModuleUpdate(controller, std::move(entries));
  co_await std::move(update);
}

void finishModuleJob(AppController& controller, ModuleJob& job, std::optional<QString> error) {
  // Comes first, so the controller's listeners, told further down, find the job finished and the
  // failures filled in. Listeners of the job itself are told here already, before the failures are
  // collected.
  job.endModuleJob(std::move(error));
  if (job.kind == UpdateKind::update) {
    auto& failed = controller.state<ModuleJobState>().failedDownloads;
    failed.clear();
    for (const auto& item : job.failedJobItems()) failed[item->title] = item->error.value_or(notReceivedText());
  }
  controller.notifyListeners();
  appendUpdateHistory(controller, job.historyRecordsOf());
}

// Throws when a job is running, unlike runModuleUpdate, which just returns. The new job counts as
// running until it is ended, for which finishModuleJob also writes the history.
std::shared_ptr<ModuleJob> startImportJob(AppController& controller) {
  if (isModuleJobRunning(controller))
    throw ModuleStateError("다른 자료를 받거나 가져오는 중입니다. 끝난 뒤 다시 해 주세요.");
  auto job = std::make_shared<ModuleJob>(UpdateKind::import, controller.clock().now());
  controller.state<ModuleJobState>().moduleJob = job;
  return job;
}

// Missing or unreadable history gives an empty list, never an exception for the parse errors
// caught here. Single records that lack a required member are passed over.
std::vector<UpdateHistoryRecord> loadUpdateHistory(AppController& controller) {
  const auto stored = controller.settings().getString(kHistoryKey);
  if (!stored) return {};
  try {
    const ojson list = parseJsonWithin<ojson>(stored->toStdString());
    if (!list.is_array()) return {};
    std::vector<UpdateHistoryRecord> out;
    for (const ojson& v : list)
      if (auto r = parseHistoryRecord(v)) out.push_back(std::move(*r));
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

// Shows titles in the present language, but only in the returned copy. When no title is known,
// moduleTitle gives back the id, and the title stored with the record is kept.
std::vector<UpdateHistoryRecord> shownUpdateHistory(AppController& controller) {
  auto history = loadUpdateHistory(controller);
  for (auto& record : history) {
    const QString title = moduleTitle(controller, record.id);
    if (!title.isEmpty() && title != record.id) record.title = title;
  }
  return history;
}

void appendUpdateHistory(AppController& controller, const std::vector<UpdateHistoryRecord>& records) {
  if (records.empty()) return;
  // Newest first: records A, B before a stored X, Y give B, A, X, Y.
  std::vector<UpdateHistoryRecord> history(records.rbegin(), records.rend());
  for (auto& r : loadUpdateHistory(controller)) history.push_back(std::move(r));
  // Cuts from the end, where the oldest are: 18 stored and 5 new records make 23, and the last 3
  // go.
  if (history.size() > kHistoryMax) history.resize(kHistoryMax);
  ojson list = ojson::array();
  for (const auto& r : history) list.push_back(historyJson(r));
  controller.settings().setString(kHistoryKey, QString::fromStdString(list.dump()));
  controller.notifyListeners();
}

}  // namespace tarvene

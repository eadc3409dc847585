/*
 * Tells the user how a module job ended and links a page to the dialogs that module actions need.
 * Controller changes lead to a deferred check, which shows a snack bar for a good result and opens
 * the result dialog unless the result was already seen. The flags outcomeShown and dialogShown
 * live on the job, so each notice appears once even if the page is closed and opened again.
 * Deferred and asynchronous steps hold the page by a guarded pointer and do nothing once it is
 * gone.
 */
#include "modules/ui/module_notices.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <chrono>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/ui/snackbar.h"
#include "modules/module_install.h"
#include "modules/module_job_text.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/import_dialogs.h"
#include "modules/ui/module_job_dialog.h"

namespace tarvene {

// The page is also the QObject parent, so the listener and its connections end with it.
ModuleJobNotices::ModuleJobNotices(AppController& controller, QWidget* page)
    : QObject(page), controller_(controller), page_(page) {
  connect(&controller_, &AppController::changed, this, guarded([this] { scheduleJobNotices(); }));
  // Once after the page's first frame: a job that ended while the page was closed.
  QTimer::singleShot(0, this, guarded([this] { scheduleJobNotices(); }));
}

void ModuleJobNotices::scheduleJobNotices() {
  if (!page_) return;
  const auto& job = controller_.state<ModuleJobState>().moduleJob;
  // Filters out jobs that are still running, were not marked for announcing, or have had both
  // notices already.
  if (!job || !job->finished || !job->announceOutcome || (job->dialogShown && job->outcomeShown)) return;
  QPointer<QWidget> page = page_;
  AppController* controller = &controller_;
  // Several changes can queue several calls before the first one runs. That is harmless, because
  // showJobFinishNotices checks the job's flags again.
  QTimer::singleShot(0, this, guarded([page, controller] {
                       if (page) showJobFinishNotices(page, *controller);
                     }));
}

void showJobFinishNotices(QWidget* context, AppController& controller) {
  const auto job = controller.state<ModuleJobState>().moduleJob;
  if (!job || !job->finished || !job->announceOutcome) return;
  const bool single = job->items.size() == 1 && !job->error;
  QPointer<QWidget> page = context;

  if (!job->outcomeShown) {
    job->outcomeShown = true;
    // Stays empty for a failed or partly failed job, which is reported by the dialog alone.
    std::optional<QString> message;
    if (jobFoundNothing(*job)) {
      message = localize("모두 최신입니다");
    } else if (jobSucceeded(*job)) {
      if (single) {
        // Named in the UI language of the moment the notice shows (the job kept the one of its start).
        const auto& item = *job->items.front();
        const QStringList title{controller.moduleManager && controller.moduleManager->installedRecord(item.id)
                                    ? moduleTitleIn(*controller.moduleManager, item.id, uiLangCode(uiLang()))
                                    : item.title};
        message = job->kind == UpdateKind::import ? localize("✓ {0}을(를) 가져왔습니다", title)
                                                  : localize("✓ {0}을(를) 받았습니다", title);
      } else {
        message = jobCountNotice(*job);
      }
    }
    auto& messenger = appMessenger();
    if (message && messenger.root()) {
      SnackbarRequest request;
      request.text = *message;
      request.duration = std::chrono::milliseconds(5000);
      if (!job->items.empty()) {
        request.actionLabel = localize("자세히");
        AppController* c = &controller;
        // A snack bar can outlast both page and job, so its action checks the two and does nothing
        // if either is gone.
        std::weak_ptr<ModuleJob> weak = job;
        request.action = [page, c, weak] {
          auto shown = weak.lock();
          if (page && shown) spawn(showModuleJobResultDialog(page, *c, shown));
        };
      }
      messenger.show(request);
      if (auto* snack = messenger.current()) snack->setObjectName(QStringLiteral("run-snack"));
    }
  }

  if (job->dialogShown) return;
  // Set even when no dialog follows. One item that succeeded gets only the snack bar, three that
  // succeeded get snack bar and dialog, and a job with failures gets only the dialog.
  job->dialogShown = true;
  if (jobFoundNothing(*job) || (single && jobSucceeded(*job))) return;
  spawn(showModuleJobResultDialog(context, controller, job));
}

namespace {

QCoro::Task<std::optional<PickedModuleFile>> pickWithPlatform(QPointer<QWidget> page, QString label,
                                                              QStringList extensions) {
  const auto& dialogs = platform::plugins().fileDialogs;
  if (!dialogs) co_return std::nullopt;
  QStringList patterns;
  for (const auto& extension : extensions) patterns << QStringLiteral("*.") + extension;
  QList<platform::FileFilter> filters;
  filters << platform::FileFilter{label, patterns};
  const QString path = dialogs->openFile(label, filters);
  // The page may have closed while the picker was open, so it is checked again here. An empty path
  // means nothing was chosen.
  if (path.isEmpty() || !page || !QFileInfo::exists(path)) co_return std::nullopt;
  co_return PickedModuleFile{path, QString()};
}

}  // namespace

// The callbacks may be called after the page is gone and then answer with nothing, false or no
// action. The controller is held by a plain pointer, so it must outlive the link.
ModulePageLink modulePageLinkFor(QWidget* page, AppController& controller) {
  QPointer<QWidget> p = page;
  AppController* c = &controller;
  ModulePageLink link;
  link.isShown = [p] { return !p.isNull(); };
  link.showPageNotice = [p](const QString& text) {
    if (p) appMessenger().show(text, std::chrono::milliseconds(6000));
  };
  link.pickModuleFile = [p](QString label, QStringList extensions) {
    return pickWithPlatform(p, std::move(label), std::move(extensions));
  };
  link.askBibleImport = [p](QString name, QString language) -> QCoro::Task<std::optional<BibleImportAnswer>> {
    if (!p) co_return std::nullopt;
    // Captures belong to the lambda, not to the coroutine frame, so p is read before the wait. The
    // name and language are taken by value and live in the frame until the answer comes.
    auto asking = askImportBible(p, name, language);
    co_return co_await std::move(asking);
  };
  link.askImportConsent = [p](QString title) -> QCoro::Task<bool> {
    if (!p) co_return false;
    auto asking = askModuleImportConsent(p, title);
    co_return co_await std::move(asking);
  };
  link.askServerAddress = [p](QString current) -> QCoro::Task<std::optional<QString>> {
    if (!p) co_return std::nullopt;
    auto asking = askServerAddress(p, current);
    co_return co_await std::move(asking);
  };
  link.showJobDialog = [p, c]() -> QCoro::Task<> {
    if (!p) co_return;
    auto showing = showModuleJobDialog(p, *c);
    co_await std::move(showing);
  };
  return link;
}

}  // namespace tarvene

/*
 * Runs the module pages' actions: refreshing the catalogue, changing the server address, and
 * importing Bible, module and zip files. An import goes from picking a file through a question to
 * the user into runImportFromPage, which starts the job through runPageJobAction and sorts its
 * failures. The page is reached only through the optional callbacks of ModulePageLink, and other
 * parts of the app through the hooks of moduleActionLinks. Work that must follow a failure, such
 * as closing a job or deleting a temporary copy, is done after the catch, and the stored exception
 * is then thrown again.
 */
#include "modules/actions/module_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <map>
#include <memory>

#include "core/app_controller.h"
#include "core/build_config.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "modules/app_update_feed.h"
#include "modules/catalogue_json.h"
#include "modules/import/bible_import_error.h"
#include "modules/module_errors.h"
#include "modules/module_file_import.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/zip_import.h"

namespace tarvene {

using bibleimport::BibleImportError;
using bibleimport::BibleImportOptions;
using bibleimport::BibleImportResult;
using bibleimport::BibleImportTarget;

namespace {

const QString kModulesUrlKey = QStringLiteral("modulesUrl");

QString busyNotice() { return localize("다른 자료를 받거나 가져오는 중입니다. 끝난 뒤 다시 해 주세요."); }

// A page that gives no isShown callback counts as shown.
bool shown(const ModulePageLink& page) { return !page.isShown || page.isShown(); }

void notice(const ModulePageLink& page, const QString& text) {
  if (page.showPageNotice) page.showPageNotice(text);
}

// Having no job counts as open, so a failure that came before any job was put in place still gets
// its page notice.
bool jobStillOpen(AppController& controller) {
  const auto& job = controller.state<ModuleJobState>().moduleJob;
  return !job || !job->finished;
}

// Runs an import job from the page. The failures the job recorded on its item
// (Expected) are the job view's to show; any other is a page notice while the
// job has not finished.
template <typename Expected>
QCoro::Task<> runImportFromPage(AppController& controller, ModulePageLink page, std::function<QCoro::Task<>()> action) {
  // Expected is caught first and dropped, so failure is set only for the other kinds, and the
  // notice below is skipped for a failure the job view shows.
  std::exception_ptr failure;
  try {
    auto running = runPageJobAction(controller, page, std::move(action));
    co_await std::move(running);
  } catch (const Expected&) {
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && jobStillOpen(controller) && shown(page))
    notice(page, localize("가져오지 못했습니다: {0}", {moduleErrorText(failure)}));
}

QStringList extensionList(std::initializer_list<const char*> names) {
  QStringList out;
  for (const char* name : names) out << QString::fromLatin1(name);
  return out;
}

QString rightsTitle(AppController& controller, const RightsRequiredEntry& entry) {
  return entry.title.localized(titleLanguageOf(controller)).value_or(entry.id);
}

// The address a plain-http server may have only with a signed catalogue.
bool isPlainHttp(const QUrl& address) {
  return address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// One set of hooks for the whole process, made at the first call. A hook may be empty, so callers
// here test it before calling.
ModuleActionLinks& moduleActionLinks() {
  static ModuleActionLinks hooks;
  return hooks;
}

// Gives the text as it was typed and saved, not the resolved address, or the built-in default when
// nothing is saved.
QString moduleServerAddress(AppController& controller) {
  return controller.settings().text(kModulesUrlKey, QString::fromUtf8(build::defaultModulesUrl));
}

QCoro::Task<> refreshUpdateInfo(AppController& controller) {
  AppController* c = &controller;
  auto step = runModuleStep(controller, [c]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      auto refreshing = c->moduleManager->refreshCatalogue();
      const ModuleCatalogue catalogue = co_await std::move(refreshing);
      if (const auto& hook = moduleActionLinks().refreshInstalledBibles) hook(*c);
      // The pending notice set here also keeps checkModuleUpdates from saying that all is up to
      // date.
      if (catalogue.minAppSchema > 1)
        c->pendingNotice = localize("이 자료를 읽으려면 타르벤를 새 버전으로 업데이트해야 합니다.");
    } catch (...) {
      // A catch block cannot hold a co_await, so the failure is kept while the feed is fetched and
      // thrown again afterwards.
      failure = std::current_exception();
    }
    // The update feed is read in any case; it keeps its last result when it cannot.
    auto feed = fetchAppUpdateFeed(*c);
    co_await std::move(feed);
    if (failure) std::rethrow_exception(failure);
  });
  co_await std::move(step);
}

QCoro::Task<> checkModuleUpdates(AppController& controller, ModulePageLink page) {
  auto refreshing = refreshUpdateInfo(controller);
  co_await std::move(refreshing);
  // The up-to-date message needs a loaded catalogue, no updatable module and no pending notice.
  // Without the catalogue test, an empty update list could come merely from having nothing to
  // compare with.
  const auto& manager = controller.moduleManager;
  if (shown(page) && !controller.pendingNotice && manager->catalogue() && manager->updatableModules().empty())
    notice(page, localize("모두 최신입니다"));
}

QCoro::Task<> editModuleServer(AppController& controller, ModulePageLink page) {
  if (!page.askServerAddress) co_return;
  auto asking = page.askServerAddress(moduleServerAddress(controller));
  const std::optional<QString> text = co_await std::move(asking);
  // A cancelled question and an empty answer both leave the current server as it is.
  if (!text || text->isEmpty()) co_return;
  auto setting = setModuleServer(controller, *text, page);
  co_await std::move(setting);
}

// Takes one of three paths. An address that resolves and is not plain http is set at once; a
// plain-http one is set only after its signature check; text that cannot be resolved is saved, but
// the manager keeps its former address.
QCoro::Task<> setModuleServer(AppController& controller, QString text, ModulePageLink page) {
  auto& manager = *controller.moduleManager;
  std::optional<QUrl> address;
  std::exception_ptr unresolved;
  try {
    address = withTrailingSlash(resolveModuleSourceExact(text));
  } catch (...) {
    unresolved = std::current_exception();
  }
  if (address && isPlainHttp(*address)) {
    // Nothing protects a plain-http catalogue on its way, so only a signed one
    // is accepted: the address is checked before it replaces the current one.
    notice(page, localize("http 주소는 서명된 자료 목록만 받습니다. 서명을 확인합니다."));
    bool refused = false;
    AppController* c = &controller;
    const QUrl candidate = *address;
    // The step writes refused by reference. That holds because this coroutine, which owns the
    // variable, awaits the step before going on.
    auto check = runModuleStep(controller, [c, candidate, &refused]() -> QCoro::Task<> {
      auto fetching =
          fetchSignedManifest(c->moduleManager->serverClient(), candidate, c->moduleManager->cataloguePublicKey());
      try {
        const SignedManifest manifest = co_await std::move(fetching);
        // A manifest that arrives unverified and a signature error both count as a refusal. Other
        // errors, such as a failed download, pass out of the lambda and leave refused false.
        refused = !manifest.verified;
      } catch (const CatalogueSignatureError&) {
        refused = true;
      }
      if (refused)
        throw ModuleStateError("이 http 주소의 자료 목록에는 올바른 서명이 없어 쓸 수 없습니다 ({0})",
                               {candidate.toString()});
    });
    co_await std::move(check);
    // Both tests are needed, since refused covers only the signature. Returning here leaves the
    // base address and the saved text untouched.
    if (refused || controller.pendingNotice) co_return;
  }
  // The address must be in place before the refresh at the end, which loads the catalogue through
  // this manager.
  if (address) manager.setBaseUrl(*address);
  controller.settings().setString(kModulesUrlKey, text);
  if (unresolved) {
    // The text stays as typed; the refresh that would follow fails with its reason.
    auto failing = runModuleStep(controller, [unresolved]() -> QCoro::Task<> {
      std::rethrow_exception(unresolved);
      // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
      // the call itself instead of being carried by the task.
      co_return;
    });
    co_await std::move(failing);
    co_return;
  }
  auto refreshing = refreshUpdateInfo(controller);
  co_await std::move(refreshing);
}

bool isZipFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(4);
  // The second mark is how a zip archive with no entries begins. A file shorter than four bytes
  // matches neither, and one that cannot be opened has already given false.
  return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x05\x06", 4);
}

void deleteTemporaryCopy(const PickedModuleFile& picked) {
  // An empty copyDir means there is no copy to delete. The return matters because QDir takes an
  // empty path as the working directory, which would then be removed with all its contents.
  if (picked.copyDir.isEmpty()) return;
  QDir(picked.copyDir).removeRecursively();
}

// Refuses to start while another job runs. The action is a by-value parameter so that its closure
// stays in this frame until the await ends: a coroutine lambda reads its captures from the
// closure, even after a suspension.
QCoro::Task<> runPageJobAction(AppController& controller, ModulePageLink page, std::function<QCoro::Task<>()> action) {
  if (isModuleJobRunning(controller)) {
    notice(page, busyNotice());
    co_return;
  }
  // The action puts its job in place before its first wait.
  auto running = action();
  // QCoro tasks begin to run when called, so the action has already got as far as its first wait
  // and its job can be found in the state.
  if (const auto& job = controller.state<ModuleJobState>().moduleJob) {
    job->announceOutcome = true;
    if (shown(page) && page.showJobDialog) {
      auto showing = page.showJobDialog();
      // The dialog is spawned, not awaited, so that the import is not held up until the dialog
      // closes. The action is awaited last, which carries its failure to the caller.
      spawn(std::move(showing));
    }
  }
  co_await std::move(running);
}

// Imports one Bible file as a job with a single item. The job, item, cancel action and busy flag
// are all set up before the first wait, as runPageJobAction relies on. A failure is both recorded
// on the item and thrown to the caller.
QCoro::Task<bibleimport::BibleImportResult> runBibleImportJob(AppController& controller, QString path, QString language,
                                                              QString name, std::optional<QString> id) {
  std::shared_ptr<ModuleJob> job = startImportJob(controller);
  std::shared_ptr<ModuleManager> manager = controller.moduleManager;
  // Taken before the import, because the record callback below adds to the installed modules and
  // fillImportedItem is given the earlier state.
  const std::map<QString, QString> before = installedVersions(*manager);
  auto item = std::make_shared<ModuleJobItem>();
  const QString fileName = QFileInfo(path).fileName();
  // Without a requested id the file name stands in. For gen.usfm with no id and a blank name, both
  // id and title start as gen.usfm.
  item->id = id.value_or(fileName);
  item->title = name.trimmed().isEmpty() ? fileName : name.trimmed();
  job->addJobItem(item);
  job->startJobItem(*item);
  // The job's cancel action and the import target share this flag, so setting it from the job
  // reaches the running import.
  const CancelFlag cancel = makeCancelFlag();
  job->cancel = [cancel] { cancel->store(true); };
  auto& state = controller.state<ModuleJobState>();
  state.moduleBusy = true;
  controller.notifyListeners();

  std::exception_ptr failure;
  BibleImportResult result;
  try {
    BibleImportOptions options;
    options.name = name;
    options.language = language;
    options.requestedId = id;
    if (const auto& names = moduleActionLinks().bookNames) options.extraBookNames = names(controller);
    BibleImportTarget target;
    target.modulesDir = manager->modulesDir();
    target.cancel = cancel;
    // An id counts as known when it is installed or listed in the catalogue. With no catalogue
    // loaded, only installed modules count.
    target.isIdKnown = [manager](const QString& candidate) {
      if (manager->installedRecord(candidate)) return true;
      const auto& catalogue = manager->catalogue();
      return catalogue && catalogueEntryById(*catalogue, candidate) != nullptr;
    };
    // The importer calls this to register its result. The lambda holds the manager by shared
    // pointer, so the manager lives as long as the callback does.
    target.record = [manager](const BibleImportResult& r) -> QCoro::Task<> {
      InstalledModule record;
      record.id = r.id;
      record.version = r.version;
      record.type = QStringLiteral("bible");
      record.file = r.relativeFile;
      record.sha256 = r.sha256;
      record.language = r.language;
      record.personal = true;
      TitleMap titles;
      for (auto it = r.titles.begin(); it != r.titles.end(); ++it) titles.set(it.key(), it.value());
      record.title = titles;
      manager->addLocal(record);
      co_return;
    };
    auto importing = bibleimport::importBibleFile(path, options, target);
    result = co_await std::move(importing);
    if (const auto& open = moduleActionLinks().openBibleVersion) open(controller, result.id);
    // Finds a record only if the record callback has run for this id; otherwise the item is not
    // filled from one.
    if (const InstalledModule* record = manager->installedRecord(result.id))
      fillImportedItem(controller, *job, *item, *record, before);
    item->title = result.name;
    QStringList detail;
    detail << localize("{0}권 {1}절", {QString::number(result.books), QString::number(result.verses)});
    detail << result.format;
    // With 2 books, 50 verses and 3 skipped lines the detail has three parts: the counts, the
    // format and the skipped number. With nothing skipped it has two.
    if (result.skipped > 0) detail << localize("읽지 못해 건너뛴 줄·절 {0}개", {QString::number(result.skipped)});
    item->detail = detail.join(QStringLiteral(" · "));
    // An item already in a final step keeps that outcome.
    if (!isFinalStep(item->step)) job->markItemDone(*item);
  } catch (const BibleImportError& error) {
    failure = std::current_exception();
    job->markItemFailed(*item, error.message());
  } catch (...) {
    failure = std::current_exception();
    job->markItemFailed(*item, moduleErrorText(failure));
  }
  // Reached after success and failure alike, so the busy flag is cleared and the job finished
  // before the exception goes on to the caller.
  state.moduleBusy = false;
  finishModuleJob(controller, *job);
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

QCoro::Task<> askAndImportBibleFile(AppController& controller, QString path, QString suggestedName,
                                    std::optional<QString> id, ModulePageLink page, QString suggestedLanguage) {
  if (!shown(page) || !page.askBibleImport) co_return;
  if (suggestedLanguage.isEmpty()) suggestedLanguage = contentLanguageOf(controller);
  auto asking = page.askBibleImport(suggestedName, suggestedLanguage);
  const std::optional<BibleImportAnswer> answer = co_await std::move(asking);
  // Checked again because the page may have gone away while the question was open.
  if (!answer || !shown(page)) co_return;
  AppController* c = &controller;
  const BibleImportAnswer chosen = *answer;
  // BibleImportError is the expected kind here, since runBibleImportJob has already put its
  // message on the item. The lambda copies path, answer and id, so it does not depend on this
  // frame's variables.
  auto running = runImportFromPage<BibleImportError>(controller, page, [c, path, chosen, id]() -> QCoro::Task<> {
    auto importing = runBibleImportJob(*c, path, chosen.language, chosen.name, id);
    co_await std::move(importing);
  });
  co_await std::move(running);
}

QCoro::Task<> confirmAndImportModuleFile(AppController& controller, QString path,
                                         std::optional<RightsRequiredEntry> entry, ModulePageLink page) {
  if (!shown(page) || !page.askImportConsent) co_return;
  const QString title = entry ? rightsTitle(controller, *entry) : localize("모듈 파일 가져오기");
  auto asking = page.askImportConsent(title);
  const bool agreed = co_await std::move(asking);
  if (!agreed || !shown(page)) co_return;
  AppController* c = &controller;
  auto running = runImportFromPage<ModuleImportError>(controller, page, [c, path, entry]() -> QCoro::Task<> {
    // With no entry these stay empty, so the import gets no expected id or type to hold the file
    // to.
    std::optional<QString> displayTitle, expectedId, expectedType;
    std::optional<TitleMap> fallbackTitles;
    if (entry) {
      displayTitle = rightsTitle(*c, *entry);
      expectedId = entry->id;
      expectedType = entry->type;
      fallbackTitles = entry->title;
    }
    auto importing = importModuleFileJob(*c, path, displayTitle, expectedId, expectedType, fallbackTitles);
    co_await std::move(importing);
  });
  co_await std::move(running);
}

QCoro::Task<> confirmAndImportZip(AppController& controller, QString zipPath, ModulePageLink page) {
  if (!shown(page) || !page.askImportConsent) co_return;
  auto asking = page.askImportConsent(localize("모듈 파일 가져오기"));
  const bool agreed = co_await std::move(asking);
  if (!agreed || !shown(page)) co_return;
  AppController* c = &controller;
  auto running = runImportFromPage<ModuleImportError>(controller, page, [c, zipPath]() -> QCoro::Task<> {
    auto importing = importZipJob(*c, zipPath);
    co_await std::move(importing);
  });
  co_await std::move(running);
}

// Picks the import by the file's content rather than its extension. For a Bible entry, a zip goes
// to the zip import only if it holds a module file; a zip of USFM texts fails that test and goes
// on to the isModuleFile check, which sends it to the Bible import under the entry's id. For other
// types every zip takes the zip import.
QCoro::Task<> importFileForRightsEntry(AppController& controller, RightsRequiredEntry entry, ModulePageLink page) {
  if (!page.pickModuleFile) co_return;
  const bool bible = entry.type == QLatin1String("bible");
  const QStringList extensions = bible ? extensionList({"sqlite", "gz", "zip", "usfm", "sfm", "xml", "osis", "mybible",
                                                        "bblx", "sqlite3", "txt", "tsv", "csv"})
                                       : extensionList({"sqlite", "gz", "zip"});
  auto picking = page.pickModuleFile(bible ? localize("성경 파일") : localize("타르벤 모듈 파일"), extensions);
  const std::optional<PickedModuleFile> picked = co_await std::move(picking);
  if (!picked) co_return;
  std::exception_ptr failure;
  try {
    if (isZipFile(picked->path) && (!bible || bibleimport::zipHasModuleFile(picked->path))) {
      auto importing = confirmAndImportZip(controller, picked->path, page);
      co_await std::move(importing);
    } else if (bible && !bibleimport::isModuleFile(picked->path)) {
      auto importing = askAndImportBibleFile(controller, picked->path, rightsTitle(controller, entry), entry.id, page);
      co_await std::move(importing);
    } else {
      auto importing = confirmAndImportModuleFile(controller, picked->path, entry, page);
      co_await std::move(importing);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The import reads from this copy, so the branches above are awaited before it is deleted. It
  // also goes when the user declined or the import failed.
  deleteTemporaryCopy(*picked);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> pickBibleFileToImport(AppController& controller, ModulePageLink page) {
  if (!page.pickModuleFile) co_return;
  auto picking = page.pickModuleFile(
      localize("성경 파일"),
      extensionList({"usfm", "sfm", "zip", "xml", "osis", "mybible", "bblx", "sqlite3", "txt", "tsv", "csv"}));
  const std::optional<PickedModuleFile> picked = co_await std::move(picking);
  if (!picked) co_return;
  std::exception_ptr failure;
  // Reading the declared details is inside the try too, so the temporary copy is still deleted if
  // that throws.
  try {
    // What the file declares comes first; the file name and the UI language are the fallbacks.
    const bibleimport::DeclaredBibleInfo declared = bibleimport::declaredBibleInfo(picked->path);
    const QString name = declared.name.isEmpty() ? bibleimport::defaultBibleName(picked->path) : declared.name;
    // No id is requested, unlike the import for a rights entry. An empty declared language is
    // replaced by the content language in askAndImportBibleFile.
    auto importing = askAndImportBibleFile(controller, picked->path, name, std::nullopt, page, declared.language);
    co_await std::move(importing);
  } catch (...) {
    failure = std::current_exception();
  }
  deleteTemporaryCopy(*picked);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarvene

/*
 * Installs, deletes and names modules while the reader may have them open. downloadAndInstall and
 * deleteModule follow one pattern: tell the listeners, close handles through ModuleHandleRegistry,
 * change the files with replacingModules set, then reopen. openBiblePack builds on installation to
 * fetch missing Bibles and then shows the pack's versions. The title and label functions pick a
 * name from the catalogue, the record or the module's own file. openModuleRegistry must have set
 * controller.moduleManager before modules can be installed, deleted or named through the
 * controller.
 */
#include "modules/module_install.h"

#include <QDir>
#include <QSet>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/build_config.h"
#include "core/db/sqlite.h"
#include "core/debug_log.h"
#include "core/json_depth.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "modules/module_errors.h"
#include "modules/module_handles.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {

QCoro::Task<> downloadAndInstall(AppController& controller, CatalogueEntry entry, ProgressCallback onProgress,
                                 StepCallback onStep) {
  std::shared_ptr<ModuleManager> manager = controller.moduleManager;
  auto& handles = controller.state<ModuleHandleRegistry>();
  auto& state = controller.state<ModuleJobState>();

  // Everything is staged before a handle closes, so a failed download throws from here with the
  // reader untouched and nothing to restore.
  auto preparing = manager->prepareDownloads(entry, onProgress, onStep);
  std::vector<StagedDownload> staged = co_await std::move(preparing);
  if (onStep) onStep(UpdateStep::replacing);

  // One entry can bring several staged modules, so the decisions below look at all their ids and
  // types and not just at the requested entry.
  QSet<QString> ids;
  bool coreChanges = false;
  for (const auto& s : staged) {
    ids.insert(s.entry.id);
    coreChanges = coreChanges || s.entry.type == QStringLiteral("core");
  }
  for (const auto& s : staged) controller.notifyModuleChanged(s.entry.id);

  // Read before anything closes, since closing makes the registry forget the open versions.
  const std::optional<QString> previousBibleId = handles.currentBibleId();
  const QStringList previousParallels = handles.parallelIds();
  // A new core module closes the current Bible and the parallels as well, whatever their ids.
  // Otherwise the Bible closes only when its own file is among the staged ones.
  if (coreChanges) {
    handles.closeCurrentBible();
    handles.closeCore();
  } else if (previousBibleId && ids.contains(*previousBibleId)) {
    handles.closeCurrentBible();
  }
  const bool parallelChanges = std::any_of(previousParallels.begin(), previousParallels.end(),
                                           [&](const QString& id) { return ids.contains(id); });
  if (coreChanges || parallelChanges) handles.closeParallels();
  handles.closeCachedHandles();
  manager->clearLanguageCache();

  state.replacingModules = true;
  std::exception_ptr failure;
  try {
    manager->commitDownloads(staged);
    // Reached only when the commit held. If it throws, the cached handles are not told of a change
    // and the code goes straight on to the reopening.
    handles.afterModulesChanged();
    bool fontChanged = false;
    for (const auto& s : staged)
      if (s.entry.type == QStringLiteral("font")) {
        controller.fontFamilies.erase(s.entry.id);
        fontChanged = true;
      }
    if (fontChanged && handles.reloadFontModules) co_await handles.reloadFontModules();
  } catch (...) {
    failure = std::current_exception();
  }

  // Reopened whether or not the commit held, so the reader shows what is there.
  state.replacingModules = false;
  // The order is core, current Bible, parallels, rows. Each is opened only if it is closed now, so
  // handles the change did not touch stay as they are.
  if (!handles.coreOpen()) handles.openCore();
  std::optional<QString> bibleId = previousBibleId;
  // When no Bible was open before, a newly installed one becomes the current version.
  if (!bibleId && entry.type == QStringLiteral("bible")) bibleId = entry.id;
  if (!handles.currentBibleId() && bibleId) handles.openBible(*bibleId);
  if (handles.parallelIds().isEmpty() && !previousParallels.isEmpty()) handles.openParallels(previousParallels);
  if (handles.coreOpen()) handles.loadParallelRows();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> deleteModule(AppController& controller, QString id) {
  // The captures live in the lambda object and not in the coroutine's frame, so action has to stay
  // alive until its task ends.
  std::function<QCoro::Task<>()> action = [&controller, id]() -> QCoro::Task<> {
    std::shared_ptr<ModuleManager> manager = controller.moduleManager;
    auto& handles = controller.state<ModuleHandleRegistry>();
    auto& state = controller.state<ModuleJobState>();
    // Refused before the listeners are told or a handle closes, so the attempt changes nothing.
    if (id == QStringLiteral("core")) throw ModuleStateError("기본 데이터(core)는 지울 수 없습니다");
    controller.notifyModuleChanged(id);
    if (handles.currentBibleId() == id) handles.closeCurrentBible();
    const QStringList parallels = handles.parallelIds();
    // The parallels are set again without the deleted id, so [a, b, c] without b becomes [a, c] in
    // the same order.
    if (parallels.contains(id)) {
      QStringList others = parallels;
      others.removeAll(id);
      handles.openParallels(others);
    }
    handles.closeCachedHandles();
    manager->clearLanguageCache();

    state.replacingModules = true;
    // The flag has to come down on both ways out, or the program would go on as if files were
    // still being replaced.
    try {
      manager->removeInstalledModule(id);
    } catch (...) {
      state.replacingModules = false;
      throw;
    }
    state.replacingModules = false;
    handles.afterModulesChanged();

    const auto bibles = manager->installedModulesOfKind(QStringLiteral("bible"));
    // If the deleted Bible was the current one, the first remaining Bible takes its place. With
    // none left, the chapter's rows are emptied instead, so no text of the deleted module stays on
    // screen.
    if (!handles.currentBibleId() && !bibles.empty()) {
      handles.openBible(bibles.front().id);
    } else if (!handles.currentBibleId()) {
      handles.clearBibleRows();
    }
    if (handles.coreOpen()) handles.loadParallelRows();
    co_return;
  };
  auto step = runModuleStep(controller, std::move(action));
  co_await std::move(step);
}

// An id installed as another type also counts as missing, since the pack needs Bibles.
QStringList missingPackBibles(const ModuleManager& manager, const QStringList& packModules) {
  QStringList missing;
  for (const QString& id : packModules) {
    const InstalledModule* r = manager.installedRecord(id);
    if (!r || r->type != QStringLiteral("bible")) missing << id;
  }
  return missing;
}

QCoro::Task<> openBiblePack(AppController& controller, QStringList packModules,
                            std::function<void(const QString& id)> onInstalling) {
  std::shared_ptr<ModuleManager> manager = controller.moduleManager;
  const QStringList missing = missingPackBibles(*manager, packModules);
  if (!missing.isEmpty()) {
    // The catalogue is fetched only when something is missing and none is loaded, so a complete
    // pack opens without the server.
    if (!manager->catalogue()) co_await manager->refreshCatalogue();
    for (const QString& id : missing) {
      const CatalogueEntry* found = catalogueEntryById(*manager->catalogue(), id);
      if (!found) {
        // Named by a title when anyone has one; a bare id tells a reader nothing.
        const QString title = moduleTitleIn(*manager, id, titleLanguageOf(controller));
        // moduleTitleIn returns the id itself when no source has a title, and this comparison
        // detects that.
        if (title == id) throw ModuleStateError("필요한 역본을 이 자료 서버에서 받을 수 없습니다");
        throw ModuleStateError("{0} 역본을 받을 수 없습니다", {title});
      }
      // found points into the manager's catalogue. The copy stays valid over the co_await below
      // even if that catalogue is replaced meanwhile.
      const CatalogueEntry entry = *found;
      if (onInstalling) onInstalling(id);
      auto install = installCatalogueEntry(controller, entry);
      co_await std::move(install);
      // A notice pending after the installation is taken as its failure and ends the pack with
      // that text; modules installed before it stay.
      if (controller.pendingNotice) throw ModuleStateError(*controller.pendingNotice);
    }
  }
  // Looked up again after the installs and kept in pack order: [a, b, c] makes a the current
  // version and b and c the parallels. If no Bible is present, the section does not change either.
  QStringList present;
  for (const QString& id : packModules) {
    const InstalledModule* r = manager->installedRecord(id);
    if (r && r->type == QStringLiteral("bible")) present << id;
  }
  if (present.isEmpty()) co_return;
  auto& state = controller.state<ModuleJobState>();
  if (state.applyVersionSet) state.applyVersionSet(present.front(), present.mid(1));
  if (controller.section != Section::bible) {
    controller.section = Section::bible;
    controller.notifyListeners();
  }
}

QString moduleTitleIn(const ModuleManager& registry, const QString& id, const QString& language) {
  const InstalledModule* record = registry.installedRecord(id);
  // Pointers to titles the registry and its catalogue own, in order of preference, used only
  // within this call. A personal module tries its record and then its file; others try the
  // catalogue, the file and then the record.
  std::vector<const TitleMap*> sources;
  // A personal module skips the catalogue, so a server entry that happens to have the same id
  // cannot lend it a title.
  if (!record || !record->personal)
    if (const auto& catalogue = registry.catalogue())
      if (const CatalogueEntry* entry = catalogueEntryById(*catalogue, id)) sources.push_back(&entry->title);
  // A personal module keeps the name it was given at import before its file's own.
  if (record && record->personal && record->title) sources.push_back(&*record->title);
  if (record) sources.push_back(&registry.moduleOwnTitles(id));
  if (record && !record->personal && record->title) sources.push_back(&*record->title);
  // Any source's title in the language comes before every source's fallback:
  // a catalogue without a Chinese title must not hide the module's own.
  for (const TitleMap* titles : sources)
    if (auto title = titles->get(language); title && !title->isEmpty()) return *title;
  // Reached only when no source has a title in the language itself. For "zh", a catalogue with
  // only "ko" is passed over above if the module's file has "zh".
  for (const TitleMap* titles : sources)
    if (auto title = titles->localized(language); title && !title->isEmpty()) return *title;
  return id;
}

QString moduleTitle(AppController& controller, const QString& id) {
  return moduleTitleIn(*controller.moduleManager, id, titleLanguageOf(controller));
}

// The label starts with the record's id as both id and title, and the rows of module_info then
// improve on it. The title is tried in the reader's language, then in "en", then the id is used.
BibleLabel readBibleLabel(AppController& controller, const InstalledModule& record) {
  BibleLabel label{record.id, record.id, QString()};
  try {
    auto db = db::Database::open(controller.moduleManager->moduleFilePath(record), db::OpenMode::Untrusted);
    auto st = db.prepare("SELECT key, value FROM module_info LIMIT 256");
    TitleMap titles;
    while (st.step()) {
      const QString key = st.text(0);
      const QString value = st.isNull(1) ? QString() : st.text(1);
      if (key == QStringLiteral("id")) {
        label.id = value;
      } else if (key == QStringLiteral("language")) {
        label.language = value;
      } else if (key == QStringLiteral("title")) {
        const auto json = parseJsonWithinOrDiscarded<nlohmann::ordered_json>(value.toStdString());
        // A title that is not a JSON object adds nothing to titles, so the label then falls back
        // to the id.
        if (json.is_object())
          for (const auto& [lang, text] : json.items())
            if (text.is_string())
              titles.set(QString::fromStdString(lang), QString::fromStdString(text.get<std::string>()));
      }
    }
    const QString language = titleLanguageOf(controller);
    // Chosen after the loop because rows come in no fixed order, and the id used as the fallback
    // may be read after the title.
    label.title = titles.get(language).value_or(titles.get(QStringLiteral("en")).value_or(label.id));
  } catch (const std::exception&) {
    // An unreadable module keeps the record's id as its label.
  }
  return label;
}

std::vector<BibleLabel> installedBibleLabels(AppController& controller) {
  std::vector<BibleLabel> labels;
  // Opens the database file of every installed Bible, so the cost of a call grows with their
  // number.
  for (const auto& r : controller.moduleManager->installedModulesOfKind(QStringLiteral("bible")))
    labels.push_back(readBibleLabel(controller, r));
  return labels;
}

namespace {

// A stored server address that cannot be used must not stop the start: the
// run uses the default source and says so; the setting stays for the user.
QUrl usableModuleSource(AppController& controller, const QString& modulesUrl) {
  try {
    return resolveModuleSource(modulesUrl);
  } catch (const ModuleFormatError& error) {
    debugLog(QStringLiteral("자료 서버 주소를 쓰지 못함: ") + error.message());
    addPendingNotice(controller,
                     localize("저장된 자료 서버 주소가 올바르지 않아 기본 주소를 씁니다 ({0})", {modulesUrl}));
    return defaultModuleServerAddress();
  }
}

}  // namespace

// Gives 0 while no manager has been set.
int updatableModuleCount(AppController& controller) {
  return controller.moduleManager ? static_cast<int>(controller.moduleManager->updatableModules().size()) : 0;
}

QCoro::Task<> openModuleRegistry(AppController& controller, QString modulesUrl, QString modulesDir) {
  auto manager =
      std::make_shared<ModuleManager>(usableModuleSource(controller, modulesUrl), controller.httpClient, modulesDir);
  co_await manager->loadInstalledModules();
  if (auto notice = manager->takeRecoveryNotice()) addPendingNotice(controller, *notice);
  // Set only after loading has finished, so others never see a half-loaded manager; if loading
  // throws, the controller keeps what it had.
  controller.moduleManager = manager;
}

// Builds a manager without a controller, so there is nowhere to put a notice: an unusable address
// falls back to the default silently, unlike in usableModuleSource. The modules live in the
// "modules" folder under supportDir.
QCoro::Task<std::shared_ptr<ModuleManager>> initModuleManager(const SettingsStore& settings,
                                                              QNetworkAccessManager* client, QString supportDir) {
  const QString source =
      settings.getString(QStringLiteral("modulesUrl")).value_or(QString::fromUtf8(build::defaultModulesUrl));
  QUrl address;
  try {
    address = resolveModuleSource(source);
  } catch (const ModuleFormatError&) {
    address = defaultModuleServerAddress();
  }
  auto manager = std::make_shared<ModuleManager>(address, client, QDir(supportDir).filePath(QStringLiteral("modules")));
  co_await manager->loadInstalledModules();
  co_return manager;
}

}  // namespace tarvene

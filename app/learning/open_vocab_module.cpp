/*
 * Keeps one vocab module open for its owner and lends the file back to module jobs. Every opening
 * runs through openFile, whether the owner asked for it by open or a finished job by
 * reopenAfterJob; only open also writes the setting. The two callbacks given to the handle
 * registry work as a pair: closeForJob remembers the id in pending_ and raises changedByJob_, and
 * reopenAfterJob uses both to decide what to open and whether to call onReopened.
 */
#include "learning/open_vocab_module.h"

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/settings_store.h"
#include "modules/module_catalogue.h"

namespace tarvene {

std::vector<InstalledModule> installedVocabModules(AppController& controller) {
  if (!controller.moduleManager) return {};
  return controller.moduleManager->installedModulesOfKind(QStringLiteral("vocab"));
}

std::optional<QString> chooseVocabModuleId(AppController& controller, const std::optional<QString>& moduleId,
                                           const std::optional<QString>& language) {
  // Empty when there is no module manager. The loop below therefore runs only with a manager
  // present, which is why it uses the pointer unchecked.
  const std::vector<InstalledModule> installed = installedVocabModules(controller);
  auto isInstalled = [&](const QString& id) {
    return std::any_of(installed.begin(), installed.end(), [&](const InstalledModule& m) { return m.id == id; });
  };
  auto base = [](const QString& code) { return code.section(QLatin1Char('-'), 0, 0); };
  std::optional<QString> chosen = moduleId;
  if (!chosen && !language) chosen = controller.settings().getString(QStringLiteral("vocab"));
  // The language is searched only when no id was given. An id that is not installed, passed
  // together with a language, ends in none and not in another module of that language.
  if (!chosen && language) {
    for (const InstalledModule& m : installed) {
      std::optional<QString> moduleLanguage = m.language;
      // The module's own language comes first; the catalogue fills in only for a record that has
      // none. Both sides are cut at the first "-", so "zh-Hant" and "zh" match.
      if (!moduleLanguage && controller.moduleManager->catalogue()) {
        if (const CatalogueEntry* entry = catalogueEntryById(*controller.moduleManager->catalogue(), m.id))
          moduleLanguage = entry->language;
      }
      if (moduleLanguage && base(*moduleLanguage) == base(*language)) {
        chosen = m.id;
        break;
      }
    }
  }
  if (chosen && isInstalled(*chosen)) return chosen;
  if (!language && !installed.empty()) return installed.front().id;
  return std::nullopt;
}

OpenVocabModule::OpenVocabModule(AppController& controller) : controller_(controller) {
  // Both callbacks capture this, so the object must stay at its address while registered; copying
  // is deleted, and the destructor uses the token to withdraw them before it closes the file.
  token_ = controller_.state<ModuleHandleRegistry>().addCached(
      {.name = QStringLiteral("chapter vocabulary"), .close = [this] { closeForJob(); }, .afterChange = [this] {
         reopenAfterJob();
       }});
}

OpenVocabModule::~OpenVocabModule() {
  controller_.state<ModuleHandleRegistry>().removeCached(token_);
  close();
}

void OpenVocabModule::open(const QString& moduleId) {
  // The setting is written after the file has opened. A throw here leaves the stored choice as it
  // was.
  openFile(moduleId);
  controller_.settings().setString(QStringLiteral("vocab"), moduleId);
}

void OpenVocabModule::openFile(const QString& moduleId) {
  close();
  pending_.reset();
  const InstalledModule* record = controller_.moduleManager ? controller_.moduleManager->installedRecord(moduleId)
                                                            : nullptr;
  if (!record || !ModuleManager::isSafeModuleFile(record->file))
    throw LocalizedError(QStringLiteral("단어장 모듈이 설치되어 있지 않습니다: {0}"), {moduleId});
  // The module is loaded into a local pointer and becomes module_ only when complete. On failure
  // its database is closed, the error goes on to the caller, and module() stays null.
  auto module = std::make_unique<VocabModule>();
  try {
    loadVocabModule(*module, controller_.moduleManager->moduleFilePath(*record));
  } catch (...) {
    closeVocabModule(*module);
    throw;
  }
  module_ = std::move(module);
  openedId_ = moduleId;
}

void OpenVocabModule::close() {
  if (!module_) return;
  closeVocabModule(*module_);
  module_.reset();
}

std::optional<QString> OpenVocabModule::moduleId() const {
  if (!module_) return std::nullopt;
  return openedId_;
}

void OpenVocabModule::closeForJob() {
  if (!module_) return;
  // Reached only with a module open, so a second close before the reopening keeps the id
  // remembered by the first.
  pending_ = openedId_;
  close();
  changedByJob_ = true;
}

void OpenVocabModule::reopenAfterJob() {
  // The module it had, else (with none open) the first installed one; a
  // module the job removed stays pending until it is installed again.
  std::optional<QString> candidate = pending_;
  const std::vector<InstalledModule> installed = installedVocabModules(controller_);
  // With a module still open and nothing pending there is no candidate, and the open file is left
  // alone. The candidate is a copy because openFile clears pending_.
  if (!candidate && !module_ && !installed.empty()) candidate = installed.front().id;
  const bool isInstalled = candidate && std::any_of(installed.begin(), installed.end(), [&](const InstalledModule& m) {
                             return m.id == *candidate;
                           });
  if (isInstalled) {
    try {
      // Taken up again, not chosen: the setting keeps the user's choice.
      openFile(*candidate);
      changedByJob_ = true;
    } catch (const std::exception& e) {
      debugLog(QStringLiteral("단어장을 다시 열지 못했습니다: ") + QString::fromUtf8(e.what()));
    }
  }
  if (!changedByJob_) return;
  // Lowered before the callback runs, so one change is reported once. It is also raised by a
  // closing whose module could not come back, and the owner hears of that too.
  changedByJob_ = false;
  if (onReopened) onReopened();
}

}  // namespace tarvene

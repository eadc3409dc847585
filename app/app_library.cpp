// The shared library is the sum of the subsystem libraries. This unit joins the
// pieces that live in different subsystems and must not depend on each other:
// each hook below is filled once, when the library is loaded.
#include "core/app_controller.h"
#include "core/entry.h"
#include "core/startup.h"
#include "core/ui/fonts.h"
#include "core/ui/snackbar.h"
#include "core/ui/startup_views.h"
#include "home/app_update.h"
#include "home/home_header.h"
#include "modules/actions/module_actions.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/module_job_dialog.h"
#include "notes/notes_library.h"
#include "reader/data/core_module.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "study/study_library.h"
#include "userdb/backup_actions.h"

namespace tarvene {
namespace {

const bool wired = [] {
  StartupServices& services = startupServices();
  installCoreUiStartupViews(services);
  services.loadFontModules = [](AppController& controller) { return loadFontModules(controller); };

  fontModuleSource().installedFontModules = [](AppController& controller) {
    QList<FontModuleRef> refs;
    if (!controller.moduleManager) return refs;
    for (const InstalledModule& record : controller.moduleManager->installedModulesOfKind(QStringLiteral("font")))
      refs.append({record.id, controller.moduleManager->moduleFilePath(record)});
    return refs;
  };

  setUpNotes();
  setUpStudy();

  backupHooks().showSnackbar = [](const QString& text) { appMessenger().show(text); };

  // The module actions reach the reader and the update check through these.
  ModuleActionHooks& modules = moduleActionHooks();
  modules.refreshInstalledBibles = [](AppController& controller) { refreshInstalledBibles(controller); };
  modules.fetchAppUpdateFeed = [](AppController& controller) { return fetchAppUpdateFeed(controller); };
  modules.bookNames = [](AppController& controller) {
    bibleimport::ExtraBookNames names;
    const auto core = controller.state<ReaderState>().coreModule;
    if (!core) return names;
    BookNameIndex merged;
    for (const char* lang : {"en", "zh", "ko"}) merged.merge(core->bookNamesForLanguage(QString::fromLatin1(lang)));
    for (const auto& [name, book] : merged.entries()) names.append({name, book});
    return names;
  };
  modules.openBibleVersion = [](AppController& controller, const QString& id) {
    if (!controller.state<ReaderState>().coreModule) return;
    openBibleVersion(controller, id);
    controller.changeHook();
  };

  // The home page's update button and its pulse.
  HomeUpdateLink& home = homeUpdateLink();
  home.refreshUpdateInfo = [](AppController& controller) { return refreshUpdateInfo(controller); };
  home.showModuleJobDialog = [](QWidget* context, AppController& controller) {
    return showModuleJobDialog(context, controller);
  };
  home.updateAllModules = [](AppController& controller) { return updateAllModules(controller); };
  home.updatableCount = [](AppController& controller) {
    return controller.moduleManager ? int(controller.moduleManager->updatableModules().size()) : 0;
  };
  home.moduleBusy = [](AppController& controller) {
    const auto& jobs = controller.state<ModuleJobState>();
    return jobs.moduleBusy || isModuleJobRunning(controller);
  };
  return true;
}();

}  // namespace
}  // namespace tarvene

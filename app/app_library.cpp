// The shared library is the sum of the subsystem libraries. This unit joins the
// pieces that live in different subsystems and must not depend on each other:
// each hook below is filled once, when the library is loaded.
#include "core/app_controller.h"
#include "core/entry.h"
#include "core/startup.h"
#include "core/ui/fonts.h"
#include "core/ui/snackbar.h"
#include "core/ui/startup_views.h"
#include "modules/module_manager.h"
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

  backupHooks().showSnackbar = [](const QString& text) { appMessenger().show(text); };
  return true;
}();

}  // namespace
}  // namespace tarvene

/*
 * Fills three hooks with functions that reach the module code: opening the module registry,
 * finding the announced release and listing installed fonts. The functions capture nothing and get
 * the controller with each call, so they hold no state and outlive any one controller.
 */
#include "modules/manager/modules_setup.h"

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/startup_release.h"
#include "core/ui/fonts.h"
#include "home/startup_links.h"
#include "modules/font_module_links.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"

namespace tarvene {

// Each assignment replaces what the hook held before, so calling this twice changes nothing. It
// has to run before the hooks are first used.
void linkModules(AppComposition&) {
  startupLinks().openModuleRegistry = [](AppController& controller, QString modulesUrl, QString modulesDir) {
    return openModuleRegistry(controller, std::move(modulesUrl), std::move(modulesDir));
  };
  // The application's release as the module server announces it: the "app"
  // object of the last manifest, else of the loaded catalogue.
  catalogueReleaseHook() = [](AppController& controller) -> std::optional<AppUpdateInfo> {
    if (!controller.moduleManager) return std::nullopt;
    if (const auto& release = controller.moduleManager->appUpdateInfo()) return release;
    if (const auto& catalogue = controller.moduleManager->catalogue()) return catalogue->appUpdateInfo;
    return std::nullopt;
  };
  fontModuleLinks().installedFontModules = [](AppController& controller) {
    QList<FontModuleRef> refs;
    // Without a module manager the list is empty, the same answer as with no font installed.
    if (!controller.moduleManager) return refs;
    for (const InstalledModule& record : controller.moduleManager->installedModulesOfKind(QStringLiteral("font")))
      refs.append({record.id, controller.moduleManager->moduleFilePath(record)});
    return refs;
  };
}

}  // namespace tarvene

#include "modules/modules_setup.h"

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/startup_release.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"

namespace tarvene {

void linkModules(AppComposition&) {
  // The application's release as the module server announces it: the "app"
  // object of the last manifest, else of the loaded catalogue.
  catalogueReleaseHook() = [](AppController& controller) -> std::optional<AppUpdateInfo> {
    if (!controller.moduleManager) return std::nullopt;
    if (const auto& release = controller.moduleManager->appUpdateInfo()) return release;
    if (const auto& catalogue = controller.moduleManager->catalogue()) return catalogue->appUpdateInfo;
    return std::nullopt;
  };
}

}  // namespace tarvene

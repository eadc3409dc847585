// Fills the home screens' module counts from the registry: the kinds the cards
// count and the updates the library badge and the resources card show.
#include <QString>

#include "core/app_controller.h"
#include "home/home_cards.h"
#include "home/home_links.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"

namespace tarvene {

void linkHomeToModules() {
  homeCardsLink().installedCount = [](AppController& c, const QString& kind) {
    return c.moduleManager ? static_cast<int>(c.moduleManager->installedModulesOfKind(kind).size()) : 0;
  };
  homeFrameHooks().updatableCount = [](AppController& c) { return updatableModuleCount(c); };
}

}  // namespace tarvene

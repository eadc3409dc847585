/*
 * Puts the controller's OriginalState back to its defaults, which clears the mark of an already
 * done search.
 */
#include "original/feature_modules.h"

#include "core/app_controller.h"

namespace tarvene {

void closeCrossReferenceModule(AppController& controller) { Q_UNUSED(controller); }

void closeFeatureModules(AppController& controller) {
  closeCrossReferenceModule(controller);
  controller.state<OriginalState>() = OriginalState{};
}

}  // namespace tarvene

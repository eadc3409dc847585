/*
 * Asks the controller's state for its object of type Notices.
 */
#include "core/notices.h"

#include "core/app_controller.h"

namespace tarvene {

Notices& notices(AppController& controller) { return controller.state<Notices>(); }

}  // namespace tarvene

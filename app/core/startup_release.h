#pragma once
// The module registry's release of the application (the "app" object of the
// last manifest, else of the loaded catalogue); the modules library fills it.
#include <functional>
#include <optional>

#include "core/app_update_info.h"

namespace tarvene {

class AppController;

using CatalogueReleaseHook = std::function<std::optional<AppUpdateInfo>(AppController&)>;
CatalogueReleaseHook& catalogueReleaseHook();

}  // namespace tarvene

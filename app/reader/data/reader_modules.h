#pragma once
// The reader's way into the installed-module registry: records of Bibles and
// the core module, and their files, refused when a record would point outside
// the module folder (records come from outside).
#include <QString>
#include <optional>
#include <vector>

#include "modules/module_manager.h"

namespace tarvene {

class AppController;

// None when the controller has no registry or the id is not installed.
std::optional<InstalledModule> installedModule(AppController& controller, const QString& id);
std::vector<InstalledModule> installedModulesOfKind(AppController& controller, const QString& kind);
// The module's file; throws LocalizedError for a path that would leave the folder.
QString installedModuleFile(AppController& controller, const InstalledModule& record);

}  // namespace tarvene

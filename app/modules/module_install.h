#pragma once
// Moving modules into place and out again around the open handles, Bible
// packs, and the titles and labels of installed modules.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "modules/module_catalogue.h"
#include "modules/update_step.h"

class QNetworkAccessManager;

namespace tarvene {

class AppController;
class ModuleManager;
class SettingsStore;
struct InstalledModule;

// The step action of an update item: stage, close what the change touches,
// commit, reopen. Throws; runModuleStep turns the failure into a notice.
QCoro::Task<> downloadAndInstall(AppController& controller, CatalogueEntry entry, ProgressCallback onProgress = {},
                                 StepCallback onStep = {});
// Removes a module through runModuleStep; "core" is refused.
QCoro::Task<> deleteModule(AppController& controller, QString id);

// Ids of the pack that are not installed as Bibles, in pack order.
QStringList missingPackBibles(const ModuleManager& manager, const QStringList& packModules);
// Installs the pack's missing Bibles (stopping at the first that fails), then
// shows the pack: the first as the current version, the rest as parallels.
QCoro::Task<> openBiblePack(AppController& controller, QStringList packModules,
                            std::function<void(const QString& id)> onInstalling = {});

// The title in the language from the catalogue, the module file or the
// registry (a personal module's given name first), then any of their
// fallbacks; the id only when none of them has a title.
QString moduleTitleIn(const ModuleManager& registry, const QString& id, const QString& language);
QString moduleTitle(AppController& controller, const QString& id);

struct BibleLabel {
  QString id;
  QString title;
  QString language;  // "" when the module does not say
};
// Read from the module's own module_info; the id stands in for what cannot be read.
BibleLabel readBibleLabel(AppController& controller, const InstalledModule& record);
std::vector<BibleLabel> installedBibleLabels(AppController& controller);

// The registry of a run: the source from the setting "modulesUrl" (else the
// build's default), the folder "modules" in the support folder, loaded.
// Installed modules with a newer catalogue version; 0 without a registry.
int updatableModuleCount(AppController& controller);

// The start sequence's registry step: the registry over the folder, installed.json
// read, set on the controller.
QCoro::Task<> openModuleRegistry(AppController& controller, QString modulesUrl, QString modulesDir);

QCoro::Task<std::shared_ptr<ModuleManager>> initModuleManager(const SettingsStore& settings,
                                                              QNetworkAccessManager* client, QString supportDir);

}  // namespace tarvene

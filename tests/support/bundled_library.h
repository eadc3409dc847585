#pragma once
// A controller served by the module library the build lays out beside the
// program: settings in memory, its own support folder, and a module manager
// whose server is the library folder. Header only: it needs the modules
// library, which the test program that includes it links.
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <initializer_list>
#include <memory>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "support/test_support.h"

namespace tarvene::test {

// A manager over the bundled library installing into <supportDir>/modules;
// null when the library was not built.
inline std::shared_ptr<ModuleManager> bundledModuleManager(QNetworkAccessManager* http, const QString& supportDir) {
  const QString library = moduleLibraryDir();
  if (library.isEmpty()) return nullptr;
  auto manager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(library + QLatin1Char('/')), http,
                                                 supportDir + QStringLiteral("/modules"), QByteArray());
  manager->loadInstalledModulesNow();
  return manager;
}

// A controller on that manager; null when the library was not built. The
// caller attaches the reader where it needs one.
inline std::shared_ptr<AppController> bundledController(QNetworkAccessManager& http, const QString& supportDir) {
  auto manager = bundledModuleManager(&http, supportDir);
  if (!manager) return nullptr;
  auto controller = std::make_shared<AppController>();
  controller->settingsStore = SettingsStore::inMemory();
  controller->httpClient = &http;
  controller->supportDir = supportDir;
  controller->moduleManager = manager;
  return controller;
}

// Refreshes the catalogue and installs each id through the real download;
// false when the catalogue lacks one of them.
inline bool installBundled(AppController& controller, std::initializer_list<const char*> ids) {
  const ModuleCatalogue catalogue = await(controller.moduleManager->refreshCatalogue());
  for (const char* id : ids) {
    const CatalogueEntry* entry = catalogueEntryById(catalogue, QString::fromLatin1(id));
    if (!entry) return false;
    await(downloadAndInstall(controller, *entry));
  }
  return true;
}

}  // namespace tarvene::test

#pragma once
// A controller served by the module library the build lays out beside the
// program: settings in memory, its own support folder, and a module manager
// whose server is the library folder. Header only: it needs the modules
// library, which the test program that includes it links.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>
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

// A suite that installs bundled modules once into a folder of its own; every test
// then gets a fresh controller on that folder. The suite names itself (so each
// suite has its own folder) and says what to install:
//
//   class CommentaryOnJohn : public test::BundledSuite<CommentaryOnJohn> {
//    public:
//     static bool install(AppController& c) { return test::installBundled(c, {"commentary-mhcc"}); }
//    protected:
//     void prepare() override { ... }  // optional, per test, after the controller exists
//   };
//
// Without the built library the tests are skipped (and fail under CI, where it is built).
template <typename Suite>
class BundledSuite : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    installDir_ = new QTemporaryDir;
    QNetworkAccessManager http;
    auto controller = bundledController(http, installDir_->path());
    if (!controller) return;
    installed_ = Suite::install(*controller);
  }
  static void TearDownTestSuite() {
    delete installDir_;
    installDir_ = nullptr;
    installed_ = false;
  }

 protected:
  void SetUp() override {
    if (!installed_) TARVENE_SKIP_WITHOUT_DATA("the bundled module library was not built");
    controller = bundledController(http, installDir_->path());
    ASSERT_TRUE(controller);
    prepare();
  }
  // Runs after the controller exists; fatal assertions here end the test.
  virtual void prepare() {}

  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;

 private:
  static inline QTemporaryDir* installDir_ = nullptr;
  static inline bool installed_ = false;
};

}  // namespace tarvene::test

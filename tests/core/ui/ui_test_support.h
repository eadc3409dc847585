#pragma once
// Shared fixture bits for the core UI tests: a controller over in-memory settings
// and fresh platform fakes.
#include <gtest/gtest.h>

#include <memory>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/theme.h"
#include "core/ui/theme_settings.h"
#include "home/root_view_links.h"
#include "support/fake_plugins.h"

namespace tarvene::test {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugins = installFakePlugins();
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
  }
  void TearDown() override {
    rootViewLinks() = {};
    setUiLang(UiLang::ko);
  }
  SettingsStore& settings() { return controller->settings(); }
  FakePlugins plugins;
  std::shared_ptr<AppController> controller;
};

}  // namespace tarvene::test

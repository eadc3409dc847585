#pragma once
// A controller over a folder of fixture modules: the standard core module is
// installed, settings live in memory, the UI speaks Korean.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "bible_fixture.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "reader/reader_state.h"

namespace tarvene::test {

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : registry(std::make_shared<ModuleFixture>(dir.filePath("modules"))) {
    setUiLang(UiLang::ko);
    controller.settingsStore = SettingsStore::inMemory();
    controller.moduleManager = registry->manager;
    QObject::connect(&controller, &AppController::changed, [this] { ++notifications; });
  }
  ~ReaderTest() override { setUiLang(UiLang::ko); }

  ReaderState& state() { return controller.state<ReaderState>(); }
  SettingsStore& settings() { return controller.settings(); }

  // A Bible with `chapters` chapters of three verses in each listed book.
  static BibleFixture bible(const QString& id, const QString& language, std::initializer_list<int> books,
                            int chapters = 3) {
    BibleFixture fixture;
    fixture.id = id;
    fixture.titles = {{"en", id.toUpper()}, {"ko", id + "-ko"}};
    fixture.info["language"] = language;
    for (int book : books) {
      for (int c = 1; c <= chapters; ++c) fixture.chapter(book, c, 3, id);
    }
    return fixture;
  }
  void install(const QString& id, const QString& language, std::initializer_list<int> books, int chapters = 3) {
    registry->addBible(bible(id, language, books, chapters), language);
  }

  QTemporaryDir dir;
  std::shared_ptr<ModuleFixture> registry;
  AppController controller;
  int notifications = 0;
};

}  // namespace tarvene::test

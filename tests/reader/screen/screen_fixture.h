#pragma once
// A reader over fixture Bibles and an in-memory user database, at a chosen
// place, with the reader's host entries reset around every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "../reader_fixture.h"
#include "core/clock.h"
#include "core/composition.h"
#include "core/routes.h"
#include "home/reader_host_links.h"
#include "notes/note_links.h"
#include "reader/reader_setup.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "study/study_setup.h"
#include "userdb/user_database.h"

namespace tarvene::test {

class ScreenTest : public ReaderTest {
 protected:
  ScreenTest() {
    savedHost = readerHostLinks();
    readerHostLinks() = ReaderHostLinks{};
    AppComposition app;
    linkStudy(app);  // the side column's study pane, as the program has it
    registerReaderScreens();  // the reader's own pages (the version comparison among them)
    // A notes library that takes passages, as the program has one.
    noteLinks().appendToChosenNote = [](QWidget*, AppController&, const QString&) {};
    controller.userDatabase = UserDatabase::init(db::Database::openMemory());
    registry->addCore(standardCore());
    openCoreModule(controller);
  }
  ~ScreenTest() override {
    readerHostLinks() = savedHost;
    noteLinks().appendToChosenNote = nullptr;
    routeTable().clear();
  }

  // A KJV of Genesis and John (three chapters of three verses each) at `book`.
  void openKjv(int book = 1, int chapter = 1) {
    install("kjv", "en", {1, 43, 66});
    openBibleVersion(controller, "kjv");
    goToChapter(controller, book, chapter);
  }
  UserDatabase& userDb() { return *controller.userDatabase; }
  std::shared_ptr<AppController> shared() {
    return std::shared_ptr<AppController>(&controller, [](AppController*) {});
  }

  ReaderHostLinks savedHost;
};

}  // namespace tarvene::test

// A resource screen's module choice against real module jobs on the bundled
// library: the screen lets its commentary go before the job replaces the file,
// takes it up again when the job has ended, stays released after a deletion,
// and never opens a module of another kind that took the released id.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "modules/module_choice.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "reader/data/reader_modules.h"
#include "study/commentary_module.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

// What a commentary screen does with its handle; it records the file it held
// so that the test can tell whether the file was still the same when it let go.
struct CommentaryScreen {
  explicit CommentaryScreen(AppController& c)
      : controller(c),
        choice(
            c, QStringLiteral("commentary"),
            [this](const QString& id) {
              close();
              const auto record = installedModule(controller, id);
              if (!record) return false;
              path = installedModuleFile(controller, *record);
              module = openCommentaryModule(path);
              openedInode = inodeOf(path);
              openedWhileBusy |= controller.state<ModuleJobState>().moduleBusy;
              ++opens;
              controller.settings().setString(QStringLiteral("commentary"), id);
              return true;
            },
            [this] { close(); }) {}

  void close() {
    if (!module) return;
    // Released before the job moved a new file into place.
    closedOnTheSameFile = inodeOf(path) == openedInode;
    closedWhileBusy = controller.state<ModuleJobState>().moduleBusy;
    module->close();
    module.reset();
    ++closes;
  }

  AppController& controller;
  std::unique_ptr<CommentaryModule> module;
  QString path;
  ino_t openedInode = 0;
  bool closedOnTheSameFile = false;
  bool closedWhileBusy = false, openedWhileBusy = false;
  int opens = 0, closes = 0;
  ModuleChoice choice;
};

CatalogueEntry catalogueEntry(AppController& c, const char* id) {
  const ModuleCatalogue catalogue = test::await(c.moduleManager->refreshCatalogue());
  const CatalogueEntry* entry = catalogueEntryById(catalogue, QString::fromLatin1(id));
  return entry ? *entry : CatalogueEntry{};
}

class BundledModuleChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::bundledController(http, dir.path());
    if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  }
  void install(const char* id) {
    const CatalogueEntry entry = catalogueEntry(*controller, id);
    ASSERT_EQ(entry.id, QString::fromLatin1(id));
    test::await(installCatalogueEntry(*controller, entry));
    ASSERT_FALSE(controller->pendingNotice) << controller->pendingNotice->toStdString();
    ASSERT_TRUE(installedModule(*controller, QString::fromLatin1(id)));
  }

  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
};

TEST_F(BundledModuleChoice, EmptyUntilAModuleOfTheKindIsInstalledThenOpenedWhenTheJobEnds) {
  CommentaryScreen screen(*controller);
  screen.choice.start(std::nullopt);
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::empty);
  install("topics-nave");  // another kind: still empty
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::empty);
  install("commentary-mhcc");
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::open);
  EXPECT_EQ(screen.choice.openId(), "commentary-mhcc");
  ASSERT_TRUE(screen.module);
  EXPECT_FALSE(commentaryEntriesForChapter(*screen.module, 43, 3).empty());
}

TEST_F(BundledModuleChoice, AnUpdateReleasesBeforeTheFileIsReplacedAndReopensAfterTheJob) {
  install("commentary-mhcc");
  install("topics-nave");
  CommentaryScreen screen(*controller);
  screen.choice.start(QStringLiteral("commentary-mhcc"));
  ASSERT_EQ(screen.choice.state(), ModuleChoice::State::open);
  const ino_t before = screen.openedInode;

  install("topics-nave");  // another module: the screen keeps its handle
  EXPECT_EQ(screen.closes, 0);
  EXPECT_EQ(screen.opens, 1);

  install("commentary-mhcc");
  EXPECT_EQ(screen.closes, 1);
  EXPECT_TRUE(screen.closedOnTheSameFile);
  EXPECT_EQ(screen.opens, 2);
  EXPECT_NE(screen.openedInode, before);  // a new file, opened after it was in place
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::open);
  EXPECT_FALSE(screen.choice.pendingId());
  // Released inside the job, opened again only once it was over.
  EXPECT_TRUE(screen.closedWhileBusy);
  EXPECT_FALSE(screen.openedWhileBusy);
  ASSERT_TRUE(screen.module);
  EXPECT_FALSE(commentaryEntriesForChapter(*screen.module, 43, 3).empty());
}

TEST_F(BundledModuleChoice, ADeletionStaysReleasedAndAWrongKindIdIsNotOpened) {
  install("commentary-mhcc");
  install("topics-nave");
  CommentaryScreen screen(*controller);
  screen.choice.start(std::nullopt);
  ASSERT_EQ(screen.choice.openId(), "commentary-mhcc");

  test::await(deleteModule(*controller, QStringLiteral("commentary-mhcc")));
  EXPECT_EQ(screen.closes, 1);
  EXPECT_TRUE(screen.closedOnTheSameFile);
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::released);
  EXPECT_EQ(screen.choice.pendingId(), "commentary-mhcc");
  controller->notifyListeners();
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::released);

  // A module of another kind registered under the released id is not opened.
  InstalledModule impostor = *installedModule(*controller, QStringLiteral("topics-nave"));
  impostor.id = QStringLiteral("commentary-mhcc");
  controller->moduleManager->putInstalled(impostor);
  controller->notifyListeners();
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::released);
  EXPECT_EQ(screen.opens, 1);
  controller->moduleManager->removeInstalledModule(QStringLiteral("commentary-mhcc"));

  // Installed again: the pending id is taken up.
  install("commentary-mhcc");
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::open);
  EXPECT_EQ(screen.opens, 2);
}

TEST_F(BundledModuleChoice, AManualChoiceClearsThePendingIdSoALaterInstallDoesNotOverrideIt) {
  install("commentary-mhcc");
  // A second commentary: a copy of the file registered under an id of its own.
  const InstalledModule mhcc = *installedModule(*controller, QStringLiteral("commentary-mhcc"));
  const QString copyFile = QStringLiteral("commentary-copy.sqlite");
  ASSERT_TRUE(QFile::copy(controller->moduleManager->moduleFilePath(mhcc),
                          controller->moduleManager->moduleFilePath(copyFile)));
  InstalledModule copy = mhcc;
  copy.id = QStringLiteral("commentary-copy");
  copy.file = copyFile;
  controller->moduleManager->putInstalled(copy);

  CommentaryScreen screen(*controller);
  screen.choice.start(std::nullopt);
  ASSERT_EQ(screen.choice.openId(), "commentary-mhcc");
  test::await(deleteModule(*controller, QStringLiteral("commentary-mhcc")));
  // Another commentary is installed, yet the screen waits for the one it showed.
  EXPECT_EQ(screen.choice.state(), ModuleChoice::State::released);
  EXPECT_FALSE(screen.choice.choose(QStringLiteral("commentary-mhcc")));  // gone
  EXPECT_FALSE(screen.choice.choose(QStringLiteral("en-kjv")));           // not installed, not a commentary

  ASSERT_TRUE(screen.choice.choose(QStringLiteral("commentary-copy")));
  EXPECT_FALSE(screen.choice.pendingId());
  install("commentary-mhcc");
  EXPECT_EQ(screen.choice.openId(), "commentary-copy");  // the user's pick stands
  EXPECT_EQ(controller->settings().text(QStringLiteral("commentary")), "commentary-copy");
}

TEST_F(BundledModuleChoice, EndClosesTheModuleAndStopsListening) {
  install("commentary-mhcc");
  auto screen = std::make_unique<CommentaryScreen>(*controller);
  screen->choice.start(QStringLiteral("commentary-gone"));  // not installed: the first commentary
  ASSERT_EQ(screen->choice.openId(), "commentary-mhcc");
  screen->choice.end();
  EXPECT_FALSE(screen->module);
  EXPECT_EQ(screen->closes, 1);
  controller->notifyModuleChanged(QStringLiteral("commentary-mhcc"));
  controller->notifyListeners();
  EXPECT_EQ(screen->opens, 1);
  EXPECT_EQ(screen->choice.state(), ModuleChoice::State::empty);
}

}  // namespace
}  // namespace tarvene

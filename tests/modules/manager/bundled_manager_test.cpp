// The module manager and the version finder on the library the build lays out
// beside the program: the page lists what the real catalogue offers, installs,
// updates and removes from its rows, and the finder downloads a version and
// hands it to the reader.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "home/module_manager_links.h"
#include "modules/manager/module_manager_page.h"
#include "modules/manager/module_widgets.h"
#include "modules/manager/version_finder_dialog.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

class BundledManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::bundledController(http, dir.path());
    if (!controller) TARVENE_SKIP_WITHOUT_DATA("the bundled module library was not built");
    setUiLang(UiLang::ko);
    manager = controller->moduleManager;
    test::await(manager->refreshCatalogue());
    // The reader fills this in the program; here it records what would open.
    moduleManagerLinks().openVersion = [this](AppController&, const QString& id) { opened << id; };
    page = new ModuleManagerPage(controller);
    page->resize(720, 1600);
    page->show();
    page->rebuildNow();
  }
  void TearDown() override {
    delete page;
    moduleManagerLinks().openVersion = nullptr;
    if (controller) controller->moduleManager.reset();
  }
  QWidget* row(const QString& id) { return page->findChild<QWidget*>(QStringLiteral("catalogue-") + id); }
  QToolButton* control(const QString& id, const char* name) {
    QWidget* r = row(id);
    return r ? r->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
  }
  bool idle() { return !isModuleJobRunning(*controller) && !controller->state<ModuleJobState>().moduleBusy; }
  // Waits for the work a click started, then rebuilds the page.
  void settle(const std::function<bool()>& done) {
    ASSERT_TRUE(test::waitUntil([&] { return done() && idle() && !page->pageState().busyId; }, 60000));
    page->rebuildNow();
  }

  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
  std::shared_ptr<ModuleManager> manager;
  ModuleManagerPage* page = nullptr;
  QStringList opened;
};

TEST_F(BundledManagerTest, ListsInstallsUpdatesAndRemovesFromThePage) {
  // The core module under its kind, the Bibles under their languages.
  ASSERT_NE(page->findChild<QWidget*>("catalogue-section-core"), nullptr);
  EXPECT_NE(page->findChild<QWidget*>("catalogue-section-core")->findChild<QWidget*>("catalogue-core"), nullptr);
  QWidget* english = page->findChild<QWidget*>("catalogue-section-bible-en");
  ASSERT_NE(english, nullptr);
  EXPECT_NE(english->findChild<QWidget*>("catalogue-en-kjv"), nullptr);
  EXPECT_NE(english->findChild<QWidget*>("catalogue-en-web"), nullptr);
  QWidget* spanish = page->findChild<QWidget*>("catalogue-section-bible-es");
  ASSERT_NE(spanish, nullptr);
  EXPECT_NE(spanish->findChild<QWidget*>("catalogue-es-rv1909"), nullptr);
  // The original-language texts under their languages, the lexicon, the
  // dictionaries, the people and places and the chapter vocabularies under their kinds.
  const std::pair<const char*, const char*> placed[] = {
      {"catalogue-section-bible-he", "catalogue-hbo-oshb"},
      {"catalogue-section-bible-grc", "catalogue-grc-sblgnt"},
      {"catalogue-section-lexicon", "catalogue-lexicon-strongs"},
      {"catalogue-section-dictionary", "catalogue-dict-bdb"},
      {"catalogue-section-dictionary", "catalogue-dict-abbott-smith"},
      {"catalogue-section-facts", "catalogue-facts-strongs"},

      {"catalogue-section-vocab", "catalogue-vocab-en-kjv"},
      {"catalogue-section-vocab", "catalogue-vocab-grc-sblgnt"}};
  for (const auto& [section, module] : placed) {
    QWidget* s = page->findChild<QWidget*>(section);
    ASSERT_NE(s, nullptr) << section;
    EXPECT_NE(s->findChild<QWidget*>(module), nullptr) << module;
  }
  test::grabScreenshot(*page, QStringLiteral("module_manager_bundled_ko"));

  // Install: the row's download button, with the core module it needs.
  QToolButton* download = control("en-kjv", "catalogue-download");
  ASSERT_NE(download, nullptr);
  download->click();
  settle([&] { return manager->installedRecord("en-kjv") != nullptr; });
  EXPECT_NE(manager->installedRecord("core"), nullptr);
  EXPECT_NE(control("en-kjv", "catalogue-delete"), nullptr);
  EXPECT_NE(row("core")->findChild<QWidget*>("catalogue-check"), nullptr);

  // Update: an older installed version offers "업데이트", which brings the catalogue's.
  const QString served = catalogueEntryById(*manager->catalogue(), "en-kjv")->version;
  InstalledModule old = *manager->installedRecord("en-kjv");
  old.version = QStringLiteral("0.0.1");
  manager->putInstalled(old);
  manager->saveInstalled();
  page->rebuildNow();
  QWidget* update = row("en-kjv")->findChild<QWidget*>("catalogue-update");
  ASSERT_NE(update, nullptr);
  QTest::mouseClick(update, Qt::LeftButton);
  settle([&] { return manager->installedRecord("en-kjv")->version == served; });
  EXPECT_NE(control("en-kjv", "catalogue-delete"), nullptr);

  // Remove: straight from the row, without a question.
  control("en-kjv", "catalogue-delete")->click();
  settle([&] { return manager->installedRecord("en-kjv") == nullptr; });
  EXPECT_NE(control("en-kjv", "catalogue-download"), nullptr);
}

// A first start in Chinese: no core module yet, so the text language is
// English, but the page and the download name the modules in Chinese.
TEST_F(BundledManagerTest, TheChinesePageNamesModulesInChineseBeforeTheCoreIsInstalled) {
  test::ScopedUiLang zh(UiLang::zh);
  controller->state<ModuleJobState>().contentLanguageCode = [] { return QStringLiteral("en"); };
  page->rebuildNow();
  const std::pair<const char*, const char*> titles[] = {{"core", "基础数据"}, {"en-kjv", "英王钦定本 (KJV)"}};
  for (const auto& [id, title] : titles) {
    auto* r = qobject_cast<ModuleRow*>(row(QString::fromLatin1(id)));
    ASSERT_NE(r, nullptr) << id;
    EXPECT_EQ(r->titleLabel()->text(), QString::fromUtf8(title)) << id;
  }
  test::grabScreenshot(*page, QStringLiteral("module_manager_bundled_zh"));

  control("en-kjv", "catalogue-download")->click();
  settle([&] { return manager->installedRecord("en-kjv") != nullptr; });
  const auto& job = controller->state<ModuleJobState>().moduleJob;
  ASSERT_TRUE(job);
  ASSERT_FALSE(job->items.empty());
  for (const auto& item : job->items)
    for (const auto& [id, title] : titles)
      if (item->id == QString::fromLatin1(id)) {
        EXPECT_EQ(item->title, QString::fromUtf8(title)) << id;
      }
  EXPECT_EQ(job->items.back()->id, QStringLiteral("en-kjv"));
}

TEST_F(BundledManagerTest, VersionFinderDownloadsThenOpensAndOpensWhatIsInstalled) {
  for (const char* query : {"KJV", "World English"}) {
    SCOPED_TRACE(query);
    VersionFinderDialog* finder = showVersionFinder(page, controller);
    QPointer<VersionFinderDialog> alive(finder);
    QTest::keyClicks(finder->searchField(), QString::fromLatin1(query));
    finder->rebuildNow();
    const QString id = QString::fromLatin1(query) == "KJV" ? QStringLiteral("en-kjv") : QStringLiteral("en-web");
    QWidget* hit = finder->findChild<QWidget*>(QStringLiteral("version-hit-") + id);
    ASSERT_NE(hit, nullptr);
    // Not installed yet: the row downloads, then the dialog closes and the reader shows it.
    QTest::mouseClick(hit, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return alive.isNull() || !alive->isVisible(); }, 60000));
    ASSERT_NE(manager->installedRecord(id), nullptr);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.back(), id);
  }

  // Installed now: Enter on the one installed hit opens it at once.
  VersionFinderDialog* finder = showVersionFinder(page, controller);
  QPointer<VersionFinderDialog> alive(finder);
  QTest::keyClicks(finder->searchField(), QStringLiteral("kjv"));
  QTest::keyClick(finder->searchField(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return alive.isNull() || !alive->isVisible(); }));
  EXPECT_EQ(opened, (QStringList{"en-kjv", "en-web", "en-kjv"}));
}

}  // namespace
}  // namespace tarvene

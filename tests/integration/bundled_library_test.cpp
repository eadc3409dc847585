/*
 * Runs the bundled module library through the same catalogue, install and open steps the program
 * uses. Each test builds its own controller on an empty temporary folder, so the installed records
 * it counts come from that test alone. The first test follows an install into the shared reader
 * state; the second attaches no reader and opens the installed module files directly.
 */
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUrl>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/bible_version.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

using namespace tarvene;

// A fresh installation served by the library the build lays out beside the
// program: the catalogue lists the Bibles, and an install goes through the real
// download, size and hash checks before the reader opens it.
TEST(BundledLibrary, CatalogueInstallAndReadGenesis) {
  // Locals are destroyed in reverse order, so the controller goes first, while the network manager
  // and folder it was built with still exist.
  QTemporaryDir dir;
  QNetworkAccessManager http;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) TARVENE_SKIP_WITHOUT_DATA("the bundled module library was not built");
  attachReader(*controller);

  const ModuleCatalogue catalogue = test::await(controller->moduleManager->refreshCatalogue());
  QStringList ids;
  for (const CatalogueEntry& e : catalogue.modules) ids << e.id;
  for (const char* id : {"core", "en-kjv", "en-web", "es-rv1909"})
    EXPECT_TRUE(ids.contains(QString::fromLatin1(id))) << id;

  const CatalogueEntry* kjv = catalogueEntryById(catalogue, QStringLiteral("en-kjv"));
  // Stops here on a missing entry, because the next line dereferences the pointer.
  ASSERT_NE(kjv, nullptr);
  test::await(downloadAndInstall(*controller, *kjv));

  // Only en-kjv was requested, so this record shows that core came along without being asked for.
  EXPECT_NE(controller->moduleManager->installedRecord(QStringLiteral("core")), nullptr);
  auto& reader = controller->state<ReaderState>();
  ASSERT_TRUE(reader.currentVersion);
  EXPECT_EQ(reader.currentVersion->id, QStringLiteral("en-kjv"));
  EXPECT_EQ(reader.book, 1);
  EXPECT_EQ(reader.chapter, 1);
  // Genesis 1 has 31 verses, one row each. The size is asserted before front(), which is undefined
  // on an empty container.
  ASSERT_EQ(reader.rows.size(), 31u);
  EXPECT_TRUE(reader.rows.front().text.startsWith(QStringLiteral("In the beginning God created")));
  EXPECT_EQ(reader.books.size(), 66u);
}

// The original-language texts, the lexicon and a dictionary install like any
// Bible, and the reader takes the Hebrew Bible as a right-to-left text with words.
TEST(BundledLibrary, OriginalLanguageModulesInstallAndOpen) {
  QTemporaryDir dir;
  QNetworkAccessManager http;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  ASSERT_TRUE(test::installBundled(*controller, {"hbo-oshb", "grc-sblgnt", "lexicon-strongs", "dict-bdb"}));
  ModuleManager& manager = *controller->moduleManager;
  EXPECT_NE(manager.installedRecord(QStringLiteral("core")), nullptr);
  // The list above holds one lexicon and one dictionary, so each count must be exactly one.
  EXPECT_EQ(manager.installedModulesOfKind(QStringLiteral("lexicon")).size(), 1u);
  EXPECT_EQ(manager.installedModulesOfKind(QStringLiteral("dictionary")).size(), 1u);

  const InstalledModule* hebrew = manager.installedRecord(QStringLiteral("hbo-oshb"));
  ASSERT_NE(hebrew, nullptr);
  auto version = openBibleModule(manager.moduleFilePath(*hebrew));
  ASSERT_TRUE(version);
  EXPECT_EQ(version->direction, QStringLiteral("rtl"));
  EXPECT_TRUE(version->hasWords);
  EXPECT_TRUE(version->searchAccentInsensitive);
  EXPECT_EQ(version->readBookNumbers().size(), 39u);
  EXPECT_EQ(version->readChapterVerses(1, 1).size(), 31u);

  const InstalledModule* greek = manager.installedRecord(QStringLiteral("grc-sblgnt"));
  ASSERT_NE(greek, nullptr);
  auto nt = openBibleModule(manager.moduleFilePath(*greek));
  ASSERT_TRUE(nt);
  EXPECT_TRUE(nt->hasWords);
  EXPECT_EQ(nt->readBookNumbers().size(), 27u);
  // Book numbers follow the 66-book order even in a module of 27 books, so John is 43. A missing
  // verse becomes an empty string, which fails the prefix check.
  EXPECT_TRUE(nt->lookupVerseText(43, 1, 1).value_or(QString()).startsWith(QStringLiteral("Ἐν ἀρχῇ")));
}

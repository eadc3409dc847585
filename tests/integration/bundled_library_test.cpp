#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUrl>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

using namespace tarvene;

// A fresh installation served by the library the build lays out beside the
// program: the catalogue lists the Bibles, and an install goes through the real
// download, size and hash checks before the reader opens it.
TEST(BundledLibrary, CatalogueInstallAndReadGenesis) {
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
  ASSERT_NE(kjv, nullptr);
  test::await(downloadAndInstall(*controller, *kjv));

  EXPECT_NE(controller->moduleManager->installedRecord(QStringLiteral("core")), nullptr);
  auto& reader = controller->state<ReaderState>();
  ASSERT_TRUE(reader.currentVersion);
  EXPECT_EQ(reader.currentVersion->id, QStringLiteral("en-kjv"));
  EXPECT_EQ(reader.book, 1);
  EXPECT_EQ(reader.chapter, 1);
  ASSERT_EQ(reader.rows.size(), 31u);
  EXPECT_TRUE(reader.rows.front().text.startsWith(QStringLiteral("In the beginning God created")));
  EXPECT_EQ(reader.books.size(), 66u);
}

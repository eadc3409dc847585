/*
 * Builds the state a home screen test starts from: a controller over the bundled library, blank
 * pages for routes that have none, and a fresh user database. The constructor copies the global
 * route and action tables before filling them and the destructor puts the copies back, so a test
 * may change both. A library that cannot be had is only noted during construction; SetUp turns the
 * note into a skip. The remaining helpers swap the controller or edit its catalogue for a test
 * that needs other modules or pending updates.
 */
#include "home_fixture.h"

#include <QTemporaryDir>

#include "core/db/sqlite.h"
#include "home/home_frame.h"
#include "notes/notes_setup.h"
#include "reader/reader_setup.h"
#include "search/search_setup.h"
#include "modules/module_catalogue.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene::test {

namespace {

// The folder holding the core module and the King James Version, installed
// through the real download once per test program; empty without the library.
QString homeFixtureLibrary() {
  // Both statics are set on the first call and kept to the end of the program, so a failed install
  // is remembered too and not tried again by the next test.
  static QTemporaryDir dir;
  static const bool installed = [] {
    QNetworkAccessManager http;
    auto installer = bundledController(http, dir.path());
    if (!installer) return false;
    attachReader(*installer);
    return installBundled(*installer, {"core", "en-kjv"});
  }();
  return installed ? dir.path() : QString();
}

// Opens the core module and the current Bible the way the start sequence does.
void openHomeFixtureReader(AppController& controller, const QString& bible) {
  attachReader(controller);
  openCoreModule(controller);
  openBibleVersion(controller, bible);
}

}  // namespace

HomeTest::HomeTest() : savedRoutes_(routeTable()), savedActions_(actionTable()) {
  setUiLang(UiLang::ko);
  RouteTable& routes = routeTable();
  const auto standIn = [&routes](const QString& id) {
    // An id that already has a route keeps it; only the gaps are filled.
    if (!routes.registered(id))
      routes.add({id, [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* { return new QWidget; },
                  {}});
  };
  for (const Section section :
       {Section::bible, Section::search, Section::notes, Section::stickies, Section::plan, Section::sermons,
        Section::prayers, Section::dictionaries, Section::language, Section::library})
    standIn(sectionRoute(section));
  // The frame binds a shortcut only while the screen it opens is built.
  for (const char* id : {"home/help", "home/settings", "notes/editor", "reader/book-page", "atlas/hub",
                         "search/topical-index", "reader/bookmarks", "search/page", "reader/version-compare",
                         "study/pane"})
    standIn(QString::fromLatin1(id));
  registerFrameActions();
  registerReaderActions();
  registerSearchActions();
  registerNoteActions();
  const QString library = homeFixtureLibrary();
  if (!library.isEmpty()) controller = bundledController(http, library);
  // Reached for an empty library path as well as for a controller that could not be made.
  if (!controller) {
    // Skipped in SetUp; the derived fixtures may still touch the controller.
    skipped_ = QStringLiteral("the bundled module library was not built");
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
  } else {
    openHomeFixtureReader(*controller, QStringLiteral("en-kjv"));
  }
  // Runs on both paths, so the fallback controller has a user database as well.
  controller->userDatabase =
      UserDatabase::init(db::Database::openMemory(), [] { return QDateTime::currentDateTime(); });
  controller->section = Section::home;
  // Connected after the modules are opened, so that work is not counted and a test starts with
  // zero notifications.
  QObject::connect(controller.get(), &AppController::changed, [this] { ++notifications; });
}

HomeTest::~HomeTest() {
  routeTable() = savedRoutes_;
  actionTable() = savedActions_;
  // Goes back to the language the constructor set, since tests switch it.
  setUiLang(UiLang::ko);
}

void HomeTest::SetUp() {
  // Comes before the assertion because the fallback controller never opened a Bible.
  if (!skipped_.isEmpty()) TARVENE_SKIP_WITHOUT_DATA(skipped_.toStdString());
  ASSERT_TRUE(controller->state<ReaderState>().currentVersion);
}

std::pair<int, int> HomeTest::position() const {
  const auto& reader = controller->state<ReaderState>();
  return {reader.book, reader.chapter};
}

void HomeTest::useOwnLibrary(std::initializer_list<const char*> ids, const QString& bible) {
  static std::vector<std::unique_ptr<QTemporaryDir>> folders;  // kept to the end: the handles stay open
  folders.push_back(std::make_unique<QTemporaryDir>());
  const QString dir = folders.back()->path();
  auto own = bundledController(http, dir);
  ASSERT_TRUE(own);
  own->settingsStore = controller->settingsStore;
  own->userDatabase = controller->userDatabase;
  own->section = controller->section;
  attachReader(*own);
  ASSERT_TRUE(installBundled(*own, ids));
  if (!bible.isEmpty()) openHomeFixtureReader(*own, bible);
  QObject::connect(own.get(), &AppController::changed, [this] { ++notifications; });
  // Assigned last because the lines above copy from the old controller. A failed ASSERT leaves
  // only this function, so the test would go on with the old one.
  controller = own;
}

void HomeTest::offerUpdates(int count) {
  ModuleManager& manager = *controller->moduleManager;
  ModuleCatalogue catalogue = await(manager.refreshCatalogue());
  int offered = 0;
  for (CatalogueEntry& entry : catalogue.modules) {
    if (offered == count) break;
    if (!manager.installedRecord(entry.id)) continue;
    // Changes the local copy, "1.2" becoming "1.2.1"; the manager sees it only through
    // setCatalogue below.
    entry.version += QStringLiteral(".1");
    ++offered;
  }
  // Fails when the catalogue names fewer installed modules than asked for.
  ASSERT_EQ(offered, count);
  manager.setCatalogue(catalogue);
}

}  // namespace tarvene::test

/*
 * Prepares the controller the reading-plan tests work on and clears up after them. install brings
 * in the bundled modules; prepare then sets a fixed clock, opens the core module and a Bible
 * version in the reader and creates a user database in memory that takes its time from that clock.
 * A test that needs a small plan calls installFixturePlan, which marks the record as personal, and
 * TearDown removes plans by that mark.
 */
#include "plans_fixture.h"

#include <QDir>

#include "core/db/sqlite.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "userdb/user_database.h"

namespace tarvene::test {

bool PlansTest::install(AppController& c) {
  attachReader(c);
  return installBundled(c, {"core", "en-kjv", "plan-bible-365"});
}

void PlansTest::prepare() {
  setUiLang(UiLang::ko);
  clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(21, 14, 3)));
  controller->setClock(clock);
  attachReader(*controller);
  openCoreModule(*controller);
  openBibleVersion(*controller, QStringLiteral("en-kjv"));
  // The database holds the clock weakly, so its callback does not keep the clock alive; once the
  // clock is gone it falls back to the system time.
  std::weak_ptr<FakeClock> weak = clock;
  controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [weak] {
    if (auto c = weak.lock()) return c->now();
    return QDateTime::currentDateTime();
  });
}

// GoogleTest runs this even after a set-up that failed, so the controller and its manager may not
// be there.
void PlansTest::TearDown() {
  // The fixture plans are recorded in this test's registry only; the shared folder keeps the bundled ones.
  if (controller && controller->moduleManager)
    for (const InstalledModule& m : controller->moduleManager->installedModulesOfKind(QStringLiteral("plan")))
      if (m.personal) controller->moduleManager->removeInstalledModule(m.id);
  setUiLang(UiLang::ko);
}

void PlansTest::installFixturePlan(const PlanFixture& plan) {
  ModuleManager& manager = *controller->moduleManager;
  const QString relative = QStringLiteral("plan/") + plan.id + QStringLiteral(".sqlite");
  // SQLite creates a database file but not its folder. The file is also written before the record
  // is added, so the record does not name a file that is still to come.
  QDir().mkpath(manager.modulesDir() + QStringLiteral("/plan"));
  writePlanModule(manager.moduleFilePath(relative), plan);
  InstalledModule record;
  record.id = plan.id;
  record.version = QStringLiteral("1");
  record.type = QStringLiteral("plan");
  record.file = relative;
  record.personal = true;
  manager.addLocal(record);
}

}  // namespace tarvene::test

#pragma once
// What the learning screens' suites start from: the Korean interface, the
// reader over the bundled core module, a fake clock and an in-memory user
// database on that clock.
#include <memory>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "userdb/user_database.h"

namespace tarvene::test {

inline void prepareLearningController(AppController& controller, const std::shared_ptr<FakeClock>& clock) {
  setUiLang(UiLang::ko);
  attachReader(controller);
  openCoreModule(controller);
  controller.setClock(clock);
  controller.userDatabase = UserDatabase::init(db::Database::openMemory(), [clock] { return clock->now(); });
}

}  // namespace tarvene::test

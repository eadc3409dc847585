#pragma once
// Opening the user database at start-up. It never fails for a damaged or
// unopenable file: a corrupt file is moved aside and a new one made; any other
// failure continues on an in-memory database with notSavedFlag on, so the run
// works but saves nothing and never syncs.
#include <QString>
#include <memory>

#include "userdb/user_database.h"

namespace tarvene {

class AppController;

// Leaves the notice for the start in the controller's pendingNotice. Throws only
// when even the fallback cannot be initialised.
std::shared_ptr<UserDatabase> openUserDatabase(AppController& controller, const QString& path);

}  // namespace tarvene

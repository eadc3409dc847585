/*
 * Connects the controller's sync hooks to the sync functions and the secret store, so the core can
 * start runs without calling this library directly.
 */
#include "sync/sync_setup.h"

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/error_hooks.h"
#include "core/sync_links.h"
#include "sync/secret_store.h"
#include "sync/sync_service.h"

namespace tarvene {

void linkSync(AppComposition&) {
  auto& hooks = syncLinks();
  hooks.syncEnabled = [](AppController& c) { return currentSyncMode(c) != SyncMode::off; };
  // The controller is a parameter, not a capture: the temporary lambda's captures would be gone
  // once the coroutine suspends.
  hooks.syncNow = [](AppController& c) { spawn([](AppController& c) -> QCoro::Task<> { co_await syncNow(c); }(c)); };
  hooks.restartSyncTimer = [](AppController& c) { restartSyncTimer(c); };
  hooks.readSecret = [](SecretStore& store, QString key) { return store.readSecret(std::move(key)); };
  hooks.writeSecret = [](SecretStore& store, QString key, QString value) {
    return store.writeSecret(std::move(key), std::move(value));
  };
}

}  // namespace tarvene

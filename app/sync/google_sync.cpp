#include "sync/google_sync.h"

#include "core/app_controller.h"
#include "sync/sync_state.h"
#include "sync/sync_transport.h"

namespace tarvene {

QCoro::Task<std::optional<GoogleTarget>> prepareGoogleTarget(AppController&) {
  throw GoogleAuthExpired();
  co_return std::nullopt;
}

QCoro::Task<std::shared_ptr<SyncTransport>> googleTransport(AppController&) {
  throw GoogleAuthExpired();
  co_return std::shared_ptr<SyncTransport>();
}

std::optional<QString> googleAccountEmail(AppController&) { return std::nullopt; }
bool googleSignInConfigured() { return false; }
QCoro::Task<bool> connectGoogle(AppController&) { co_return false; }
QCoro::Task<> resetSyncKey(AppController&) { co_return; }
QCoro::Task<> turnOffGoogleSync(AppController&, bool) { co_return; }
QCoro::Task<SyncKeyCheck> enterSyncKey(AppController&, QString) { co_return SyncKeyCheck::offline; }

}  // namespace tarvene

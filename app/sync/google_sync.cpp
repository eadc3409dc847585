/*
 * Connects the app's sync to Google Drive: it owns the steps for signing in, creating, entering or
 * replacing the sync key, and turning Google sync off. The sign-in object, the Drive client, the
 * key and the load flags sit in the controller's SyncState, where googleAuthOf and driveOf create
 * the first two on demand. Credentials are loaded before Drive is used. A new key is made only
 * when no other device has sealed files there, or after a reset has removed them all. Steps that
 * change the key or the mode run under runExclusive, and a sync follows once that has ended.
 */
#include "sync/google_sync.h"

#include <QDeadlineTimer>

#include "core/app_controller.h"
#include "core/notices.h"
#include "core/platform/plugins.h"
#include "core/settings_store.h"
#include "sync/drive_client.h"
#include "sync/google_auth.h"
#include "sync/secret_store.h"
#include "sync/sync_file.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "sync/sync_transport.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {

const QString kKeySecret = QStringLiteral("sync.key");
// This setting is removed on connecting, on a key reset, on an accepted key and on turning off,
// the steps where the account, the key or the files may have changed.
const QString kGoogleMemo = QStringLiteral("syncMemo.google");

// Created at first use and then shared through SyncState. GoogleAuth keeps a reference to the
// controller's secret store, so the store must not be replaced while this object lives.
GoogleAuth& googleAuthOf(AppController& controller) {
  SyncState& state = syncState(controller);
  if (!state.googleAuth) {
    if (!controller.secretStore) throw std::runtime_error("no secret store");
    state.googleAuth = std::make_shared<GoogleAuth>(*controller.secretStore, [](const QUrl& url) {
      // Looked up when the browser is to be opened, not when GoogleAuth is created; without a
      // launcher the result is false and sign-in reports that no browser could be opened.
      const auto& launcher = platform::plugins().urls;
      return launcher && launcher->openUrl(url);
    });
    state.googleAuth->requestTimeout = state.driveRequestTimeout;
  }
  return *state.googleAuth;
}

// The client is kept between calls, but each call restarts its deadline. Operations below
// therefore fetch it once and use that reference for the listing and all reads or removals that
// follow, which then share one time limit.
DriveClient& driveOf(AppController& controller) {
  SyncState& state = syncState(controller);
  if (!state.driveClient) {
    std::weak_ptr<GoogleAuth> auth = state.googleAuth;
    // Makes sure that state.googleAuth exists; the weak pointer has to be taken after this call,
    // or on first use it would stay empty and every token request would fail.
    googleAuthOf(controller);
    auth = state.googleAuth;
    state.driveClient = std::make_shared<DriveClient>(googleEndpoints().api, [auth](bool force) -> QCoro::Task<QString> {
      // The client does not keep the sign-in alive. This shared pointer does so for one token
      // request, across its suspension.
      const auto held = auth.lock();
      if (!held) throw GoogleAuthExpired();
      auto accessTokenTask = held->accessToken(force);
      co_return co_await std::move(accessTokenTask);
    });
  }
  state.driveClient->requestTimeout = state.driveRequestTimeout;
  // Every round and every exclusive operation gets its own deadline.
  state.driveClient->setDeadline(QDeadlineTimer(state.roundDeadline));
  return *state.driveClient;
}

QCoro::Task<bool> loadSyncCredentials(AppController& controller) {
  SyncState& state = syncState(controller);
  if (state.credentialsLoaded) co_return state.hasRefreshToken;
  // Set before the first suspension, so a second call that comes in meanwhile does not read the
  // store again.
  state.credentialsLoaded = true;
  if (controller.secretStore) {
    if (const auto stored = co_await controller.secretStore->readSecret(kKeySecret)) {
      // C++ forbids co_await inside a catch handler, so the handler sets a flag and the unusable
      // key is removed after it.
      bool misshapen = false;
      try {
        state.key = deriveSyncKey(*stored);
      } catch (const FormatError&) {
        misshapen = true;
      }
      if (misshapen) {
        auto removeSecretTask = controller.secretStore->removeSecret(kKeySecret);
        co_await std::move(removeSecretTask);
      }
    }
  }
  // A missing secret store lands here too, since googleAuthOf throws without one; it counts as not
  // signed in.
  try {
    auto googleAuthOfTask = googleAuthOf(controller).loadGoogleTokens();
    state.hasRefreshToken = co_await std::move(googleAuthOfTask);
  } catch (...) {
    state.hasRefreshToken = false;
  }
  co_return state.hasRefreshToken;
}

// The key is derived first, so text that cannot be a key throws before the state or the store is
// touched. What gets stored is the derived key's own text, not the input. Without a secret store
// the key lasts as long as SyncState holds it.
QCoro::Task<> storeSyncKey(AppController& controller, QString text) {
  SyncKey key = deriveSyncKey(text);
  syncState(controller).key = key;
  if (controller.secretStore) {
    auto writeSecretTask = controller.secretStore->writeSecret(kKeySecret, key.keyText);
    co_await std::move(writeSecretTask);
  }
}

// Other devices' sealed files, in listing order.
std::vector<SyncFileEntry> othersSealed(AppController& controller, const std::vector<SyncFileEntry>& entries) {
  std::vector<SyncFileEntry> out;
  const QString me = ownDeviceId(controller);
  for (const auto& entry : entries) {
    // Names that do not parse as sync files are skipped. This device's own files are left out as
    // well, so they do not stand in the way of a new key.
    const auto id = parseSyncFileName(entry.name);
    if (id && *id != me && entry.name.endsWith(QLatin1String(".enc"))) out.push_back(entry);
  }
  return out;
}

// This device, then one unreadable entry per other device with sealed files.
void listUnreadable(AppController& controller, const std::vector<SyncFileEntry>& sealed) {
  std::vector<SyncDevice> devices{{ownDeviceId(controller), syncDeviceName(), std::nullopt, false, true}};
  for (const auto& entry : sealed) {
    // Needs no check: the entries come from othersSealed, which lets through only names that
    // parse.
    const QString id = *parseSyncFileName(entry.name);
    // A device with several files appears once, with the time of its first listed file: files of
    // A, A and B give this device, A and B.
    if (std::none_of(devices.begin(), devices.end(), [&](const SyncDevice& d) { return d.id == id; }))
      devices.push_back({id, std::nullopt, entry.modified, true, false});
  }
  syncState(controller).devices = std::move(devices);
}

}  // namespace

// Returns none when the user has to enter a key first: other devices have sealed files and this
// one holds no key. Without a refresh token it throws GoogleAuthExpired before any request is
// made.
QCoro::Task<std::optional<GoogleTarget>> prepareGoogleTarget(AppController& controller) {
  SyncState& state = syncState(controller);
  auto loadSyncCredentialsTask = loadSyncCredentials(controller);
  co_await std::move(loadSyncCredentialsTask);
  if (!googleAuthOf(controller).refreshToken()) throw GoogleAuthExpired();
  DriveClient& drive = driveOf(controller);
  if (!state.key) {
    auto listTask = drive.list();
    const auto entries = co_await std::move(listTask);
    const auto sealed = othersSealed(controller, entries);
    // Making a key of our own here would split the devices between two keys, neither able to read
    // the other's files. The devices are listed as unreadable instead.
    if (!sealed.empty()) {
      listUnreadable(controller, sealed);
      controller.syncMessage.reset();
      co_return std::nullopt;
    }
    auto storeSyncKeyTask = storeSyncKey(controller, newSyncKeyText());
    co_await std::move(storeSyncKeyTask);
  }
  co_return GoogleTarget{state.driveClient};
}

// Unlike prepareGoogleTarget, this checks neither the refresh token nor the key; a missing sign-in
// shows up as GoogleAuthExpired at the first request. The driveOf call creates the client if
// needed and starts its deadline.
QCoro::Task<std::shared_ptr<SyncTransport>> googleTransport(AppController& controller) {
  auto loadSyncCredentialsTask2 = loadSyncCredentials(controller);
  co_await std::move(loadSyncCredentialsTask2);
  driveOf(controller);
  co_return syncState(controller).driveClient;
}

// Reads what is already in memory and loads nothing, so the result is none until the credentials
// have been loaded or a sign-in has finished.
std::optional<QString> googleAccountEmail(AppController& controller) {
  const auto& auth = syncState(controller).googleAuth;
  if (!auth || !auth->refreshToken()) return std::nullopt;
  return auth->accountEmail();
}

// False means that the browser step was cancelled or the controller went away meanwhile; other
// sign-in errors reach the caller. True means that the account is connected, even if the user
// still has to enter the key before a sync can run.
QCoro::Task<bool> connectGoogle(AppController& controller) {
  QPointer<AppController> owner(&controller);
  SyncState& state = syncState(controller);
  auto loadSyncCredentialsTask3 = loadSyncCredentials(controller);
  co_await std::move(loadSyncCredentialsTask3);
  try {
    auto googleAuthOfTask2 = googleAuthOf(controller).signInWithBrowser();
    co_await std::move(googleAuthOfTask2);
  } catch (const SignInCancelled&) {
    co_return false;
  }
  // The browser step may take minutes, and the controller can be destroyed during it; neither
  // controller nor state may be touched before this check.
  if (!owner) co_return false;
  state.hasRefreshToken = true;
  // The key steps hold the sync, so no run uploads under one key while the screen shows another.
  bool needsKey = false;
  auto held = runExclusive(controller, [&controller, &state, &needsKey]() -> QCoro::Task<> {
    // The old client remembers Drive ids by file name, and those may belong to another account.
    state.driveClient.reset();
    controller.settings().remove(kGoogleMemo);
    setSyncMode(controller, SyncMode::google);
    // A key that is already loaded is kept, whatever files the account holds.
    if (!state.key) {
      auto driveOfTask = driveOf(controller).list();
      const auto entries = co_await std::move(driveOfTask);
      const auto sealed = othersSealed(controller, entries);
      if (!sealed.empty()) {
        listUnreadable(controller, sealed);
        needsKey = true;
        co_return;
      }
      auto storeSyncKeyTask2 = storeSyncKey(controller, newSyncKeyText());
      co_await std::move(storeSyncKeyTask2);
    }
  });
  co_await std::move(held);
  controller.notifyListeners();
  if (!needsKey) {
    auto syncNowTask = syncNow(controller);
    co_await std::move(syncNowTask);
  }
  co_return true;
}

// Starts over with a new key: the listed sync files of all devices are removed, so the other
// devices need the new key from then on.
QCoro::Task<> resetSyncKey(AppController& controller) {
  auto held = runExclusive(controller, [&controller]() -> QCoro::Task<> {
    auto loadSyncCredentialsTask4 = loadSyncCredentials(controller);
    co_await std::move(loadSyncCredentialsTask4);
    DriveClient& drive = driveOf(controller);
    auto listTask2 = drive.list();
    const auto entries = co_await std::move(listTask2);
    // Files go before the new key is stored. If a removal fails, the old key is still in place and
    // still fits the files that are left.
    for (const auto& entry : entries) co_await drive.remove(entry.name);
    auto storeSyncKeyTask3 = storeSyncKey(controller, newSyncKeyText());
    co_await std::move(storeSyncKeyTask3);
    controller.settings().remove(kGoogleMemo);
    syncState(controller).devices.clear();
  });
  co_await std::move(held);
  controller.notifyListeners();
  auto syncNowTask2 = syncNow(controller);
  co_await std::move(syncNowTask2);
}

QCoro::Task<> turnOffGoogleSync(AppController& controller, bool deleteDriveFiles) {
  auto held = runExclusive(controller, [&controller, deleteDriveFiles]() -> QCoro::Task<> {
    SyncState& state = syncState(controller);
    auto loadSyncCredentialsTask5 = loadSyncCredentials(controller);
    co_await std::move(loadSyncCredentialsTask5);
    // Deleting needs a valid access token, so it comes before the sign-out below.
    if (deleteDriveFiles) {
      try {
        DriveClient& drive = driveOf(controller);
        auto listTask3 = drive.list();
        const auto entries = co_await std::move(listTask3);
        for (const auto& entry : entries) co_await drive.remove(entry.name);
      } catch (...) {
        // Turning off works offline too; the files stay then.
      }
    }
    auto googleAuthOfTask3 = googleAuthOf(controller).signOutGoogle();
    co_await std::move(googleAuthOfTask3);
    state.hasRefreshToken = false;
    // The client and the key go from memory and the key from the store as well, so a later
    // connection starts with neither.
    state.driveClient.reset();
    state.key.reset();
    if (controller.secretStore) {
      auto removeSecretTask2 = controller.secretStore->removeSecret(kKeySecret);
      co_await std::move(removeSecretTask2);
    }
    controller.settings().remove(kGoogleMemo);
    setSyncMode(controller, SyncMode::off);
  });
  co_await std::move(held);
  controller.notifyListeners();
}

// Tries the key on the other devices' files before accepting it. The first file that opens settles
// it as right, the first mismatch as wrong, and a damaged file decides nothing: damaged then
// mismatched gives wrong. With no sealed file, or damaged ones alone, the key is accepted. A wrong
// or offline result leaves the previous key as it was.
QCoro::Task<SyncKeyCheck> enterSyncKey(AppController& controller, QString text) {
  const auto normalized = normalizeSyncKey(text);
  if (!normalized) co_return SyncKeyCheck::badFormat;
  SyncKeyCheck result = SyncKeyCheck::ok;
  const QString keyText = *normalized;
  auto held = runExclusive(controller, [&controller, &result, keyText]() -> QCoro::Task<> {
    const SyncKey key = deriveSyncKey(keyText);
    try {
      auto loadSyncCredentialsTask6 = loadSyncCredentials(controller);
      co_await std::move(loadSyncCredentialsTask6);
      DriveClient& drive = driveOf(controller);
      auto listTask4 = drive.list();
      const auto entries = co_await std::move(listTask4);
      for (const auto& entry : othersSealed(controller, entries)) {
        auto readTask = drive.read(entry);
        const QByteArray bytes = co_await std::move(readTask);
        try {
          // The opened content is not used; what matters is whether and how opening fails.
          openSyncContainer(key, bytes);
          break;
        } catch (const SyncKeyMismatch&) {
          result = SyncKeyCheck::wrong;
          co_return;
        } catch (const FormatError&) {
          continue;  // truncated, foreign or damaged: the next file may tell
        }
      }
    } catch (...) {
      // Any failure of loading, listing or reading is reported as offline, while the message and
      // needsReconnect tell the screen whether signing in again is called for.
      bool reconnect = false;
      controller.syncMessage = syncFailureText(std::current_exception(), reconnect);
      if (reconnect) syncState(controller).needsReconnect = true;
      controller.notifyListeners();
      result = SyncKeyCheck::offline;
      co_return;
    }
    auto storeSyncKeyTask4 = storeSyncKey(controller, keyText);
    co_await std::move(storeSyncKeyTask4);
    controller.settings().remove(kGoogleMemo);
  });
  co_await std::move(held);
  if (result == SyncKeyCheck::ok) {
    auto syncNowTask3 = syncNow(controller);
    co_await std::move(syncNowTask3);
  }
  co_return result;
}

}  // namespace tarvene

/*
 * Runs one sync at a time against a shared folder or Google Drive and keeps the mode setting,
 * timer and SyncState in step with it. A request enters through syncNow, which checks that nothing
 * else holds the sync; performSync then builds a target, awaits the round and stores its memo and
 * device list. syncRunning marks a run and exclusive marks a longer operation, and the end of
 * either emits runFinished, which wakes whoever waits in runExclusive. A run's failure ends as
 * text in syncMessage, while that of an exclusive action goes back to its caller.
 */
#include "sync/sync_service.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QHostInfo>

#include "core/app_controller.h"
#include "core/crypto/crypto.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "sync/folder_transport.h"
#include "sync/google_sync.h"
#include "sync/secret_store.h"
#include "sync/sync_round.h"
#include "userdb/backup_actions.h"
#include "userdb/user_database.h"

namespace tarvene {

using namespace std::chrono_literals;

namespace {
const QString kSyncMode = QStringLiteral("syncMode");
const QString kSyncFolder = QStringLiteral("syncFolder");
}  // namespace

SyncState& syncState(AppController& controller) { return controller.state<SyncState>(); }

// These words are what "syncMode" holds and what the memo is filed under, so changing one would
// make existing settings read as another mode.
QString syncModeName(SyncMode mode) {
  switch (mode) {
    case SyncMode::google: return QStringLiteral("google");
    case SyncMode::folder: return QStringLiteral("folder");
    case SyncMode::off: break;
  }
  return QStringLiteral("off");
}

SyncMode currentSyncMode(AppController& controller) {
  if (!controller.settingsStore) return SyncMode::off;
  const auto mode = controller.settings().getString(kSyncMode);
  if (mode == QLatin1String("google")) return SyncMode::google;
  if (mode == QLatin1String("folder")) return SyncMode::folder;
  // In effect this covers only an absent "syncMode": with any other unknown value syncFolderPath
  // gives none, so a stored folder without a mode means folder, while the mode "x" ends as off.
  if (mode != QLatin1String("off") && syncFolderPath(controller)) return SyncMode::folder;
  return SyncMode::off;
}

std::optional<QString> syncFolderPath(AppController& controller) {
  if (!controller.settingsStore) return std::nullopt;
  const auto mode = controller.settings().getString(kSyncMode);
  if (mode && *mode != QLatin1String("folder")) return std::nullopt;
  auto folder = controller.settings().getString(kSyncFolder);
  if (!folder || folder->isEmpty()) return std::nullopt;
  return folder;
}

QString newDeviceId() { return crypto::randomHex(8); }

// An empty id counts as missing. The new one is kept in the controller, so removeSyncDevice
// compares against the same id that a round was given.
QString ownDeviceId(AppController& controller) {
  if (!controller.deviceId || controller.deviceId->isEmpty()) controller.deviceId = newDeviceId();
  return *controller.deviceId;
}

// Rethrows the error to sort it by type; std::exception comes after the specific types, since an
// earlier base handler would catch them first. reconnect is only ever set to true, so the caller
// starts it at false. The pointer must not be null.
QString syncFailureText(std::exception_ptr error, bool& reconnect) {
  try {
    std::rethrow_exception(error);
  } catch (const GoogleAuthExpired&) {
    reconnect = true;
    return localize("Google 연결이 풀렸습니다. 다시 연결해 주세요.");
  } catch (const DriveError& e) {
    if (e.isAuthError()) {
      reconnect = true;
      return localize("Google 연결이 풀렸습니다. 다시 연결해 주세요.");
    }
    return localize("Google Drive 오류: {0}", {e.message()});
  } catch (const SyncConnectionError&) {
    return localize("인터넷에 연결되어 있지 않습니다. 연결되면 다시 맞춥니다.");
  } catch (const SyncFileSystemError& e) {
    return e.message() + QStringLiteral(": ") + e.path();
  } catch (const LocalizedError& e) {
    return e.text();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("?");
  }
}

namespace {

// Relies on syncNow for the checks: nothing here refuses a second run, and the mode off would take
// the folder branch.
QCoro::Task<std::optional<int>> performSync(AppController& controller) {
  QPointer<AppController> owner(&controller);
  SyncState& state = syncState(controller);
  const SyncMode mode = currentSyncMode(controller);
  // Set before the first co_await, so a syncNow that arrives while this run is suspended sees it
  // and returns.
  controller.syncRunning = true;
  controller.notifyListeners();
  std::optional<int> merged;
  std::exception_ptr failure;
  try {
    SyncTarget target;
    target.identity.deviceId = ownDeviceId(controller);
    target.identity.deviceName = syncDeviceName();
    std::optional<QDateTime> deadline;
    bool ran = true;
    if (mode == SyncMode::google) {
      auto prepareGoogleTargetTask = prepareGoogleTarget(controller);
      auto prepared = co_await std::move(prepareGoogleTargetTask);
      if (!prepared) {
        ran = false;  // another device's key is needed first: the list says so
        // Zero rather than none, because none would tell the caller that the run failed or never
        // started.
        merged = 0;
      } else {
        target.transport = prepared->transport;
        target.identity.key = state.key;
      }
    } else {
      const auto folder = syncFolderPath(controller);
      // Never the current folder: a missing choice is a failure of its own.
      if (!folder) throw SyncFileSystemError(localize("동기화 폴더가 정해지지 않았습니다"), QString());
      auto transport = std::make_shared<FolderTransport>(*folder);
      // The limit counts from here: 120000 ms by default.
      transport->setDeadline(QDeadlineTimer(state.roundDeadline));
      target.transport = std::move(transport);
    }
    if (ran) {
      // The mode was read once at the start, so the memo is saved under the name it was loaded
      // from even if the setting changes during the round.
      target.memo = loadSyncMemo(controller.settings(), syncModeName(mode));
      auto database = controller.userDatabase;
      auto round = runSyncRound(std::move(target), database);
      SyncResult result = co_await std::move(round);
      // The controller may be gone after the wait; returning here keeps the writes below off
      // destroyed objects. A round that throws skips them too, so the earlier memo stays.
      if (!owner) co_return std::nullopt;
      saveSyncMemo(controller.settings(), syncModeName(mode), result.memo);
      state.devices = std::move(result.devices);
      state.lastSyncAt = controller.clock().now();
      controller.syncMessage.reset();
      state.needsReconnect = false;
      if (result.merged > 0) {
        // The link may be unset; then only the signal announces the merged data.
        if (const auto& reload = backupLinks().reloadChapterAnnotations) reload(controller);
        Q_EMIT notices(controller).userDataRestored();
      }
      merged = result.merged;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!owner) co_return std::nullopt;
  if (failure) {
    bool reconnect = false;
    controller.syncMessage = syncFailureText(failure, reconnect);
    if (reconnect) state.needsReconnect = true;
    debugLog(QStringLiteral("동기화하지 못함: ") + *controller.syncMessage);
    merged.reset();
  }
  controller.syncRunning = false;
  controller.notifyListeners();
  // Comes after syncRunning is cleared: a waiter in runExclusive checks the flag again on waking
  // and could otherwise go back to sleep with no further signal due.
  Q_EMIT state.runFinished();
  co_return merged;
}

}  // namespace

QCoro::Task<std::optional<int>> syncNow(AppController& controller) {
  // No wait lies between this check and the line in performSync that sets syncRunning, so two
  // calls on one thread cannot both start a run.
  if (currentSyncMode(controller) == SyncMode::off || controller.syncRunning || syncState(controller).exclusive)
    co_return std::nullopt;
  if (controller.notSavedFlag || !controller.userDatabase) {
    controller.syncMessage = localize("내 기록 파일을 열지 못해 이번 실행에서는 동기화하지 않습니다.");
    controller.notifyListeners();
    co_return std::nullopt;
  }
  auto performSyncTask = performSync(controller);
  co_return co_await std::move(performSyncTask);
}

void restartSyncTimer(AppController& controller) {
  // Dropping the old timer first means repeated calls leave at most one, and none when the mode is
  // off.
  controller.periodicSyncTimer.reset();
  if (currentSyncMode(controller) == SyncMode::off) return;
  controller.periodicSyncTimer = controller.clock().periodic(300s, [&controller] { controller.syncNow(); });
}

// The cleared values describe the previous place; kept, they would show Google's devices under a
// folder. The mode is stored first because restartSyncTimer reads it back. The folder path, key
// and memos stay, so a caller that wants them gone removes them itself, as setSyncFolder does.
void setSyncMode(AppController& controller, SyncMode mode) {
  controller.settings().setString(kSyncMode, syncModeName(mode));
  controller.syncDebounceTimer.reset();
  SyncState& state = syncState(controller);
  state.lastSyncAt.reset();
  controller.syncMessage.reset();
  state.needsReconnect = false;
  state.devices.clear();
  restartSyncTimer(controller);
}

// The action must not await another runExclusive: the inner call would wait for the flag its outer
// call holds, and neither would end. It is taken by value so that a coroutine lambda's captures
// live in this frame until it finishes.
QCoro::Task<> runExclusive(AppController& controller, std::function<QCoro::Task<>()> action) {
  SyncState& state = syncState(controller);
  controller.syncDebounceTimer.reset();
  // Another exclusive operation waits too: one at a time.
  while (controller.syncRunning || state.exclusive) {
    // Waking is no grant: one runFinished can wake several waiters, and the first to resume takes
    // the flag, so the others must check and wait again.
    auto finished = qCoro(&state, &SyncState::runFinished);
    co_await std::move(finished);
  }
  state.exclusive = true;
  std::exception_ptr failure;
  try {
    auto actionTask = action();
    co_await std::move(actionTask);
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached on failure too; if a throw skipped it, exclusive would stay set and syncNow would
  // refuse each later run.
  state.exclusive = false;
  Q_EMIT state.runFinished();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> setSyncFolder(AppController& controller, std::optional<QString> path) {
  auto& settings = controller.settings();
  if (!path || path->isEmpty()) {
    // Clearing the folder while in Google mode leaves Google sync on and only forgets the path.
    if (currentSyncMode(controller) == SyncMode::folder) setSyncMode(controller, SyncMode::off);
    settings.remove(kSyncFolder);
    controller.notifyListeners();
    co_return;
  }
  settings.setString(kSyncFolder, *path);
  // The memo tells of file versions in the old folder, so it goes before syncNow below starts a
  // run on the new one.
  settings.remove(QStringLiteral("syncMemo.folder"));
  setSyncMode(controller, SyncMode::folder);
  controller.notifyListeners();
  auto syncNowTask = syncNow(controller);
  co_await std::move(syncNowTask);
}

QCoro::Task<> removeSyncDevice(AppController& controller, QString deviceId) {
  if (deviceId == ownDeviceId(controller)) co_return;
  QPointer<AppController> owner(&controller);
  auto held = runExclusive(controller, [&controller, deviceId]() -> QCoro::Task<> {
    std::shared_ptr<SyncTransport> transport;
    if (currentSyncMode(controller) == SyncMode::google) {
      auto googleTransportTask = googleTransport(controller);
      transport = co_await std::move(googleTransportTask);
    } else {
      const auto folder = syncFolderPath(controller);
      if (!folder) throw SyncFileSystemError(localize("동기화 폴더가 정해지지 않았습니다"), QString());
      transport = std::make_shared<FolderTransport>(*folder);
    }
    auto listTask = transport->list();
    const auto entries = co_await std::move(listTask);
    // A failed delete ends the loop and passes through runExclusive, so the list update below is
    // skipped and the device stays listed.
    for (const auto& entry : entries)
      if (parseSyncFileName(entry.name) == deviceId) co_await transport->remove(entry.name);
  });
  co_await std::move(held);
  if (!owner) co_return;
  auto& devices = syncState(controller).devices;
  std::erase_if(devices, [&](const SyncDevice& d) { return d.id == deviceId; });
  controller.notifyListeners();
}

// Rests on the device list alone, so it turns false once setSyncMode clears that list.
bool needsSyncKeyEntry(AppController& controller) {
  if (currentSyncMode(controller) != SyncMode::google) return false;
  const auto& devices = syncState(controller).devices;
  return std::any_of(devices.begin(), devices.end(), [](const SyncDevice& d) { return d.isUnreadable; });
}

// Formats the key already held in SyncState and loads nothing, so it gives none while that is
// unset, whatever the mode.
std::optional<QString> shownSyncKey(AppController& controller) {
  const auto& key = syncState(controller).key;
  if (!key) return std::nullopt;
  return groupSyncKey(key->keyText);
}

std::optional<QString> connectedDriveAccount(AppController& controller) {
  if (currentSyncMode(controller) != SyncMode::google) return std::nullopt;
  return googleAccountEmail(controller);
}

}  // namespace tarvene

#pragma once
// One sync round against one shared place: merge the other devices' changed
// files, then write the own file when its content changed or it is missing.
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "sync/sync_file.h"
#include "sync/sync_state.h"

namespace tarvene {

class SettingsStore;
class SyncTransport;
class UserDatabase;

struct SyncTarget {
  std::shared_ptr<SyncTransport> transport;
  SyncIdentity identity;
  SyncMemo memo;
};

struct SyncResult {
  int merged = 0;
  std::vector<SyncDevice> devices;  // this device first
  SyncMemo memo;                    // to be saved once the round completed
};

// No setting, text that is not an object, or members of the wrong type: an empty memo.
SyncMemo parseSyncMemo(const std::optional<QString>& text);
QString serializeSyncMemo(const SyncMemo& memo);
SyncMemo loadSyncMemo(SettingsStore& settings, const QString& modeName);
void saveSyncMemo(SettingsStore& settings, const QString& modeName, const SyncMemo& memo);

// Per-file failures never end the round: a file of another key lists its
// device as unreadable; a format error is logged and the version given up;
// anything else (a transfer, a busy database) skips the file this round.
// Failures of listing, export and upload end it.
QCoro::Task<SyncResult> runSyncRound(SyncTarget target, std::shared_ptr<UserDatabase> database);

}  // namespace tarvene

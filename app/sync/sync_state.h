#pragma once
// The sync's shared state on the controller (controller.state<SyncState>()):
// what the settings section shows and what the runs and the exclusive
// operations hand to each other. The controller's syncRunning and syncMessage
// are the run flag and the last failure.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sync/sync_key.h"

namespace tarvene {

class AppController;
class SyncTransport;
class GoogleAuth;
class DriveClient;

struct SyncDevice {
  QString id;
  std::optional<QString> name;
  std::optional<QDateTime> modified;
  bool isUnreadable = false;
  bool isThisDevice = false;
  bool operator==(const SyncDevice&) const = default;
};

// Per mode ("syncMemo.folder", "syncMemo.google"): what the last complete
// round merged or gave up, the device names it read and the hash of its upload.
struct SyncMemo {
  std::map<QString, QString> seen;   // file name → version tag
  std::map<QString, QString> names;  // file name → device name
  std::optional<QString> hash;
  bool operator==(const SyncMemo&) const = default;
};

class SyncState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool exclusive = false;
  std::optional<QDateTime> lastSyncAt;
  bool needsReconnect = false;
  std::vector<SyncDevice> devices;  // of the last run, this device first
  std::optional<SyncKey> key;
  bool credentialsLoaded = false;
  bool hasRefreshToken = false;
  std::shared_ptr<GoogleAuth> googleAuth;
  std::shared_ptr<DriveClient> driveClient;
  // Limits of the Google side: one request's transfer, and a whole round or
  // exclusive operation. A stalled server ends the work within them.
  std::chrono::milliseconds driveRequestTimeout{20000};
  std::chrono::milliseconds roundDeadline{120000};

 Q_SIGNALS:
  // A run ended (successfully or not); exclusive operations wait on it.
  void runFinished();
};

SyncState& syncState(AppController& controller);

}  // namespace tarvene

#pragma once
// What the controller asks of the sync, which builds on it: the sync
// library's set-up (linkSync) fills these, tests fill fakes.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarvene {

class AppController;
class SecretStore;

struct SyncLinks {
  // True unless the sync mode is off.
  std::function<bool(AppController&)> syncEnabled;
  // Starts one run unless one is running or the mode is off; never throws.
  std::function<void(AppController&)> syncNow;
  // Re-arms the periodic sync (300 s) unless the mode is off.
  std::function<void(AppController&)> restartSyncTimer;
  // The vault the start opened (the controller's secretStore).
  std::function<QCoro::Task<std::optional<QString>>(SecretStore&, QString key)> readSecret;
  std::function<QCoro::Task<>(SecretStore&, QString key, QString value)> writeSecret;
};

inline SyncLinks& syncLinks() {
  static SyncLinks links;
  return links;
}

}  // namespace tarvene

#pragma once
// What the controller asks of the sync without linking it: the sync library
// fills these when it is loaded (app/sync), tests fill them with fakes.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tarvene {

class AppController;
class SecretStore;

struct SyncHooks {
  // True unless the sync mode is off.
  std::function<bool(AppController&)> syncEnabled;
  // Starts one run unless one is running or the mode is off; never throws.
  std::function<void(AppController&)> syncNow;
  // Re-arms the periodic sync (300 s) unless the mode is off.
  std::function<void(AppController&)> restartSyncTimer;
  // The vault over the support folder.
  std::function<std::shared_ptr<SecretStore>(const QString& folder)> openSecretStore;
  std::function<QCoro::Task<std::optional<QString>>(SecretStore&, QString key)> readSecret;
  std::function<QCoro::Task<>(SecretStore&, QString key, QString value)> writeSecret;
};

SyncHooks& syncHooks();

}  // namespace tarvene

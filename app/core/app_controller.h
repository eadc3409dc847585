#pragma once
// The one application-wide state object and change notifier. Features change
// its fields, persist a choice in the settings, then call notifyListeners();
// every screen that listens schedules its own rebuild.
//
// Fields of the core live here directly. A later subsystem keeps its shared
// state in a struct of its own, held by the controller through state<T>():
// the reader's position and open versions in ReaderState (app/reader), module
// jobs in ModuleJobState (app/modules), and so on. The controller owns those
// structs and every module handle in them for the whole run.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "core/app_update_info.h"
#include "core/clock.h"
#include "core/section.h"

class QNetworkAccessManager;

namespace tarvene {

class SettingsStore;
class UserDatabase;   // app/userdb
class ModuleManager;  // app/modules
class SecretStore;    // app/sync

// Made shared by the start (and by tests that need it shared): a screen that
// holds it by reference reaches the shared owner with weak_from_this().
class AppController : public QObject, public std::enable_shared_from_this<AppController> {
  Q_OBJECT
 public:
  explicit AppController(QObject* parent = nullptr);
  ~AppController() override;

  // Listeners are the changed() signal's connections, called in connection order.
  void notifyListeners();

  // The debounced sync trigger every writer of synced user data calls: one sync
  // 8 s after the last call, re-armed while a run is in progress.
  void scheduleSync();
  // Lifecycle: the window left the screen (minimised or hidden) and came back;
  // `newDay`: coming back recorded a new day's visit.
  void onAppResumed(bool newDay);
  void onAppPaused();

  // Sync triggers, through the sync library (core/sync_links.h).
  bool syncEnabled();
  void syncNow();
  void restartSyncTimer();

  // Reads "device.id" from the secret store, else the legacy setting, else a new
  // id, and stores it back; never throws.
  QCoro::Task<> loadDeviceId();

  // Callbacks that hear which module file changed (side panes).
  int addModuleListener(std::function<void(const QString& moduleId)> listener);
  void removeModuleListener(int handle);
  void notifyModuleChanged(const QString& moduleId);

  // Shared state of a subsystem, made on first use and owned by the controller.
  template <typename T>
  T& state() {
    auto& slot = slots_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // Core services and identity.
  SettingsStore& settings() const { return *settingsStore; }
  // The controller's clock: the process-wide one unless a test gave its own.
  Clock& clock() const;
  void setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }

  std::shared_ptr<SettingsStore> settingsStore;
  std::shared_ptr<ModuleManager> moduleManager;
  QNetworkAccessManager* httpClient = nullptr;  // owned by the controller
  std::shared_ptr<UserDatabase> userDatabase;
  std::shared_ptr<SecretStore> secretStore;
  std::optional<QString> deviceId;
  QString supportDir;
  std::function<void()> changeHook = [] {};
  std::optional<QString> pendingNotice;
  bool notSavedFlag = false;
  std::map<QString, QString> fontFamilies;
  std::map<QString, double> fontScales;
  std::optional<AppUpdateInfo> appUpdateFeedRelease;

  // Sync triggers and state (the rest of the sync's state lives in its own struct).
  std::unique_ptr<Timer> syncDebounceTimer;
  std::unique_ptr<Timer> periodicSyncTimer;
  bool syncRunning = false;
  std::optional<QString> syncMessage;

  // Updates.
  QString updateFeedBase = defaultUpdateFeedBase();
  std::unique_ptr<Timer> updateCheckTimer;
  bool updateCheckRunning = false;
  bool updatePromptShown = false;

  Section section = Section::home;

 Q_SIGNALS:
  void changed();

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
  std::shared_ptr<Clock> clock_;
  std::map<int, std::function<void(const QString&)>> moduleListeners_;
  int nextModuleListener_ = 1;
};

// Leaves a one-time notice for the start or the module manager; a second one
// joins the first on a new line rather than replacing it.
void addPendingNotice(AppController& controller, const QString& text);

}  // namespace tarvene

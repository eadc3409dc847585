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

#include "core/section.h"

class QNetworkAccessManager;

namespace tarvene {

class SettingsStore;
class Clock;
class Timer;
class UserDatabase;   // app/userdb
class ModuleManager;  // app/modules
class SecretStore;    // app/sync

class AppController : public QObject {
  Q_OBJECT
 public:
  explicit AppController(QObject* parent = nullptr);
  ~AppController() override;

  // Listeners are the changed() signal's connections, called in connection order.
  void notifyListeners();

  // The debounced sync trigger every writer of synced user data calls.
  void scheduleSync();
  void onAppResumed();
  void onAppPaused();

  // Shared state of a subsystem, made on first use and owned by the controller.
  template <typename T>
  T& state() {
    auto& slot = slots_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // Core services and identity.
  SettingsStore& settings() const { return *settingsStore; }
  Clock& clock() const;

  std::shared_ptr<SettingsStore> settingsStore;
  std::shared_ptr<ModuleManager> moduleManager;
  QNetworkAccessManager* httpClient = nullptr;
  std::shared_ptr<UserDatabase> userDatabase;
  std::shared_ptr<SecretStore> secretStore;
  std::optional<QString> deviceId;
  QString supportDir;
  std::function<void()> changeHook = [] {};
  std::optional<QString> pendingNotice;
  bool notSavedFlag = false;
  std::map<QString, QString> fontFamilies;
  std::map<QString, double> fontScales;

  Section section = Section::home;

 Q_SIGNALS:
  void changed();

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace tarvene

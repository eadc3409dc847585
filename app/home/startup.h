#pragma once
// The start sequence: load the whole state into a new AppController in a fixed
// order, then show the root view, or the failure view when a step throws.
//
// The shell sits above every library, so it calls each one's step itself; the
// steps are gathered in StartSteps so that tests can run the sequence over fakes.
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/l10n/localize.h"

namespace tarvene {

class AppController;
class SecretStore;

// What ended a load, as the failure view shows it.
struct StartupFailure {
  QString errorText;
  QString stackTrace;
};

// The libraries' steps in the order the sequence runs them; an empty one is skipped.
struct StartSteps {
  // Start, step 1: the open-source notices of the packaged resources.
  std::function<void()> registerAttributions;
  // Load, step 5: the module registry over the folder, with installed.json read.
  std::function<QCoro::Task<>(AppController&, QString modulesUrl, QString modulesDir)> openModuleRegistry;
  // Load, step 6: the user database (falls back by itself), then today's visit.
  std::function<void(AppController&, QString path)> openUserDatabase;
  std::function<void(AppController&)> closeUserDatabase;
  // Load, step 7: the vault over the support folder.
  std::function<std::shared_ptr<SecretStore>(const QString& folder)> openSecretStore;
  // Load, step 8: the stored reading position.
  std::function<void(AppController&, int book, int chapter)> setReadingPosition;
  // Load, step 9: the "core" module and the book list (nothing when not installed).
  std::function<void(AppController&)> openCoreModule;
  // Load, step 10: installed Bible ids in registry order, and opening one as current.
  std::function<QStringList(AppController&)> installedBibleIds;
  std::function<void(AppController&, QString id)> openBibleVersion;
  // Load, step 11: at most three installed Bibles other than the current one.
  std::function<void(AppController&, QStringList ids)> setParallelVersions;
  // Load, step 13: font modules, not awaited.
  std::function<QCoro::Task<>(AppController&)> loadFontModules;
  // Start, success: the update check, not awaited.
  std::function<QCoro::Task<>(AppController&)> runAutomaticUpdateCheck;
  // The views. The failure view may reuse `current` (a failure view shown before)
  // to keep its state; retry runs the start sequence again.
  // The root view is made inside the host's window (`parent`), so it is laid out
  // for the window's size from its first build.
  std::function<QWidget*(std::shared_ptr<AppController>, QWidget* parent)> makeRootView;
  std::function<QWidget*(const StartupFailure&, std::function<QCoro::Task<>()> retry, QWidget* current)>
      makeFailureView;
  // Shows the start's pending notice (12 s, with a close icon) on the root view.
  std::function<void(QWidget* root, QString text)> showStartupNotice;
};

// The program's steps: each calls its library.
StartSteps programStartSteps();

// Where the start sequence puts the application's whole view.
class AppHost {
 public:
  virtual ~AppHost() = default;
  virtual void setView(QWidget* view) = 0;  // takes ownership; the previous view is deleted
  virtual QWidget* view() const = 0;
  // The widget the next view is made in before setView takes it (the window).
  virtual QWidget* viewParent() const { return nullptr; }
  // The resume and pause listener for the rest of the process's life.
  virtual void attachLifecycle(std::shared_ptr<AppController> controller) { (void)controller; }
};

// The UI language from the stored "uiLang", the test mode and the platform locale.
UiLang chooseUiLang(const std::optional<QString>& stored, bool testMode, const QString& localeName);

// Loads the state in the fixed order; throws the first error of a step that does
// not recover by itself.
QCoro::Task<> loadAppState(AppController& controller, const StartSteps& steps);
// Runs the whole sequence on the host; never throws.
QCoro::Task<> startApp(AppHost& host, StartSteps steps);
QCoro::Task<> startApp(AppHost& host);  // the program's steps

// Back in the foreground: records the day's visit on the user database (a new
// day tells the listeners and schedules a sync), then the controller's resume.
void resumeApp(AppController& controller);

// The controller of the run that succeeded last (none before that).
std::shared_ptr<AppController> currentController();

}  // namespace tarvene

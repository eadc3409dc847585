#pragma once
// The start sequence: load the whole state into a new AppController in a fixed
// order, then show the root view, or the failure view when a step throws.
//
// Steps that belong to other subsystems go through StartupLinks
// (home/startup_links.h); an entry left empty skips its step.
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
#include "home/startup_links.h"

namespace tarvene {

class AppController;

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
QCoro::Task<> loadAppState(AppController& controller);
// Runs the whole sequence on the host; never throws.
QCoro::Task<> startApp(AppHost& host);

// The controller of the run that succeeded last (none before that).
std::shared_ptr<AppController> currentController();

}  // namespace tarvene

#pragma once
// What the start sequence (home/startup.h) asks of the libraries below it:
// each fills its own entries in its set-up.
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace tarvene {

class AppController;

// What ended a load, as the failure view shows it.
struct StartupFailure {
  QString errorText;
  QString stackTrace;
};

struct StartupLinks {
  // Start, step 1: the open-source notices of the packaged resources.
  std::function<void()> registerAttributions;
  // Load, step 5: the module registry over the folder, with installed.json read.
  std::function<QCoro::Task<>(AppController&, QString modulesUrl, QString modulesDir)> openModuleRegistry;
  // Load, step 6: the user database (falls back by itself), then today's visit.
  std::function<void(AppController&, QString path)> openUserDatabase;
  std::function<void(AppController&)> closeUserDatabase;
  // The resume handler's visit: true when the day was not recorded yet.
  std::function<bool(AppController&, QDateTime now)> recordVisit;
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

inline StartupLinks& startupLinks() {
  static StartupLinks services;
  return services;
}

}  // namespace tarvene

#pragma once
// The application's own update check, as the start sequence and the module
// screens reach it. The feed fetch, prompt and installer hand-over land here later.
#include <QCoroTask>
#include <QString>
#include <functional>

#include "core/l10n/localize.h"

class QWidget;

namespace tarvene {

class AppController;

// What the update installer will provide: it is not part of this build, so the
// entries stay empty; the home page's button then announces an opened download
// page only, and the frame asks for no prompt.
struct AppUpdateLinks {
  // The release to act on installs in place.
  std::function<bool(AppController&)> canInstallInApp;
  std::function<QCoro::Task<>(QWidget*, AppController&)> downloadAndInstallUpdate;
  // Each reports whether the launcher said it opened the page.
  std::function<bool(AppController&)> openUpdateDownloadPage;
  std::function<bool(AppController&)> openWebsite;
  // The prompt for a required or newer release, asked at every build of the frame and the reader.
  std::function<void(QWidget* context, AppController&)> scheduleUpdatePrompt;
};
inline AppUpdateLinks& appUpdateLinks() {
  static AppUpdateLinks links;
  return links;
}

// Arms the hourly re-check once (when "autoUpdateCheck" is on) and does the real
// work at most once a day. Started without waiting by the start sequence.
QCoro::Task<> runAutomaticUpdateCheck(AppController& controller);
// Fetches the signed update feed when its address is https and differs from the
// module server's; every failure is swallowed and the last release stays.
QCoro::Task<> fetchAppUpdateFeed(AppController& controller);
// True while the application's update status is not up to date.
bool hasPendingUpdates(AppController& controller);

// "autoUpdateCheck", on by default. Turning it off cancels the hourly check at
// once; turning it on runs the automatic check (which waits out its day).
bool autoUpdateCheckEnabled(AppController& controller);
void setAutoUpdateCheck(AppController& controller, bool on);

// Switches the UI language, stores it under "uiLang" and notifies.
void setUiLanguage(AppController& controller, UiLang lang);
// Size factor of a loaded font module, 1.0 when unknown.
double fontScaleFor(const AppController& controller, const QString& fontModuleId);

}  // namespace tarvene

#pragma once
// The application's own update check, as the start sequence and the settings
// reach it. The prompt and the installer hand-over are in update_prompt.h.
#include <QCoroTask>
#include <QString>

#include "core/l10n/localize.h"

namespace tarvene {

class AppController;

// Clears installers of earlier runs, arms the hourly re-check once (when
// "autoUpdateCheck" is on) and does the real work at most once a day: the
// catalogue and the update feed. Started without waiting by the start sequence.
QCoro::Task<> runAutomaticUpdateCheck(AppController& controller);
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

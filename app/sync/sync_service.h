#pragma once
// The sync's face to the rest of the program: its mode, the run trigger, the
// periodic timer, and the operations the settings start (choose or drop a
// folder, remove a device) that must not overlap a run.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "sync/sync_state.h"

namespace tarvene {

class AppController;

enum class SyncMode { off, folder, google };

QString syncModeName(SyncMode mode);
// "google" → google; "folder" → folder; else, unless "off", a set "syncFolder" → folder; else off.
SyncMode currentSyncMode(AppController& controller);
// "syncFolder" while "syncMode" is absent or "folder"; else none.
std::optional<QString> syncFolderPath(AppController& controller);

// One run unless the mode is off, a run or an exclusive operation is in
// progress, or the user database is not saved (then only syncMessage says
// why). The number of merged files, or none when nothing ran or it failed.
// Never throws.
QCoro::Task<std::optional<int>> syncNow(AppController& controller);
// Cancels the periodic timer and, unless the mode is off, arms it for 300 s.
void restartSyncTimer(AppController& controller);
// 16 lower-case hexadecimal digits from 8 secure random bytes.
QString newDeviceId();
// The controller's device id, made (for this run) when still missing.
QString ownDeviceId(AppController& controller);

// Stores the mode, cancels the debounce, forgets the last run's state and
// re-arms the timer; does not notify.
void setSyncMode(AppController& controller, SyncMode mode);
// Cancels the debounce, waits for a running sync, and holds the sync while the
// action runs (syncNow starts nothing meanwhile); passes its failure on.
QCoro::Task<> runExclusive(AppController& controller, std::function<QCoro::Task<>()> action);
// A folder: store it, forget the folder memo, switch to folder mode and sync.
// None: turn folder sync off and forget the folder.
QCoro::Task<> setSyncFolder(AppController& controller, std::optional<QString> path);
// Deletes the device's files from the shared place (never the own ones) and
// drops it from the list; exclusive, so no round writes beside it.
QCoro::Task<> removeSyncDevice(AppController& controller, QString deviceId);

// Google mode with an unreadable device in the list.
bool needsSyncKeyEntry(AppController& controller);
// The current key in groups, or none.
std::optional<QString> shownSyncKey(AppController& controller);
// The signed-in account's e-mail in Google mode, or none.
std::optional<QString> connectedDriveAccount(AppController& controller);

// The failure text a run leaves in syncMessage.
QString syncFailureText(std::exception_ptr error, bool& reconnect);

}  // namespace tarvene

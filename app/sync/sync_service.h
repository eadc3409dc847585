#pragma once
// The sync's face to the rest of the program: its mode, the run trigger and the
// periodic timer. The runs themselves (Google Drive, shared folder) land here later.
#include <QCoroTask>
#include <QString>
#include <optional>

namespace tarvene {

class AppController;
class AppComposition;

enum class SyncMode { google, folder, off };

QString syncModeName(SyncMode mode);
// "syncMode" by value name; absent with a "syncFolder" set → folder; else off.
SyncMode currentSyncMode(AppController& controller);
// One run unless the mode is off, a run is in progress or the user database is
// not saved (then only syncMessage says why). The number of merged files, or
// none when nothing ran. Never throws.
QCoro::Task<std::optional<int>> syncNow(AppController& controller);
// Cancels the periodic timer and, unless the mode is off, arms it for 300 s.
void restartSyncTimer(AppController& controller);
// 16 lower-case hexadecimal digits from 8 secure random bytes.
QString newDeviceId();

}  // namespace tarvene

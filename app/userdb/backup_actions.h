#pragma once
// The two rows of the settings section "백업·복원": back up the user data to a
// JSON file, and merge a backup file back in (it never replaces what is here).
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

// The largest backup file read; a larger one is refused unread (the merge
// holds the whole decoded document).
inline constexpr qint64 kMaxBackupFileBytes = qint64(256) << 20;

// "tarvene-backup-" + yyyymmdd + ".json".
QString backupFileName(const QDate& day);

struct BackupLinks {
  // Re-reads the current chapter's annotations on the controller (the reader fills this in).
  std::function<void(AppController&)> reloadChapterAnnotations;
  // Shows a 4-second snackbar (the application's messenger; wired at start).
  std::function<void(const QString& text)> showSnackbar;
};
BackupLinks& backupLinks();

// Exports, asks where to save, writes the file whole (an existing file is only
// replaced once the new one is complete) and reports on a snackbar while
// `screen` is still shown. Cancelling does nothing.
QCoro::Task<> backupUserData(AppController& controller, QPointer<QWidget> screen, QString suggestedName);
// Asks for a backup file, reads and decodes it off the event loop, merges it,
// reloads the chapter's annotations and notifies, then reports the counts (and
// the rows left out, if any). A file that cannot be read, is larger than
// kMaxBackupFileBytes or is not a backup gives a snackbar and changes nothing;
// a failed merge rolls back and reaches the caller.
QCoro::Task<> importBackup(AppController& controller, QPointer<QWidget> screen);

}  // namespace tarvene

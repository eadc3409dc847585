#pragma once
// Writing files so that a failure says why, and keeping the user's own files
// to the user. Qt reports a short write (a full disk mid-write) and a failed
// close of a QSaveFile as "Unknown error"; these keep the system's reason from
// the call that failed.
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

namespace tarvene {

// Owner read and write only: the user's records, settings and backups.
inline constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The reason of the device's last failure: its own error text when it has one,
// else the system's for errno.
QString fileErrorText(const QFileDevice& file);

// Writes every byte, retrying a short write, which then fails with its reason.
// An empty text on success, else the reason.
QString writeAll(QFileDevice& file, QByteArrayView bytes);
QString flushFile(QFileDevice& file);

// The whole file through a QSaveFile: open, write, flush and commit, the new
// file getting `permissions`. An empty text on success, else the reason.
QString saveWholeFile(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions = kPrivateFile);

// Makes the folder (and its parents) with the folder itself for the owner
// alone, and takes group and other access from one that exists. False when it
// could not be made.
bool makePrivateFolder(const QString& path);

// A folder of `name` below the user's private runtime folder (the cache folder
// where there is none), for the owner alone; never a symlink. Throws
// std::runtime_error when it cannot be made so.
QString privateRuntimeFolder(const QString& name);

// Takes group and other access from the file when it exists; creates it empty
// and private when `create` is set and it does not (so that a library creating
// it afterwards, with its own mode, finds it made).
void makePrivateFile(const QString& path, bool create = false);

}  // namespace tarvene

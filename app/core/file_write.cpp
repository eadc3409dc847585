/*
 * Turns failed writes into readable reasons, an empty string meaning success, and narrows files
 * and folders to owner-only access. saveWholeFile runs writeAll, flushFile, the mode change and
 * the commit in that order, and the first failure skips the rest. The reason travels in errno
 * between the steps, so it is zeroed before open, write, flush and commit and read right after a
 * failure.
 */
#include "core/file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tarvene {

QString fileErrorText(const QFileDevice& file) {
  // Copied first, since the Qt calls below may change errno.
  const int savedErrno = errno;
  if (file.error() != QFileDevice::NoError) {
    const QString text = file.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error")) return text;
  }
  // strerror(0) would describe a success, so a failure without a code reads as an I/O error.
  return QString::fromLocal8Bit(std::strerror(savedErrno != 0 ? savedErrno : EIO));
}

QString writeAll(QFileDevice& file, QByteArrayView bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    errno = 0;
    const qint64 wrote = file.write(bytes.data() + done, bytes.size() - done);
    // A short write says nothing; the next one fails with the reason.
    if (wrote <= 0) return fileErrorText(file);
    // If 6 of 10 bytes went out, the next round offers the last 4 from offset 6.
    done += wrote;
  }
  return {};
}

QString flushFile(QFileDevice& file) {
  errno = 0;
  if (!file.flush()) return fileErrorText(file);
  return {};
}

QString saveWholeFile(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions) {
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) return fileErrorText(file);
  QString failure = writeAll(file, bytes);
  if (failure.isEmpty()) failure = flushFile(file);
  if (failure.isEmpty() && !file.setPermissions(permissions)) failure = fileErrorText(file);
  if (!failure.isEmpty()) {
    // Until commit the bytes sit in a temporary file, so cancelling leaves an existing file at
    // path untouched.
    file.cancelWriting();
    return failure;
  }
  errno = 0;
  if (!file.commit()) return fileErrorText(file);
  return {};
}

bool makePrivateFolder(const QString& path) {
  constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  const QFileInfo info(path);
  if (!info.isDir()) {
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent)) return false;
    // mkdir also fails when another process made the folder since the check above; finding it
    // there counts as success.
    if (!QDir().mkdir(path, owner) && !QFileInfo(path).isDir()) return false;
  }
  // A folder made by an earlier version, or under a loose umask.
  if ((QFileInfo(path).permissions() &
       ~(owner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)) != QFileDevice::Permissions())
    QFile::setPermissions(path, owner);
  return true;
}

void makePrivateFile(const QString& path, bool create) {
  QFile file(path);
  if (!file.exists()) {
    // NewOnly refuses a file that appeared since the exists check, so its content is not
    // truncated.
    if (create && file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile)) file.close();
    return;
  }
  const QFileDevice::Permissions loose = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  // Owner bits stay as they are: 0644 becomes 0600, and 0755 becomes 0700.
  if (file.permissions() & loose) file.setPermissions(file.permissions() & ~loose);
}

QString privateRuntimeFolder(const QString& name) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (base.isEmpty()) throw std::runtime_error("No private folder");
  const QString folder = QDir(base).filePath(name);
  if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot create " + folder.toStdString());
  const QFileInfo info(folder);
  // isDir follows links, so a symlink to a folder would pass without the separate test.
  if (info.isSymLink() || !info.isDir()) throw std::runtime_error(folder.toStdString() + " is not a folder");
  if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    throw std::runtime_error("Cannot make " + folder.toStdString() + " private");
  return folder;
}

}  // namespace tarvene

#include "sync/folder_transport.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/l10n/localize.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {

// File work runs on a worker: a mirrored folder may be slow. Failures travel
// back as values, the worker throws nothing across threads.
struct FolderResult {
  QByteArray bytes;
  std::vector<SyncFileEntry> entries;
  QString error;  // empty: success
  QString errorPath;
  bool tooLarge = false;
};

FolderResult listFolder(QString folder) {
  FolderResult out;
  QDir dir(folder);
  const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& info : infos) {
    const QString name = info.fileName();
    if (!name.startsWith(QLatin1String("tarvene-sync-")) || name.endsWith(QLatin1String(".tmp"))) continue;
    struct stat st {};
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const qint64 micros = qint64(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
    SyncFileEntry entry;
    entry.name = name;
    entry.version = QString::number(micros) + u':' + QString::number(qint64(st.st_size));
    entry.modified = QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime();
    entry.size = qint64(st.st_size);
    out.entries.push_back(std::move(entry));
  }
  return out;
}

FolderResult readBounded(QString path) {
  FolderResult out;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    out.error = file.errorString();
    out.errorPath = path;
    return out;
  }
  // Bounded while reading: a file that grows after the listing is still refused.
  constexpr qint64 chunk = 1 << 20;
  while (!file.atEnd()) {
    const QByteArray piece = file.read(chunk);
    if (piece.isEmpty() && file.error() != QFileDevice::NoError) {
      out.error = file.errorString();
      out.errorPath = path;
      return out;
    }
    if (out.bytes.size() + piece.size() > kMaxSyncFileBytes) {
      out.tooLarge = true;
      out.bytes.clear();
      return out;
    }
    out.bytes += piece;
    if (piece.isEmpty()) break;
  }
  return out;
}

FolderResult writeThroughTmp(QString path, QByteArray bytes) {
  FolderResult out;
  const QString tmp = path + QStringLiteral(".tmp");
  const QByteArray native = QFile::encodeName(tmp);
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  auto fail = [&](int fdToClose) {
    out.error = QString::fromLocal8Bit(std::strerror(errno));
    out.errorPath = tmp;
    if (fdToClose >= 0) ::close(fdToClose);
    ::unlink(native.constData());
    return out;
  };
  if (fd < 0) return fail(-1);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(fd);
    done += n;
  }
  if (::fsync(fd) != 0) return fail(fd);
  if (::close(fd) != 0) return fail(-1);
  if (::rename(native.constData(), QFile::encodeName(path).constData()) != 0) return fail(-1);
  const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return out;
}

FolderResult removeFile(QString path) {
  FolderResult out;
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    out.error = QString::fromLocal8Bit(std::strerror(errno));
    out.errorPath = path;
  }
  return out;
}

void throwIfFailed(const FolderResult& result) {
  if (result.tooLarge) throw FormatError("동기화 파일이 너무 큽니다");
  if (!result.error.isEmpty()) throw SyncFileSystemError(result.error, result.errorPath);
}

}  // namespace

QString FolderTransport::checkedFolder() const {
  if (folder_.trimmed().isEmpty() || !QFileInfo(folder_).isAbsolute())
    throw SyncFileSystemError(localize("동기화 폴더가 정해지지 않았습니다"), folder_);
  if (!QFileInfo(folder_).isDir()) throw SyncFileSystemError(localize("동기화 폴더가 없습니다"), folder_);
  return folder_;
}

QCoro::Task<std::vector<SyncFileEntry>> FolderTransport::list() {
  const QString folder = checkedFolder();
  auto workTask = QtConcurrent::run(listFolder, folder);
  FolderResult result = co_await std::move(workTask);
  throwIfFailed(result);
  co_return std::move(result.entries);
}

QCoro::Task<QByteArray> FolderTransport::read(SyncFileEntry entry) {
  const QString path = QDir(checkedFolder()).filePath(entry.name);
  auto workTask2 = QtConcurrent::run(readBounded, path);
  FolderResult result = co_await std::move(workTask2);
  throwIfFailed(result);
  co_return std::move(result.bytes);
}

QCoro::Task<> FolderTransport::write(QString name, QByteArray bytes) {
  const QString path = QDir(checkedFolder()).filePath(name);
  auto workTask3 = QtConcurrent::run(writeThroughTmp, path, std::move(bytes));
  FolderResult result = co_await std::move(workTask3);
  throwIfFailed(result);
}

QCoro::Task<> FolderTransport::remove(QString name) {
  const QString path = QDir(checkedFolder()).filePath(name);
  auto workTask4 = QtConcurrent::run(removeFile, path);
  FolderResult result = co_await std::move(workTask4);
  throwIfFailed(result);
}

}  // namespace tarvene

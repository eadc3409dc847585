#include "sync/folder_transport.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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
    // lstat: a symlink planted under a sync file's name is not followed.
    struct stat st {};
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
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

FolderResult failure(const QString& path) {
  FolderResult out;
  out.error = QString::fromLocal8Bit(std::strerror(errno));
  out.errorPath = path;
  return out;
}

// The folder is writable by others: a name may have been swapped for a
// symlink or a FIFO since the listing. Opening never follows and never waits,
// and only a regular file is read.
FolderResult readBounded(QString path, QDeadlineTimer deadline) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failure(path);
  FolderResult out;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out = failure(path);
  } else if (!S_ISREG(st.st_mode)) {
    out.error = QStringLiteral("not a regular file");
    out.errorPath = path;
  } else if (st.st_size > kMaxSyncFileBytes) {
    out.tooLarge = true;
  } else {
    out.bytes.reserve(qsizetype(st.st_size));
    // Bounded while reading: a file that grows after the fstat is still refused.
    constexpr qsizetype chunk = 1 << 20;
    for (;;) {
      if (deadline.hasExpired()) {
        out.bytes.clear();
        out.error = QStringLiteral("the round ran past its deadline");
        out.errorPath = path;
        break;
      }
      const qsizetype at = out.bytes.size();
      out.bytes.resize(at + chunk);
      const ssize_t n = ::read(fd, out.bytes.data() + at, size_t(chunk));
      if (n < 0 && errno == EINTR) {
        out.bytes.resize(at);
        continue;
      }
      if (n < 0) {
        out = failure(path);
        break;
      }
      out.bytes.resize(at + n);
      if (n == 0) break;
      if (out.bytes.size() > kMaxSyncFileBytes) {
        out.bytes = QByteArray();
        out.tooLarge = true;
        break;
      }
    }
  }
  ::close(fd);
  return out;
}

// Others can plant names in the folder: the temporary is a fresh random name
// created exclusively, never an existing file or a symlink's target.
FolderResult writeThroughTmp(QString path, QByteArray bytes) {
  // Temporaries of this file that an earlier run left when it was killed:
  // unlinking a name removes only the name, whatever it points to.
  const QFileInfo target(path);
  const QStringList stale = QDir(target.absolutePath())
                                .entryList({target.fileName() + QStringLiteral(".*.tmp")},
                                           QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& name : stale) ::unlink(QFile::encodeName(QDir(target.absolutePath()).filePath(name)).constData());
  QByteArray native;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    const QString tmp = path + u'.' + QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".tmp");
    native = QFile::encodeName(tmp);
    fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  auto fail = [&](int fdToClose) {
    FolderResult out = failure(QFile::decodeName(native));
    if (fdToClose >= 0) ::close(fdToClose);
    ::unlink(native.constData());
    return out;
  };
  if (fd < 0) return failure(QFile::decodeName(native));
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
  const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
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
  // A folder on a slow or hanging mount ends the round as a stalled server does.
  if (deadline_.hasExpired()) throw SyncFileSystemError(localize("동기화 폴더가 제때 응답하지 않았습니다"), folder_);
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
  auto workTask2 = QtConcurrent::run(readBounded, path, deadline_);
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

#include "core/bounded_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tarvene {

bool isRegularFile(const QString& path) {
  if (path.isEmpty()) return false;
#ifdef Q_OS_UNIX
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
#else
  const QFileInfo info(path);
  return info.exists() && info.isFile();
#endif
}

BoundedRead readBoundedFile(const QString& path, qint64 limit) {
  BoundedRead result;
  QFile file;
#ifdef Q_OS_UNIX
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = QString::fromLocal8Bit(std::strerror(errno));
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.outcome = BoundedRead::Outcome::notRegular;
    return result;
  }
  if (st.st_size > limit) {
    ::close(fd);
    result.outcome = BoundedRead::Outcome::tooLarge;
    return result;
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    result.error = file.errorString();
    return result;
  }
#else
  if (!isRegularFile(path)) {
    result.outcome = BoundedRead::Outcome::notRegular;
    return result;
  }
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = file.errorString();
    return result;
  }
  if (file.size() > limit) {
    result.outcome = BoundedRead::Outcome::tooLarge;
    return result;
  }
#endif
  // Read in pieces into what the size promised: a buffer of the whole limit
  // would cost that much for every small file. One byte past the limit tells a
  // file that grew after its size was read. A piece asks for no more than the
  // promised size (and a byte) until that is read: a small file read into a
  // megabyte piece made the heap grow by a megabyte and faulted it in.
  QByteArray bytes;
  const qint64 promised = std::min(file.size(), limit) + 1;
  bytes.reserve(qsizetype(promised));
  constexpr qint64 kPiece = 1 << 20;
  constexpr qint64 kTail = 64 << 10;  // past the promised size (a file that grew, or one that tells no size)
  while (bytes.size() <= limit) {
    const qint64 want =
        std::min<qint64>({kPiece, limit + 1 - bytes.size(), std::max<qint64>(promised - bytes.size(), kTail)});
    const qsizetype before = bytes.size();
    bytes.resize(before + qsizetype(want));
    const qint64 got = file.read(bytes.data() + before, want);
    if (got < 0) {
      result.error = file.errorString();
      return result;
    }
    bytes.resize(before + qsizetype(got));
    if (got == 0) break;
  }
  if (bytes.size() > limit) {
    result.outcome = BoundedRead::Outcome::tooLarge;
    return result;
  }
  result.outcome = BoundedRead::Outcome::read;
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace tarvene

#pragma once
// The shared place as a sync round sees it: list the sync files, read one,
// write one, delete one. A version tag tells the round whether a file changed.
#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvene {

// The largest sync file read, and the most an inflated one may grow to.
inline constexpr qint64 kMaxSyncFileBytes = qint64(200) << 20;

struct SyncFileEntry {
  QString name;
  QString version;  // changes whenever the content changes
  std::optional<QDateTime> modified;  // local time
  std::optional<qint64> size;  // when the place tells it
};

// A file or folder that is missing or cannot be read or written: the round
// skips the file this time (and tries it again next time).
class SyncFileSystemError : public std::runtime_error {
 public:
  SyncFileSystemError(const QString& message, QString path)
      : std::runtime_error(message.toStdString()), message_(message), path_(std::move(path)) {}
  const QString& message() const { return message_; }
  const QString& path() const { return path_; }

 private:
  QString message_;
  QString path_;
};

class SyncTransport {
 public:
  virtual ~SyncTransport() = default;
  virtual QCoro::Task<std::vector<SyncFileEntry>> list() = 0;
  // Refuses a file over kMaxSyncFileBytes while reading it (FormatError).
  virtual QCoro::Task<QByteArray> read(SyncFileEntry entry) = 0;
  // Replaces the file only once the new bytes are complete.
  virtual QCoro::Task<> write(QString name, QByteArray bytes) = 0;
  // Silent when the file is already gone.
  virtual QCoro::Task<> remove(QString name) = 0;
};

}  // namespace tarvene

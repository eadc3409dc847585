#pragma once
// The sync files in a folder the user chose (one that a cloud client mirrors
// between computers): plain files, written through a random ".tmp" and a rename.
// Others may write to the folder: nothing there is followed or trusted.
#include <QDeadlineTimer>

#include "sync/sync_transport.h"

namespace tarvene {

class FolderTransport : public SyncTransport {
 public:
  // An empty path is refused at the first call, never read as the current folder.
  explicit FolderTransport(QString folder) : folder_(std::move(folder)) {}
  QCoro::Task<std::vector<SyncFileEntry>> list() override;
  QCoro::Task<QByteArray> read(SyncFileEntry entry) override;
  QCoro::Task<> write(QString name, QByteArray bytes) override;
  QCoro::Task<> remove(QString name) override;
  // Every operation of a round ends by the round's deadline.
  void setDeadline(QDeadlineTimer deadline) { deadline_ = deadline; }

 private:
  QString checkedFolder() const;
  QString folder_;
  QDeadlineTimer deadline_{QDeadlineTimer::Forever};
};

}  // namespace tarvene

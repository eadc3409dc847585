#pragma once
// The sync files in a folder the user chose (one that a cloud client mirrors
// between computers): plain files, written through ".tmp" and a rename.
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

 private:
  QString checkedFolder() const;
  QString folder_;
};

}  // namespace tarvene

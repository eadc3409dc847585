#pragma once
// The vault of small secrets (device id, sync key) beside the user's data.
// Until the protected vault file lands, values live for the run only: nothing
// is ever written in the clear.
#include <QCoroTask>
#include <QString>
#include <map>
#include <optional>

namespace tarvene {

class SecretStore {
 public:
  explicit SecretStore(QString folder);  // touches no file
  const QString& folder() const { return folder_; }

  // None when absent or unreadable; never throws.
  QCoro::Task<std::optional<QString>> readSecret(QString key);
  QCoro::Task<> writeSecret(QString key, QString value);

 private:
  QString folder_;
  std::map<QString, QString> values_;
};

}  // namespace tarvene

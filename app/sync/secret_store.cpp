#include "sync/secret_store.h"

namespace tarvene {

SecretStore::SecretStore(QString folder) : folder_(std::move(folder)) {}

QCoro::Task<std::optional<QString>> SecretStore::readSecret(QString key) {
  auto it = values_.find(key);
  if (it == values_.end()) co_return std::nullopt;
  co_return it->second;
}

QCoro::Task<> SecretStore::writeSecret(QString key, QString value) {
  values_[key] = value;
  co_return;
}

}  // namespace tarvene

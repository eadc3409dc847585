#pragma once
// The vault of small secrets (device id, sync key, Google sign-in) beside the
// user's data: "tarvene_vault.json", readable by its owner only, every value
// sealed with AES-256-GCM under a master key that never lies in the vault.
// The master key lives in the desktop's Secret Service when a session bus and
// keyring answer, else in a key file of its own (created 0600, never replaced).
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace tarvene {

// Where the vault's master key is kept.
class MasterKeySource {
 public:
  virtual ~MasterKeySource() = default;
  // The 32-byte key, made and stored on first use; throws std::runtime_error
  // when it can neither be read nor made.
  virtual QByteArray masterKey() = 0;
};

// The key file "tarvene_vault.key" in the folder.
std::unique_ptr<MasterKeySource> keyFileSource(const QString& folder);
// The desktop keyring first, the key file when no session bus or keyring answers.
std::unique_ptr<MasterKeySource> platformMasterKeySource(const QString& folder);

class SecretStore {
 public:
  // Touches no file; without a source the platform's is used.
  explicit SecretStore(QString folder, std::unique_ptr<MasterKeySource> source = nullptr);
  ~SecretStore();
  const QString& folder() const { return folder_; }
  QString vaultPath() const;

  // None when absent or unreadable; throws only when the vault cannot be read.
  QCoro::Task<std::optional<QString>> readSecret(QString key);
  // Throws when the vault cannot be written; the vault is replaced only whole.
  QCoro::Task<> writeSecret(QString key, QString value);
  QCoro::Task<> removeSecret(QString key);

  // The two file steps (synchronous): a vault that does not parse is moved to
  // ".broken" and read as empty.
  std::map<QString, QString> loadVault();
  void saveVault(const std::map<QString, QString>& vault);

 private:
  QByteArray seal(const QString& key, const QString& value);
  std::optional<QString> open(const QString& key, const QString& sealed);
  QString folder_;
  std::unique_ptr<MasterKeySource> source_;
  QByteArray masterKey_;  // read from its source on first use
};

}  // namespace tarvene

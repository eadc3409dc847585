/*
 * Keeps small named secrets in one JSON file of sealed values, while the key that opens them is
 * held elsewhere. A read loads the whole vault and opens one entry; a write or removal loads it,
 * changes one entry and saves it again, so nothing but the master key is cached between calls.
 * That key is fetched from its source the first time a value is sealed or opened. Vault and key
 * file go through the same private-file writer, and the folder is flushed afterwards.
 */
#include "sync/secret_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/crypto/crypto.h"

namespace tarvene {

namespace {

constexpr char kVaultName[] = "tarvene_vault.json";
constexpr char kKeyFileName[] = "tarvene_vault.key";

// Reads errno, so it has to run straight after the failing call, before a close or unlink can
// change it.
std::runtime_error systemError(const char* what, const QString& path) {
  return std::runtime_error(std::string(what) + ": " + path.toStdString() + ": " + std::strerror(errno));
}

// Writes all bytes to a new file readable by its owner only, flushed to disk.
void writePrivateFile(const QString& path, const QByteArray& bytes, bool exclusive) {
  const QByteArray native = QFile::encodeName(path);
  if (!exclusive) ::unlink(native.constData());  // a leftover ".tmp" keeps no old permissions
  // O_EXCL refuses a path that already exists, so the 0600 mode holds from the first byte. With
  // exclusive set, a file already there is left alone and the call fails with EEXIST.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw systemError("cannot create", path);
  qsizetype done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered: if 60 of 100 are taken, the next round offers the
    // last 40.
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const auto error = systemError("cannot write", path);
      ::close(fd);
      ::unlink(native.constData());
      throw error;
    }
    done += n;
  }
  // Must succeed before saveVault renames the file, or a crash could leave the vault's name on
  // data that never reached the disk.
  if (::fsync(fd) != 0) {
    const auto error = systemError("cannot flush", path);
    ::close(fd);
    ::unlink(native.constData());
    throw error;
  }
  ::close(fd);
}

// Flushes the folder entry, which fsync on the file itself does not cover. Failures are ignored.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class KeyFileSource : public MasterKeySource {
 public:
  explicit KeyFileSource(QString folder) : path_(QDir(folder).filePath(QLatin1String(kKeyFileName))) {}

  // A new key is not returned from memory: it is written, and the next round reads it back. A
  // first start takes two rounds, and so does a damaged file, which readExisting moves aside and
  // reports as none.
  QByteArray masterKey() override {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (auto key = readExisting()) return *key;
      try {
        writePrivateFile(path_, crypto::randomBytes(crypto::kAesKeySize), true);
        syncFolder(QFileInfo(path_).absolutePath());
      } catch (const std::runtime_error&) {
        if (errno != EEXIST) throw;  // another start made it first: read that one
      }
    }
    throw std::runtime_error("no vault key: " + path_.toStdString());
  }

 private:
  std::optional<QByteArray> readExisting() {
    const QByteArray native = QFile::encodeName(path_);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      // Only a missing file counts as no key. Other failures throw, so an unreadable key is not
      // replaced by a new one that opens none of the stored values.
      if (errno == ENOENT) return std::nullopt;
      throw systemError("cannot open", path_);
    }
    struct stat st {};
    // Checked on the open descriptor rather than the path, so the answer is about the very file
    // that is read below.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw std::runtime_error("vault key not owned by this user: " + path_.toStdString());
    }
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    // One byte more than a key, so a longer file is noticed: with a 32-byte key, a 40-byte file
    // stops at 33 and fails the size test.
    char buffer[crypto::kAesKeySize + 1];
    ssize_t total = 0;
    for (;;) {
      const ssize_t n = ::read(fd, buffer + total, sizeof buffer - static_cast<size_t>(total));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      total += n;
      if (total == static_cast<ssize_t>(sizeof buffer)) break;
    }
    ::close(fd);
    if (total != crypto::kAesKeySize) {
      // A damaged key opens nothing: put it aside and start a new one.
      QFile::remove(path_ + QStringLiteral(".broken"));
      QFile::rename(path_, path_ + QStringLiteral(".broken"));
      return std::nullopt;
    }
    QByteArray key(buffer, crypto::kAesKeySize);
    std::memset(buffer, 0, sizeof buffer);
    return key;
  }
  QString path_;
};

}  // namespace

std::unique_ptr<MasterKeySource> keyFileSource(const QString& folder) { return std::make_unique<KeyFileSource>(folder); }

// secret_service_key.cpp: the desktop keyring, when one answers.
std::optional<QByteArray> secretServiceMasterKey(const QString& folder);

namespace {
class PlatformSource : public MasterKeySource {
 public:
  // The parameter has been moved from by the time file_ is built, so it uses folder_, which must
  // stay declared before file_.
  explicit PlatformSource(QString folder) : folder_(std::move(folder)), file_(keyFileSource(folder_)) {}
  QByteArray masterKey() override {
    // A key file made before (when no keyring answered) stays the key.
    if (QFileInfo::exists(QDir(folder_).filePath(QLatin1String(kKeyFileName)))) return file_->masterKey();
    // None also covers a keyring entry that does not decode to a key. The key file made then wins
    // on later calls, through the check above.
    if (auto key = secretServiceMasterKey(folder_)) return *key;
    return file_->masterKey();
  }

 private:
  QString folder_;
  std::unique_ptr<MasterKeySource> file_;
};
}  // namespace

std::unique_ptr<MasterKeySource> platformMasterKeySource(const QString& folder) {
  return std::make_unique<PlatformSource>(folder);
}

// source_ is built from folder_, so folder_ must stay the earlier member.
SecretStore::SecretStore(QString folder, std::unique_ptr<MasterKeySource> source)
    : folder_(std::move(folder)), source_(source ? std::move(source) : platformMasterKeySource(folder_)) {}

SecretStore::~SecretStore() { masterKey_.fill('\0'); }

QString SecretStore::vaultPath() const { return QDir(folder_).filePath(QLatin1String(kVaultName)); }

std::map<QString, QString> SecretStore::loadVault() {
  const QString path = vaultPath();
  std::map<QString, QString> vault;
  QFile file(path);
  if (!file.exists()) return vault;
  // Throws instead of returning empty: writeSecret would otherwise replace the old vault with one
  // holding just its new value.
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the vault: " + path.toStdString());
  const QByteArray bytes = file.readAll();
  file.close();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  bool ok = error.error == QJsonParseError::NoError && doc.isObject();
  if (ok) {
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end() && ok; ++it) {
      // One value that is not a string condemns the whole vault: {"a":"x","b":5} is read as empty,
      // and "a" goes aside with the rest.
      if (!it.value().isString()) ok = false;
      vault[it.key()] = it.value().toString();
    }
  }
  if (!ok) {
    // QFile::rename does not overwrite, so an older ".broken" file has to go first.
    QFile::remove(path + QStringLiteral(".broken"));
    QFile::rename(path, path + QStringLiteral(".broken"));
    vault.clear();
  }
  return vault;
}

void SecretStore::saveVault(const std::map<QString, QString>& vault) {
  QJsonObject object;
  for (const auto& [key, value] : vault) object.insert(key, value);
  const QString path = vaultPath();
  const QString tmp = path + QStringLiteral(".tmp");
  writePrivateFile(tmp, QJsonDocument(object).toJson(QJsonDocument::Compact), false);
  // A rename within one folder swaps the file in a single step: a reader finds the old vault or
  // the new one, not a part.
  if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
    const auto error = systemError("cannot replace the vault", path);
    QFile::remove(tmp);
    throw error;
  }
  syncFolder(folder_);
}

// Gives base64 of nonce, ciphertext and tag, in that order. GCM needs a fresh nonce for each
// sealing under the same key. A failing key source throws from here, which stops writeSecret
// before it saves.
QByteArray SecretStore::seal(const QString& key, const QString& value) {
  if (masterKey_.isEmpty()) masterKey_ = source_->masterKey();
  const QByteArray nonce = crypto::randomBytes(crypto::kGcmNonceSize);
  // The key name is bound in: a value moved to another name does not open.
  const QByteArray aad = "tarvene-vault:" + key.toUtf8();
  return (nonce + crypto::aesGcmSeal(masterKey_, nonce, value.toUtf8(), aad)).toBase64();
}

std::optional<QString> SecretStore::open(const QString& key, const QString& sealed) {
  try {
    if (masterKey_.isEmpty()) masterKey_ = source_->masterKey();
  } catch (const std::exception&) {
    // Unlike in seal, a missing key reads as a missing secret. masterKey_ stays empty, so the next
    // call asks the source again.
    return std::nullopt;
  }
  const auto decoded = QByteArray::fromBase64Encoding(sealed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // An empty value seals to exactly a nonce and a tag; the test also keeps the slices below in
  // range.
  if (!decoded || decoded.decoded.size() < crypto::kGcmNonceSize + crypto::kGcmTagSize) return std::nullopt;
  const QByteArray aad = "tarvene-vault:" + key.toUtf8();
  const auto plain = crypto::aesGcmOpen(masterKey_, QByteArrayView(decoded.decoded).first(crypto::kGcmNonceSize),
                                        QByteArrayView(decoded.decoded).sliced(crypto::kGcmNonceSize), aad);
  if (!plain) return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(*plain);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

QCoro::Task<std::optional<QString>> SecretStore::readSecret(QString key) {
  std::map<QString, QString> vault;
  try {
    vault = loadVault();
  } catch (const std::runtime_error&) {
    co_return std::nullopt;
  }
  const auto it = vault.find(key);
  if (it == vault.end()) co_return std::nullopt;
  co_return open(key, it->second);
}

QCoro::Task<> SecretStore::writeSecret(QString key, QString value) {
  // Nothing is awaited between load and save, so no other coroutine on this thread can slip a
  // change in between.
  auto vault = loadVault();
  vault[key] = QString::fromLatin1(seal(key, value));
  saveVault(vault);
  co_return;
}

QCoro::Task<> SecretStore::removeSecret(QString key) {
  auto vault = loadVault();
  if (vault.erase(key) == 0) co_return;
  // With the last entry gone the file goes too, which loadVault reads as empty. The master key
  // stays in its source.
  if (vault.empty())
    QFile::remove(vaultPath());
  else
    saveVault(vault);
  co_return;
}

}  // namespace tarvene

/*
 * Exercises SecretStore over a temporary folder: values outlive the object that wrote them, the
 * files stay private and encrypted, and a damaged vault or a foreign key reads as an absent value,
 * not an error. Sealed values live in tarvene_vault.json; the master key file, tarvene_vault.key,
 * lies beside it. Tests go through fresh stores, so a read shows what reached the disk and not
 * what an earlier object remembered.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "support/test_support.h"
#include "sync/secret_store.h"

namespace tarvene {
namespace {

class SecretStoreTest : public ::testing::Test {
 protected:
  // A new object over the same folder at each call. Used inline, the temporary lives until the end
  // of the full statement, so test::await finishes before it is destroyed.
  std::unique_ptr<SecretStore> store() { return std::make_unique<SecretStore>(dir.path(), keyFileSource(dir.path())); }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  static unsigned mode(const QString& file) {
    struct stat st {};
    // 0xFFFF cannot equal a real result, which is at most 0777, so a missing file fails the
    // comparison.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return 0xFFFF;
    return st.st_mode & 0777;
  }
  QTemporaryDir dir;
};

TEST_F(SecretStoreTest, ValuesSurviveANewStoreAndStayPrivate) {
  const QString token = QStringLiteral("1//refresh-token-that-must-not-leak");
  test::await(store()->writeSecret(QStringLiteral("device.id"), QStringLiteral("0011223344556677")));
  test::await(store()->writeSecret(QStringLiteral("google.refresh"), token));
  test::await(store()->writeSecret(QStringLiteral("empty"), QString()));

  // A later start reads the same device id: it no longer changes at every start.
  auto again = store();
  EXPECT_EQ(test::await(again->readSecret(QStringLiteral("device.id"))), QStringLiteral("0011223344556677"));
  EXPECT_EQ(test::await(again->readSecret(QStringLiteral("google.refresh"))), token);
  // An empty value is stored and comes back as present; nullopt is kept for names that were not
  // written.
  EXPECT_EQ(test::await(again->readSecret(QStringLiteral("empty"))), QString());
  EXPECT_EQ(test::await(again->readSecret(QStringLiteral("absent"))), std::nullopt);

  // Only the owner can read the vault and its key; neither holds a value in the clear.
  EXPECT_EQ(mode(path("tarvene_vault.json")), 0600u);
  EXPECT_EQ(mode(path("tarvene_vault.key")), 0600u);
  const QByteArray vault = test::readFile(path("tarvene_vault.json"));
  for (const QByteArray& needle : {token.toUtf8(), QByteArray("0011223344556677"), QByteArray("refresh-token")})
    EXPECT_FALSE(vault.contains(needle)) << needle.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path("tarvene_vault.json.tmp")));
}

TEST_F(SecretStoreTest, StringsOfTheVaultShowNoSecret) {
  const QString key = QStringLiteral("ABCDEFGHJKLMNPQRSTUV");
  test::await(store()->writeSecret(QStringLiteral("sync.key"), key));
  QProcess strings;
  strings.start(QStringLiteral("strings"), {QStringLiteral("-n"), QStringLiteral("6"), path("tarvene_vault.json")});
  // Skips when the tool is missing, fails or runs longer than 10 s.
  if (!strings.waitForFinished(10000) || strings.exitCode() != 0) GTEST_SKIP() << "no strings(1) here";
  const QByteArray out = strings.readAllStandardOutput();
  EXPECT_FALSE(out.contains(key.toLatin1()));
  EXPECT_FALSE(out.contains("ABCD"));
}

TEST_F(SecretStoreTest, AnotherMasterKeyOpensNothing) {
  test::await(store()->writeSecret(QStringLiteral("device.id"), QStringLiteral("aaaa")));
  // The vault copied to another account (another key file) reads as empty, and is not damaged.
  QTemporaryDir other;
  // Only the vault is copied, so the foreign store works with a master key of its own.
  QFile::copy(path("tarvene_vault.json"), QDir(other.path()).filePath(QStringLiteral("tarvene_vault.json")));
  SecretStore foreign(other.path(), keyFileSource(other.path()));
  EXPECT_EQ(test::await(foreign.readSecret(QStringLiteral("device.id"))), std::nullopt);
  // A value moved to another name does not open either.
  auto vault = store()->loadVault();
  // The sealed entry is copied as it is under a second name. It fails to open there, so the name
  // takes part in the sealing, while the entry under its own name still opens.
  vault[QStringLiteral("sync.key")] = vault[QStringLiteral("device.id")];
  store()->saveVault(vault);
  EXPECT_EQ(test::await(store()->readSecret(QStringLiteral("sync.key"))), std::nullopt);
  EXPECT_EQ(test::await(store()->readSecret(QStringLiteral("device.id"))), QStringLiteral("aaaa"));
}

TEST_F(SecretStoreTest, BrokenVaultIsMovedAsideAndRemovingTheLastKeyDeletesIt) {
  for (const QByteArray& broken : {QByteArray("[1, 2]"), QByteArray("not json"), QByteArray("{\"a\": 5}")}) {
    SCOPED_TRACE(broken.toStdString());
    test::writeFile(path("tarvene_vault.json"), broken);
    EXPECT_EQ(test::await(store()->readSecret(QStringLiteral("a"))), std::nullopt);
    // Each pass must replace the file set aside by the one before: in the second, .broken holds
    // "not json" and no longer "[1, 2]".
    EXPECT_EQ(test::readFile(path("tarvene_vault.json.broken")), broken);
    EXPECT_FALSE(QFileInfo::exists(path("tarvene_vault.json")));
  }
  test::await(store()->writeSecret(QStringLiteral("only"), QStringLiteral("v")));
  EXPECT_EQ(store()->loadVault().size(), 1u);
  // Removing an unknown name must leave the file, since one value is still in it.
  test::await(store()->removeSecret(QStringLiteral("absent")));
  EXPECT_TRUE(QFileInfo::exists(path("tarvene_vault.json")));
  test::await(store()->removeSecret(QStringLiteral("only")));
  EXPECT_FALSE(QFileInfo::exists(path("tarvene_vault.json")));
}

TEST_F(SecretStoreTest, ReadingAMissingVaultCreatesNothing) {
  EXPECT_EQ(test::await(store()->readSecret(QStringLiteral("device.id"))), std::nullopt);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A session bus that does not answer: the keyring's library, loaded at this
// first question, fails to connect, and the key file holds the key, the same
// for the next source over the folder.
TEST_F(SecretStoreTest, WithoutAnAnsweringKeyringTheKeyFileHoldsTheKey) {
  const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray mode = qgetenv("TARVENE_SECRET_STORE");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(path("no-bus")));
  qunsetenv("TARVENE_SECRET_STORE");
  const QByteArray first = platformMasterKeySource(dir.path())->masterKey();
  const QByteArray second = platformMasterKeySource(dir.path())->masterKey();
  // Restored before the checks, since the environment belongs to the whole process. A null array
  // means the variable was not set, so it is removed rather than set to empty text.
  bus.isNull() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS") : qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
  if (!mode.isNull()) qputenv("TARVENE_SECRET_STORE", mode);
  EXPECT_EQ(first.size(), 32);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(QFileInfo::exists(path("tarvene_vault.key")));
}

TEST_F(SecretStoreTest, AKeyFileReadableByOthersIsTightened) {
  test::await(store()->writeSecret(QStringLiteral("a"), QStringLiteral("b")));
  ::chmod(QFile::encodeName(path("tarvene_vault.key")).constData(), 0644);
  // This read is what tightens the mode, and the value still opens, so the key file is kept and
  // not replaced by a new key.
  EXPECT_EQ(test::await(store()->readSecret(QStringLiteral("a"))), QStringLiteral("b"));
  EXPECT_EQ(mode(path("tarvene_vault.key")), 0600u);
}

}  // namespace
}  // namespace tarvene

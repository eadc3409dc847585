// The tool run by hand into a folder of its own: with a key it signs exactly
// the bytes of manifest.json; without one it leaves no stale signature behind.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "core/crypto/crypto.h"
#include "support/test_support.h"

namespace {

struct KeyPair {
  QByteArray seed, publicKey;
};

// A throwaway key from OpenSSL itself, so the check does not lean on the tool's code.
KeyPair freshKey() {
  KeyPair k;
  EVP_PKEY* key = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                  EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1) return k;
  k.seed.resize(32);
  k.publicKey.resize(32);
  size_t n = 32, m = 32;
  EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(k.seed.data()), &n);
  EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(k.publicKey.data()), &m);
  EVP_PKEY_free(key);
  return k;
}

int runTool(const QStringList& args, const QByteArray& keyEnv, QByteArray* out = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("TARVENE_LIBRARY_SIGNING_KEY"));
  if (!keyEnv.isEmpty()) env.insert(QStringLiteral("TARVENE_LIBRARY_SIGNING_KEY"), QString::fromLatin1(keyEnv));
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:quarantine_size_mb=0"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TARVENE_LIBRARY_TOOL), args);
  if (!p.waitForFinished(120000)) return -1;
  if (out) *out = p.readAllStandardOutput();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(LibrarySignature, SignsTheManifestBytesWithTheGivenKey) {
  const KeyPair key = freshKey();
  ASSERT_EQ(key.seed.size(), 32);
  const QByteArray seedText = tarvene::crypto::base64UrlEncode(key.seed);
  QTemporaryDir dir;
  const QStringList args = {"--out", dir.path(), "--only", "core", "--sword", TARVENE_SWORD_PATH};
  ASSERT_EQ(runTool(args, seedText), 0);

  const QByteArray manifest = tarvene::test::readFile(dir.path() + "/manifest.json");
  const QByteArray sigText = tarvene::test::readFile(dir.path() + "/manifest.json.sig");
  ASSERT_FALSE(manifest.isEmpty());
  const auto signature = tarvene::crypto::base64UrlDecode(QByteArrayView(sigText.trimmed()));
  ASSERT_TRUE(signature.has_value());
  EXPECT_EQ(signature->size(), 64);
  EXPECT_TRUE(tarvene::crypto::ed25519Verify(key.publicKey, manifest, *signature));
  QByteArray tampered = manifest;
  tampered.replace("core", "cord");
  EXPECT_FALSE(tarvene::crypto::ed25519Verify(key.publicKey, tampered, *signature));

  // The public key to build into the program, as the tool reports it.
  QByteArray printed;
  ASSERT_EQ(runTool({"--print-public-key", "--signing-key", QString::fromLatin1(seedText)}, {}, &printed), 0);
  EXPECT_EQ(printed.trimmed(), tarvene::crypto::base64UrlEncode(key.publicKey));

  // A later run without a key must not leave the old signature beside a new manifest.
  ASSERT_EQ(runTool(args, {}), 0);
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/manifest.json.sig"));
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/core/core.sqlite.gz"));
}

TEST(LibrarySignature, RefusesAKeyThatIsNoSeed) {
  QTemporaryDir dir;
  const QStringList args = {"--out", dir.path(), "--only", "core", "--sword", TARVENE_SWORD_PATH};
  for (const QByteArray& bad : {QByteArray("not-base64!"), tarvene::crypto::base64UrlEncode(QByteArray(31, 'x'))}) {
    EXPECT_EQ(runTool(args, bad), 2) << bad.constData();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/manifest.json"));
  }
}

}  // namespace

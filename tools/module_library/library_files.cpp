/*
 * Provides the file and key steps behind a library build: streaming compression, streaming
 * hashing, and Ed25519 work on a 32-byte seed. Files pass through in pieces of at most 1 MiB, so
 * memory use does not grow with the size of a module. Signing, base64url and hashing go through
 * the crypto layer, while deriving a public key uses OpenSSL directly. File and OpenSSL failures
 * are thrown as std::runtime_error, but a seed text that cannot be used gives an empty result for
 * the caller to test.
 */
#include "module_library/library_files.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <QFile>
#include <memory>
#include <stdexcept>

#include "core/crypto/crypto.h"

namespace tarvene::library {
namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// The crypto layer has no seed-to-public-key step, which only --print-public-key needs.
std::unique_ptr<EVP_PKEY, PkeyFree> privateKey(const QByteArray& seed) {
  // OpenSSL is told to read 32 bytes whatever the array holds, so the length must be checked
  // first.
  if (seed.size() != 32) fail(QStringLiteral("the signing key is not a 32-byte Ed25519 seed"));
  std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_private_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(seed.constData()), 32));
  if (!key) fail(QStringLiteral("OpenSSL refused the signing key"));
  return key;
}

}  // namespace

// The outer loop feeds the source piece by piece and the inner loop drains zlib's output. The
// pieces share one stream, so dst holds a single gzip member.
int64_t gzipFile(const QString& src, const QString& dst) {
  QFile in(src);
  if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + src);
  QFile out(dst);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("cannot write ") + dst);
  z_stream z{};
  // 15 + 16: a gzip header and trailer around the deflate stream; its time stamp
  // stays 0, so the same module always gives the same bytes.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) fail(QStringLiteral("zlib"));
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  QByteArray chunk;
  int flush = Z_NO_FLUSH;
  do {
    chunk = in.read(1 << 20);
    // An empty read is an error just when the file reports one. An empty source passes through and
    // still yields a complete gzip member with no content.
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      deflateEnd(&z);
      fail(QStringLiteral("cannot read ") + src);
    }
    // zlib must be told to finish with the last piece, or the trailer is missing. A 2.5 MiB source
    // takes three reads, and the third goes in with Z_FINISH.
    flush = in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_in = static_cast<uInt>(chunk.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      const qint64 have = buffer.size() - z.avail_out;
      if (out.write(buffer.constData(), have) != have) {
        deflateEnd(&z);
        fail(QStringLiteral("cannot write ") + dst);
      }
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  // QFile buffers its writes, so a full disk may show up only at this flush; it must succeed
  // before the size is returned.
  if (!out.flush()) fail(QStringLiteral("cannot write ") + dst);
  return out.size();
}

QString sha256FileHex(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + path);
  crypto::Sha256 hash;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    // Nothing read before the end of the file means a failed read; without this test the loop
    // could go on forever.
    if (chunk.isEmpty()) fail(QStringLiteral("cannot read ") + path);
    hash.update(chunk);
  }
  return QString::fromLatin1(hash.finish().toHex());
}

// Blanks around the text are dropped, so a key read with a trailing newline still decodes. Bad
// base64url and a wrong length give the same empty result.
QByteArray decodeSigningSeed(const QString& text) {
  const std::optional<QByteArray> seed = crypto::base64UrlDecode(QStringView(text).trimmed());
  return seed && seed->size() == crypto::kEd25519KeySize ? *seed : QByteArray();
}

QByteArray ed25519PublicKey(const QByteArray& seed) {
  auto key = privateKey(seed);
  QByteArray pub(32, '\0');
  size_t len = 32;
  // len carries the buffer size in and the number of bytes written out, hence the second test.
  if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(pub.data()), &len) != 1 || len != 32) {
    fail(QStringLiteral("cannot derive the public key"));
  }
  return pub;
}

QByteArray ed25519Signature(const QByteArray& seed, const QByteArray& message) {
  return crypto::ed25519Sign(seed, message);
}

QByteArray base64Url(const QByteArray& bytes) { return crypto::base64UrlEncode(bytes); }

}  // namespace tarvene::library

#pragma once
// File work of the library: gzip, SHA-256 and the catalogue signature.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace tarvene::library {

// Compresses src into dst as one gzip member; returns the size of dst.
int64_t gzipFile(const QString& src, const QString& dst);
// SHA-256 of a file as 64 lowercase hexadecimal digits.
QString sha256FileHex(const QString& path);

// An Ed25519 private seed (32 bytes) from its base64url text (padding optional);
// empty when the text is not one.
QByteArray decodeSigningSeed(const QString& text);
QByteArray ed25519PublicKey(const QByteArray& seed);
QByteArray ed25519Signature(const QByteArray& seed, const QByteArray& message);
QByteArray base64Url(const QByteArray& bytes);  // without padding

}  // namespace tarvene::library

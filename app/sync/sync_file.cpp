/*
 * Turns a document into the bytes of a sync file and back, and names those files. With a key the
 * document is gzipped and sealed under a name ending in ".enc"; without one it is stored as plain
 * ".json". Reading chooses its steps by the name's suffix, so files of either form can be read
 * whatever the own setting is, and it reports a wrong or absent key apart from damage. A header
 * spliced in at the front lets the device name be found without parsing the document.
 */
#include "sync/sync_file.h"

#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <zlib.h>

#include "core/crypto/crypto.h"
#include "sync/sync_transport.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {

// Stateless makes a sequence cut off at the end an error too, instead of holding it back for a
// next call.
QString strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(bytes);
  if (decoder.hasError()) throw FormatError("UTF-8이 아닌 동기화 파일");
  return text;
}

}  // namespace

// Gives the device id between prefix and suffix, or none for a foreign name. After the prefix,
// "a1.json.gz" gives "a1", while "a.b.json" is refused because an id may not contain a dot.
std::optional<QString> parseSyncFileName(const QString& name) {
  const QLatin1String prefix(kSyncFilePrefix);
  if (!name.startsWith(prefix)) return std::nullopt;
  for (const QLatin1String suffix : {QLatin1String(".json.gz"), QLatin1String(".json"), QLatin1String(".enc")}) {
    if (!name.endsWith(suffix)) continue;
    const QString id = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    // The length test refuses names in which prefix and suffix would share characters.
    if (name.size() < prefix.size() + suffix.size() || id.isEmpty() || id.contains(u'.')) return std::nullopt;
    return id;
  }
  return std::nullopt;
}

// The suffix must agree with what encodeSyncPayload writes, since decodeSyncPayload goes by the
// name. A device id with a dot would not come back from parseSyncFileName.
QString ownSyncFileName(const SyncIdentity& identity) {
  return QLatin1String(kSyncFilePrefix) + identity.deviceId +
         (identity.key ? QStringLiteral(".enc") : QStringLiteral(".json"));
}

QString syncDeviceNameFor(const QString& hostName) {
  const QString platform = QStringLiteral("Linux");
  if (hostName.isEmpty() || hostName == QLatin1String("localhost")) return platform;
  return platform + QStringLiteral(" · ") + hostName;
}

QString syncDeviceName() { return syncDeviceNameFor(QHostInfo::localHostName()); }

// Works on the text, so the rest of the document keeps its exact bytes: {"a":1} becomes
// {"tarvene_device": {"id":…,"name":…},"a":1}. A document that does not start with a brace is
// returned unchanged.
QByteArray addDeviceHeader(const SyncIdentity& identity, const QByteArray& document) {
  if (!document.startsWith('{')) return document;
  QJsonObject header{{QStringLiteral("id"), identity.deviceId}, {QStringLiteral("name"), identity.deviceName}};
  const QByteArray compact = QJsonDocument(header).toJson(QJsonDocument::Compact);
  QByteArray out;
  out.reserve(document.size() + compact.size() + 32);
  out += "{\"tarvene_device\": ";
  out += compact;
  // An empty object gets no comma: the header is then the only member.
  const QByteArray rest = document.mid(1);
  if (rest.trimmed().startsWith('}'))
    out += rest;
  else
    out += ',' + rest;
  return out;
}

std::optional<QString> readDeviceName(const QByteArray& document) {
  // [^}]* keeps the search inside the header object, so a "name" further on in the document is not
  // taken for the device's.
  static const QRegularExpression pattern(
      QStringLiteral(R"re("tarvene_device":\s*\{[^}]*"name":\s*("(?:[^"\\]|\\.)*"))re"));
  // A UTF-16 unit needs at most three UTF-8 bytes, so 2400 bytes cover 600 units, and a character
  // split by the byte cut lies beyond them.
  const QString head = QString::fromUtf8(document.left(2400)).left(600);
  const auto match = pattern.match(head);
  if (!match.hasMatch()) return std::nullopt;
  // The capture still has its quotes and escapes. The JSON parser undoes them, and it takes only
  // an array or object at the top, hence the brackets.
  const QByteArray wrapped = "[" + match.captured(1).toUtf8() + "]";
  QJsonParseError error{};
  const QJsonDocument parsed = QJsonDocument::fromJson(wrapped, &error);
  if (error.error != QJsonParseError::NoError || !parsed.isArray()) return std::nullopt;
  const QJsonValue value = parsed.array().at(0);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// Two exports that differ only in their time hash alike. The file name is hashed as well, so
// switching between plain and sealed changes the result even for the same document.
QString syncContentHash(const SyncIdentity& identity, const QByteArray& document) {
  // Matches exactly one space after the colon; if the export's spacing changed, the time would
  // count and each export would look new.
  static const QRegularExpression exportedAt(QStringLiteral(R"re("exported_at": "[^"]*")re"));
  QString text = QString::fromUtf8(document);
  text.remove(exportedAt);
  crypto::Sha256 hash;
  hash.update(ownSyncFileName(identity).toUtf8());
  hash.update("\n");
  // The key's check bytes: a new key makes the own file be sealed again.
  if (identity.key) hash.update(identity.key->checkBytes.toHex());
  hash.update("\n");
  hash.update(text.toUtf8());
  return QString::fromLatin1(hash.finish().toHex());
}

QByteArray gzipSyncPayload(const QByteArray& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits selects the gzip wrapper instead of zlib's own.
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  QByteArray out;
  // deflateBound covers the worst case, so one deflate call with Z_FINISH can end the stream;
  // there is no loop to supply more room.
  out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))) + 64);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&stream, Z_FINISH);
  const auto written = static_cast<qsizetype>(stream.total_out);
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(written);
  return out;
}

// Unpacks in 64 KiB steps and tests the cap before each append, so the result never grows past it
// however well the input was packed.
QByteArray gunzipSyncPayload(const QByteArray& gzip, qint64 cap) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) throw FormatError("inflateInit2 failed");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
  stream.avail_in = static_cast<uInt>(gzip.size());
  QByteArray out;
  char chunk[64 * 1024];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    rc = inflate(&stream, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&stream);
      throw FormatError(rc == Z_BUF_ERROR ? "gzip stream ends early" : "bad gzip stream");
    }
    const qsizetype produced = static_cast<qsizetype>(sizeof chunk - stream.avail_out);
    if (out.size() + produced > cap) {
      inflateEnd(&stream);
      throw FormatError("풀린 동기화 파일이 너무 큽니다");
    }
    out.append(chunk, produced);
    // No output and no input left, yet no end mark: the stream was cut short, and going on would
    // not advance.
    if (rc == Z_OK && produced == 0 && stream.avail_in == 0) {
      inflateEnd(&stream);
      throw FormatError("gzip stream ends early");
    }
  }
  inflateEnd(&stream);
  return out;
}

// Layout: magic at 0, check bytes at 4, nonce at 8, ciphertext with tag from 20. openSyncContainer
// slices at these fixed offsets, so both must change together.
QByteArray sealSyncContainer(const SyncKey& key, const QByteArray& gzip) {
  const QByteArray nonce = crypto::randomBytes(crypto::kGcmNonceSize);
  QByteArray out(kSyncContainerMagic, 4);
  out += key.checkBytes;
  out += nonce;
  out += crypto::aesGcmSeal(key.aesKey, nonce, gzip);
  return out;
}

QByteArray openSyncContainer(const SyncKey& key, const QByteArray& container) {
  if (container.size() < kSyncContainerMinSize) throw FormatError("동기화 파일이 잘렸습니다");
  if (container.left(4) != QByteArray(kSyncContainerMagic, 4)) throw FormatError("타르벤 동기화 파일이 아닙니다");
  // The check bytes lie outside the encryption, so another key is told apart from a damaged file
  // before decryption is tried.
  if (container.mid(4, 4) != key.checkBytes) throw SyncKeyMismatch();
  const auto plain = crypto::aesGcmOpen(key.aesKey, QByteArrayView(container).sliced(8, 12),
                                        QByteArrayView(container).sliced(20));
  if (!plain) throw FormatError("동기화 파일이 깨졌습니다");
  return *plain;
}

QByteArray encodeSyncPayload(const SyncIdentity& identity, const QByteArray& document) {
  if (!identity.key) return document;
  // Compression comes first because sealed bytes no longer compress.
  return sealSyncContainer(*identity.key, gzipSyncPayload(document));
}

QByteArray decodeSyncPayload(const SyncIdentity& identity, const QString& name, const QByteArray& bytes) {
  // The same limit applies twice: here to the stored bytes, and in gunzipSyncPayload to the
  // unpacked ones.
  if (bytes.size() > kMaxSyncFileBytes) throw FormatError("동기화 파일이 너무 큽니다");
  try {
    QByteArray plain;
    if (name.endsWith(QLatin1String(".enc"))) {
      if (!identity.key) throw SyncKeyMismatch();
      plain = gunzipSyncPayload(openSyncContainer(*identity.key, bytes), kMaxSyncFileBytes);
    } else if (name.endsWith(QLatin1String(".gz"))) {
      plain = gunzipSyncPayload(bytes, kMaxSyncFileBytes);
    } else {
      plain = bytes;
    }
    // Called only for its exception; the caller gets the bytes, not the decoded text.
    strictUtf8(plain);
    return plain;
  } catch (const SyncKeyMismatch&) {
    throw;
  } catch (const FormatError&) {
    throw;
  } catch (const std::exception& error) {
    throw FormatError(error.what());
  }
}

}  // namespace tarvene

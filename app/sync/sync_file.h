#pragma once
// One installation's sync file: its name, the device header in front of the
// export document, the content hash that decides whether to write it again,
// and its bytes (plain JSON in a folder, a sealed gzip container on Drive).
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

#include "sync/sync_key.h"

namespace tarvene {

inline constexpr char kSyncFilePrefix[] = "tarvene-sync-";
inline constexpr char kSyncContainerMagic[] = "TVS1";
inline constexpr qsizetype kSyncContainerMinSize = 36;

// The file was sealed with another key; no decryption was tried.
class SyncKeyMismatch : public std::runtime_error {
 public:
  SyncKeyMismatch() : std::runtime_error("SyncKeyMismatch") {}
};

// Who writes: the own device id and name, and the key in Google mode.
struct SyncIdentity {
  QString deviceId;
  QString deviceName;
  std::optional<SyncKey> key;
};

// The device id of a sync file name (".json.gz", ".json" or ".enc"), or none.
std::optional<QString> parseSyncFileName(const QString& name);
// ".enc" with a key, ".json" without.
QString ownSyncFileName(const SyncIdentity& identity);
// "Linux · <host>", or "Linux" when the host name is empty or "localhost".
QString syncDeviceName();
QString syncDeviceNameFor(const QString& hostName);

// The header "tarvene_device" as the document's first member.
QByteArray addDeviceHeader(const SyncIdentity& identity, const QByteArray& document);
// The header's name within the first 600 characters, or none.
std::optional<QString> readDeviceName(const QByteArray& document);
// Lower-case hex SHA-256 over the file name, the key's check bytes and the
// document without its "exported_at" members: a new key changes it, the export
// time does not.
QString syncContentHash(const SyncIdentity& identity, const QByteArray& document);

// The file's bytes: the document itself, or with a key gzip + container.
QByteArray encodeSyncPayload(const SyncIdentity& identity, const QByteArray& document);
// The document of a file; FormatError for every failure of the bytes,
// SyncKeyMismatch for a file of another key.
QByteArray decodeSyncPayload(const SyncIdentity& identity, const QString& name, const QByteArray& bytes);

QByteArray sealSyncContainer(const SyncKey& key, const QByteArray& gzip);
QByteArray openSyncContainer(const SyncKey& key, const QByteArray& container);
QByteArray gzipSyncPayload(const QByteArray& bytes);
// Refuses to grow past `cap` bytes (FormatError "풀린 동기화 파일이 너무 큽니다").
QByteArray gunzipSyncPayload(const QByteArray& gzip, qint64 cap);

}  // namespace tarvene

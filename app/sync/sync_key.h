#pragma once
// The sync key: 20 symbols the user types on every further device, and the
// AES key and check bytes derived from it that seal the Google sync files.
#include <QByteArray>
#include <QString>
#include <optional>

namespace tarvene {

// Capital letters without I and O, digits 2 to 9.
inline constexpr char kSyncKeyAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kSyncKeyLength = 20;

struct SyncKey {
  QString keyText;      // 20 normalized symbols
  QByteArray aesKey;    // 32 bytes
  QByteArray checkBytes;  // 4 bytes written into every container
};

// 20 symbols drawn uniformly from the secure random source.
QString newSyncKeyText();
// Upper case, separators (whitespace, "-", "–", "_", ".") removed; none unless
// exactly 20 symbols of the alphabet remain.
std::optional<QString> normalizeSyncKey(const QString& text);
// Groups of four joined by "-".
QString groupSyncKey(const QString& keyText);
// Throws FormatError "동기화 키 모양이 아닙니다" for text that does not normalize;
// the message never carries the typed text.
SyncKey deriveSyncKey(const QString& text);

}  // namespace tarvene

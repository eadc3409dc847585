/*
 * Makes, normalizes and groups the sync key text, and derives the AES key and check bytes from it.
 * deriveSyncKey passes its input through normalizeSyncKey first, so every accepted spelling of one
 * key gives the same bytes on each device. Changing a label or a derivation step changes those
 * bytes, and files sealed before then no longer match.
 */
#include "sync/sync_key.h"

#include <QStringList>

#include "core/crypto/crypto.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {
// Fixed labels of the file format: every installation that shares sync files uses these.
constexpr char kSyncKeySalt[] = "tarvene-sync-v1";  // 15 characters
constexpr char kSyncKeyInfo[] = "aes1";
constexpr char kSyncKeyCheckLabel[] = "check";
static_assert(sizeof(kSyncKeySalt) - 1 == 15 && sizeof(kSyncKeyInfo) - 1 == 4 && sizeof(kSyncKeyCheckLabel) - 1 == 5);
}  // namespace

QString newSyncKeyText() {
  QString text;
  while (text.size() < kSyncKeyLength) {
    // 256 is a multiple of 32, so the low five bits of a byte are uniform.
    const QByteArray bytes = crypto::randomBytes(kSyncKeyLength);
    for (const char b : bytes) {
      if (text.size() == kSyncKeyLength) break;
      // A byte of 233 keeps its low five bits, 9, and picks the tenth symbol, "K".
      text += QLatin1Char(kSyncKeyAlphabet[static_cast<unsigned char>(b) & 31u]);
    }
  }
  return text;
}

std::optional<QString> normalizeSyncKey(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar ch : text.toUpper()) {
    if (ch.isSpace() || ch == u'-' || ch == u'\u2013' || ch == u'_' || ch == u'.') continue;
    out += ch;
  }
  if (out.size() != kSyncKeyLength) return std::nullopt;
  const QLatin1String alphabet(kSyncKeyAlphabet);
  // I, O, 0 and 1 are refused here, not mapped to a similar symbol.
  for (const QChar ch : out)
    if (!alphabet.contains(ch)) return std::nullopt;
  return out;
}

QString groupSyncKey(const QString& keyText) {
  QStringList groups;
  for (qsizetype i = 0; i < keyText.size(); i += 4) groups << keyText.mid(i, 4);
  return groups.join(u'-');
}

SyncKey deriveSyncKey(const QString& text) {
  const auto normalized = normalizeSyncKey(text);
  if (!normalized) throw FormatError("동기화 키 모양이 아닙니다");
  SyncKey key;
  key.keyText = *normalized;
  key.aesKey = crypto::hkdfSha256(normalized->toLatin1(), QByteArrayView(kSyncKeySalt),
                                  QByteArrayView(kSyncKeyInfo), crypto::kAesKeySize);
  // The container can carry these four bytes openly because they come from a hash of the AES key,
  // not from the key itself.
  key.checkBytes = crypto::sha256(key.aesKey + QByteArray(kSyncKeyCheckLabel)).left(4);
  return key;
}

}  // namespace tarvene

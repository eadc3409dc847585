#pragma once
// The program's cryptographic primitives over OpenSSL 3 (EVP interfaces only).
// Functions that check outside input (aesGcmOpen, ed25519Verify, base64UrlDecode)
// answer "no" for bad input and never throw; the rest throw std::invalid_argument
// for a caller's mistake and std::runtime_error when OpenSSL itself fails.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

struct evp_md_ctx_st;

namespace tarvene::crypto {

inline constexpr qsizetype kSha256Size = 32;
inline constexpr qsizetype kAesKeySize = 32;
inline constexpr qsizetype kGcmNonceSize = 12;
inline constexpr qsizetype kGcmTagSize = 16;
inline constexpr qsizetype kEd25519KeySize = 32;
inline constexpr qsizetype kEd25519SignatureSize = 64;

// SHA-256 digest (32 bytes).
QByteArray sha256(QByteArrayView data);
// SHA-256 digest as 64 lowercase hexadecimal digits.
QString sha256Hex(QByteArrayView data);

// Streaming SHA-256 for data that arrives in pieces (downloads, large files).
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  Sha256& update(QByteArrayView data);
  // Returns the digest and starts over, so one object can hash several messages.
  QByteArray finish();

 private:
  struct CtxFree {
    void operator()(evp_md_ctx_st* ctx) const;
  };
  std::unique_ptr<evp_md_ctx_st, CtxFree> ctx_;
};

// HMAC-SHA256 (32 bytes).
QByteArray hmacSha256(QByteArrayView key, QByteArrayView data);

// HKDF-SHA256 extract-and-expand; length is at most 255 * 32 bytes.
QByteArray hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info, qsizetype length);

// AES-256-GCM with a 32-byte key and a 12-byte nonce; returns the ciphertext
// followed by the 16-byte tag. A nonce must never repeat under one key.
QByteArray aesGcmSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad = {});
// The plaintext, or nullopt when the tag does not match, a size is wrong, or
// anything else fails.
std::optional<QByteArray> aesGcmOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView ciphertextWithTag,
                                     QByteArrayView aad = {});

struct Ed25519KeyPair {
  QByteArray publicKey;    // 32 bytes
  QByteArray privateSeed;  // 32 bytes; the caller wipes it when done
};

// True only for a valid signature; false for wrong sizes or an unusable key.
bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);
// The 64-byte signature of message under a 32-byte private seed.
QByteArray ed25519Sign(QByteArrayView privateSeed, QByteArrayView message);
Ed25519KeyPair ed25519GenerateKeyPair();

// n bytes from the operating system's secure generator; throws std::runtime_error
// when it cannot deliver.
QByteArray randomBytes(qsizetype n);
// nBytes random bytes as lowercase hexadecimal (2 * nBytes digits).
QString randomHex(qsizetype nBytes);

// base64url (RFC 4648 §5), without "=" padding unless asked for.
QByteArray base64UrlEncode(QByteArrayView bytes, bool padding = false);
// Accepts the text with or without its padding; rejects any other character,
// misplaced padding, impossible lengths and non-zero leftover bits.
std::optional<QByteArray> base64UrlDecode(QByteArrayView text);
std::optional<QByteArray> base64UrlDecode(QStringView text);

// Equality whose time depends only on the lengths, for tags, MACs and tokens.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

// Initialises OpenSSL and sets up AES-256-GCM, the vault's cipher, ahead of
// their first use: the start does it on a worker, so that opening the vault's
// device id does not initialise the library on the way to the first screen.
// Never throws: a failure is met again at the first real use.
void prepareCrypto();

}  // namespace tarvene::crypto

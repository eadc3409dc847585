/*
 * Wraps OpenSSL's hashing, key derivation, authenticated encryption, signatures and random bytes,
 * and adds a base64url codec written out here. OpenSSL objects are held by owning pointers, so
 * they are freed on a return and on a throw alike. Calls that produce data throw:
 * std::invalid_argument for arguments out of range, and std::runtime_error through fail() when the
 * library refuses. Calls that judge data, such as aesGcmOpen(), ed25519Verify() and the decoders,
 * answer with nothing or false instead. Only Sha256 carries state from one call to the next.
 */
#include "core/crypto/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <stdexcept>
#ifdef __linux__
#include <sys/random.h>
#endif

namespace tarvene::crypto {
namespace {

// The free function is part of the type, so the deleter stores nothing; unique_ptr does not call
// it for a null pointer.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Mac = std::unique_ptr<EVP_MAC, Deleter<EVP_MAC, EVP_MAC_free>>;
using MacCtx = std::unique_ptr<EVP_MAC_CTX, Deleter<EVP_MAC_CTX, EVP_MAC_CTX_free>>;
using Kdf = std::unique_ptr<EVP_KDF, Deleter<EVP_KDF, EVP_KDF_free>>;
using KdfCtx = std::unique_ptr<EVP_KDF_CTX, Deleter<EVP_KDF_CTX, EVP_KDF_CTX_free>>;
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

// OpenSSL wants a real pointer even for empty input; a null view has none.
const unsigned char* bytes(QByteArrayView v) {
  // Static, so the address stays valid after the return. A null view has size 0, so callers pass
  // that length and the byte only serves as an address.
  static const unsigned char empty = 0;
  return v.data() ? reinterpret_cast<const unsigned char*>(v.data()) : &empty;
}
// The non-const data() detaches a shared array first, so writing through this pointer does not
// change other copies.
unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// The error queue is thread-local and would otherwise surface in unrelated
// callers; drop it, and never put OpenSSL's text (which may quote input) in
// our messages.
[[noreturn]] void fail(const char* what) {
  ERR_clear_error();
  throw std::runtime_error(what);
}

void wipe(QByteArray& b) {
  // Overwritten before it is released, because freeing alone leaves the bytes in memory. Unlike a
  // plain memset, OPENSSL_cleanse is not optimised away.
  if (!b.isEmpty()) OPENSSL_cleanse(b.data(), size_t(b.size()));
  b.clear();
}

// The cipher calls take their lengths as int, and a larger size would be cut short by the casts.
bool fitsInt(QByteArrayView v) { return v.size() <= INT_MAX; }

QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }

}  // namespace

// ---- SHA-256

QByteArray sha256(QByteArrayView data) {
  QByteArray out(kSha256Size, Qt::Uninitialized);
  if (EVP_Digest(bytes(data), size_t(data.size()), bytes(out), nullptr, EVP_sha256(), nullptr) != 1)
    fail("SHA-256 failed");
  return out;
}

QString sha256Hex(QByteArrayView data) { return hex(sha256(data)); }

void Sha256::CtxFree::operator()(evp_md_ctx_st* ctx) const { EVP_MD_CTX_free(ctx); }

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  // A throw from here still frees the context, since ctx_ is already constructed.
  if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) fail("SHA-256 init failed");
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

Sha256& Sha256::update(QByteArrayView data) {
  // Moving from an object leaves it without a context; it can be used again only after another one
  // is assigned to it.
  if (!ctx_) throw std::logic_error("Sha256 used after move");
  if (EVP_DigestUpdate(ctx_.get(), bytes(data), size_t(data.size())) != 1) fail("SHA-256 update failed");
  return *this;
}

QByteArray Sha256::finish() {
  if (!ctx_) throw std::logic_error("Sha256 used after move");
  QByteArray out(kSha256Size, Qt::Uninitialized);
  // Starts the next message at once, so one object can hash several in turn: update("a"),
  // finish(), update("b"), finish() gives the hashes of "a" and of "b", not of "ab".
  if (EVP_DigestFinal_ex(ctx_.get(), bytes(out), nullptr) != 1 ||
      EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
    fail("SHA-256 final failed");
  return out;
}

// ---- HMAC and HKDF

QByteArray hmacSha256(QByteArrayView key, QByteArrayView data) {
  Mac mac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr));
  // A failed fetch leaves ctx null as well, so the one check below covers both steps.
  MacCtx ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
  if (!ctx) fail("HMAC unavailable");
  // A writable array because the parameter takes a mutable pointer. The parameter refers to it
  // without copying, so it must live until the init call; the length 0 lets OpenSSL measure the
  // text.
  char digest[] = OSSL_DIGEST_NAME_SHA2_256;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_end(),
  };
  QByteArray out(kSha256Size, Qt::Uninitialized);
  size_t outLen = 0;
  // An empty key depends on bytes() giving a real address, as a null key pointer means that no key
  // is supplied here.
  if (EVP_MAC_init(ctx.get(), bytes(key), size_t(key.size()), params) != 1 ||
      EVP_MAC_update(ctx.get(), bytes(data), size_t(data.size())) != 1 ||
      EVP_MAC_final(ctx.get(), bytes(out), &outLen, size_t(out.size())) != 1 || qsizetype(outLen) != kSha256Size)
    fail("HMAC-SHA256 failed");
  return out;
}

QByteArray hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info, qsizetype length) {
  // HKDF numbers its output blocks with a single byte starting at 1, so 255 hash lengths, 8160
  // bytes, is the most it can give.
  if (length < 0 || length > 255 * kSha256Size) throw std::invalid_argument("HKDF-SHA256 length out of range");
  if (length == 0) return {};
  Kdf kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
  KdfCtx ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
  if (!ctx) fail("HKDF unavailable");
  char digest[] = OSSL_DIGEST_NAME_SHA2_256;
  // OSSL_PARAM is not const-correct; OpenSSL only reads these buffers.
  auto octets = [](const char* name, QByteArrayView v) {
    return OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char*>(bytes(v)), size_t(v.size()));
  };
  // An absent salt is the hash length of zeros, which RFC 5869 treats as equal
  // to an empty one.
  OSSL_PARAM params[5];
  // Room for digest, key, salt, info and the end mark. Optional entries that are absent take no
  // slot, so the end mark moves up; with neither salt nor info, three slots are used.
  OSSL_PARAM* p = params;
  *p++ = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  *p++ = octets(OSSL_KDF_PARAM_KEY, ikm);
  if (!salt.isEmpty()) *p++ = octets(OSSL_KDF_PARAM_SALT, salt);
  if (!info.isEmpty()) *p++ = octets(OSSL_KDF_PARAM_INFO, info);
  *p = OSSL_PARAM_construct_end();
  QByteArray out(length, Qt::Uninitialized);
  if (EVP_KDF_derive(ctx.get(), bytes(out), size_t(length), params) != 1) {
    // The buffer may already hold part of the derived key.
    wipe(out);
    fail("HKDF-SHA256 failed");
  }
  return out;
}

// ---- AES-256-GCM

namespace {

// OpenSSL gets only pointers for the key and the nonce and reads fixed lengths from them, so a
// shorter array would be read past its end. aesGcmSeal() turns a false into a throw, aesGcmOpen()
// into an empty answer.
bool gcmSizesOk(QByteArrayView key, QByteArrayView nonce) {
  return key.size() == kAesKeySize && nonce.size() == kGcmNonceSize;
}

// Sets up ctx for one direction and feeds the additional data.
bool gcmStart(EVP_CIPHER_CTX* ctx, bool encrypt, QByteArrayView key, QByteArrayView nonce, QByteArrayView aad) {
  int unused = 0;
  // The order matters: the cipher is chosen first, then the nonce length, and only then are key
  // and nonce loaded. A null output marks the input as additional data, which the tag covers but
  // which is not encrypted, so opening needs the same aad as sealing.
  return EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, int(kGcmNonceSize), nullptr) == 1 &&
         EVP_CipherInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce), encrypt) == 1 &&
         (aad.isEmpty() || EVP_CipherUpdate(ctx, nullptr, &unused, bytes(aad), int(aad.size())) == 1);
}

// Runs input through ctx into out (same length); GCM never buffers.
bool gcmRun(EVP_CIPHER_CTX* ctx, QByteArrayView in, QByteArray& out) {
  // out must already have room for the whole input. Empty input skips the call, and the tag then
  // vouches for the additional data alone.
  int len = 0;
  return in.isEmpty() || (EVP_CipherUpdate(ctx, bytes(out), &len, bytes(in), int(in.size())) == 1 && len == in.size());
}

}  // namespace

// The result is the ciphertext followed by the tag. The nonce is not part of it, so the caller
// must keep it for opening, and must not use it again with the same key: GCM loses both secrecy
// and authenticity then.
QByteArray aesGcmSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad) {
  if (!gcmSizesOk(key, nonce)) throw std::invalid_argument("AES-256-GCM needs a 32-byte key and 12-byte nonce");
  // Ciphertext and tag together must fit an int, the same bound aesGcmOpen() sets, so what is
  // sealed here is not too large to open.
  if (!fitsInt(aad) || plaintext.size() > INT_MAX - kGcmTagSize)
    throw std::invalid_argument("AES-256-GCM input too large");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  QByteArray out(plaintext.size() + kGcmTagSize, Qt::Uninitialized);
  // GCM's final call writes no bytes, so pointing it at the tag's place is harmless. The tag can
  // be read only after that call.
  int finalLen = 0;
  if (!ctx || !gcmStart(ctx.get(), true, key, nonce, aad) || !gcmRun(ctx.get(), plaintext, out) ||
      EVP_EncryptFinal_ex(ctx.get(), bytes(out) + plaintext.size(), &finalLen) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, int(kGcmTagSize), bytes(out) + plaintext.size()) != 1)
    fail("AES-256-GCM seal failed");
  return out;
}

std::optional<QByteArray> aesGcmOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView ciphertextWithTag,
                                     QByteArrayView aad) {
  // Wrong sizes give the same empty answer as a wrong tag, so a caller cannot tell the two apart.
  if (!gcmSizesOk(key, nonce) || ciphertextWithTag.size() < kGcmTagSize || !fitsInt(ciphertextWithTag) || !fitsInt(aad))
    return std::nullopt;
  // Input that is just a tag leaves an empty ciphertext; when the tag holds, the answer is an
  // empty array, which is not the same as no answer.
  const QByteArrayView ciphertext = ciphertextWithTag.first(ciphertextWithTag.size() - kGcmTagSize);
  // OpenSSL copies the tag in, but its ctrl takes a mutable pointer.
  QByteArray tag = ciphertextWithTag.last(kGcmTagSize).toByteArray();
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  // Filled with plaintext before the tag has been checked, so it may be returned only when ok is
  // true.
  QByteArray out(ciphertext.size(), Qt::Uninitialized);
  int finalLen = 0;
  // The final call compares the tag in constant time.
  const bool ok = ctx && gcmStart(ctx.get(), false, key, nonce, aad) && gcmRun(ctx.get(), ciphertext, out) &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, int(kGcmTagSize), bytes(tag)) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), bytes(out) + out.size(), &finalLen) == 1;
  if (!ok) {
    // Unauthenticated plaintext must not leak out, even in freed memory.
    wipe(out);
    ERR_clear_error();
    return std::nullopt;
  }
  return out;
}

// ---- Ed25519

bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature) {
  if (publicKey.size() != kEd25519KeySize || signature.size() != kEd25519SignatureSize) return false;
  PKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), size_t(publicKey.size())));
  MdCtx ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so no digest is named and the message goes in whole, in one
  // call. A bad signature returns 0 and an error may return a negative number; comparing with 1
  // refuses both.
  const bool ok = key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                  EVP_DigestVerify(ctx.get(), bytes(signature), size_t(signature.size()), bytes(message),
                                   size_t(message.size())) == 1;
  if (!ok) ERR_clear_error();
  return ok;
}

// Signing is deterministic: the same seed and message give the same signature, and no random bytes
// are drawn.
QByteArray ed25519Sign(QByteArrayView privateSeed, QByteArrayView message) {
  if (privateSeed.size() != kEd25519KeySize) throw std::invalid_argument("Ed25519 needs a 32-byte seed");
  PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(privateSeed), size_t(privateSeed.size())));
  MdCtx ctx(EVP_MD_CTX_new());
  QByteArray out(kEd25519SignatureSize, Qt::Uninitialized);
  size_t len = size_t(out.size());
  if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), bytes(out), &len, bytes(message), size_t(message.size())) != 1 ||
      qsizetype(len) != kEd25519SignatureSize)
    fail("Ed25519 signing failed");
  return out;
}

Ed25519KeyPair ed25519GenerateKeyPair() {
  PKeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  // Null asks the key generation to allocate the key itself; PKey takes ownership right after it
  // succeeds.
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
    fail("Ed25519 key generation failed");
  PKey key(raw);
  Ed25519KeyPair pair{QByteArray(kEd25519KeySize, Qt::Uninitialized), QByteArray(kEd25519KeySize, Qt::Uninitialized)};
  // These go in as the room in each buffer and come back as the bytes written, hence the
  // comparison afterwards.
  size_t pubLen = kEd25519KeySize, privLen = kEd25519KeySize;
  if (EVP_PKEY_get_raw_public_key(key.get(), bytes(pair.publicKey), &pubLen) != 1 ||
      EVP_PKEY_get_raw_private_key(key.get(), bytes(pair.privateSeed), &privLen) != 1 ||
      pubLen != size_t(kEd25519KeySize) || privLen != size_t(kEd25519KeySize)) {
    // Only the seed is secret, so the public half is not wiped.
    wipe(pair.privateSeed);
    fail("Ed25519 key export failed");
  }
  return pair;
}

// ---- Random

QByteArray randomBytes(qsizetype n) {
  if (n < 0) throw std::invalid_argument("randomBytes: negative count");
  QByteArray out(n, Qt::Uninitialized);
#ifdef __linux__
  // The kernel's generator, which also seeds the library's: a start that
  // wants a few random bytes (the device id) then does not set up the
  // library's whole random machinery on the way to its first screen.
  for (qsizetype done = 0; done < n;) {
    // The kernel may deliver fewer bytes than asked for, so the loop goes on from what it got.
    const ssize_t got = getrandom(bytes(out) + done, static_cast<size_t>(n - done), 0);
    // Interrupted by a signal before any byte arrived: ask again.
    if (got < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop could spin without making progress.
    if (got <= 0) {
      wipe(out);
      fail("secure random generator failed");
    }
    done += got;
  }
#else
  // RAND_bytes takes an int; fill large requests in pieces.
  for (qsizetype done = 0; done < n;) {
    const int chunk = int(std::min<qsizetype>(n - done, INT_MAX));
    if (RAND_bytes(bytes(out) + done, chunk) != 1) {
      wipe(out);
      fail("secure random generator failed");
    }
    done += chunk;
  }
#endif
  return out;
}

QString randomHex(qsizetype nBytes) { return hex(randomBytes(nBytes)); }

// ---- base64url

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Accepts only the URL alphabet: "+", "/", white space and a "=" inside the text give -1, which
// makes the decoder refuse the whole text.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

}  // namespace

QByteArray base64UrlEncode(QByteArrayView in, bool padding) {
  QByteArray out;
  // Four characters for every started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((in.size() + 2) / 3 * 4);
  const auto* p = bytes(in);
  qsizetype i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    // Three bytes become 24 bits, read off as four groups of six from the top: "Man" is 0x4d616e,
    // giving 19, 22, 5 and 46, so "TWFu".
    const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  const qsizetype rest = in.size() - i;
  if (rest > 0) {
    // One byte left gives two characters and two bytes give three, with the missing low bits as
    // zero. The byte 0xff becomes 63 and 48, so "_w", or "_w==" with padding.
    const uint32_t v = uint32_t(p[i]) << 16 | (rest == 2 ? uint32_t(p[i + 1]) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    if (padding) out += QByteArray(3 - rest, '=');
  }
  return out;
}

std::optional<QByteArray> base64UrlDecode(QByteArrayView text) {
  qsizetype len = text.size();
  if (text.endsWith('=')) {
    // Padding, when present, must complete the last group of four.
    if (len % 4 != 0) return std::nullopt;
    len -= text.endsWith("==") ? 2 : 1;
  }
  // A single character left over carries six bits, too few for a byte.
  if (len % 4 == 1) return std::nullopt;
  QByteArray out;
  out.reserve(len * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (qsizetype i = 0; i < len; ++i) {
    const int v = sextet(text[i]);
    if (v < 0) return std::nullopt;
    // At most 12 bits are still needed at this point, so the mask drops only bits already written
    // out. For "_w" the value reaches 0xff0 with 12 bits: 0xff goes out and four zero bits remain.
    // "_x" would leave 0001 and is refused below.
    acc = (acc << 6 | uint32_t(v)) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xff);
    }
  }
  // Leftover bits must be zero, so each byte string has exactly one encoding.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

std::optional<QByteArray> base64UrlDecode(QStringView text) {
  for (QChar c : text)
    if (c.unicode() > 0x7f) return std::nullopt;
  // The temporary array lives until the end of this full expression, so the view into it holds for
  // the whole decoding.
  return base64UrlDecode(QByteArrayView(text.toLatin1()));
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b) {
  // Sizes are compared first, so a difference in length shows in the timing; for equal lengths the
  // time does not depend on where the contents differ.
  return a.size() == b.size() && CRYPTO_memcmp(bytes(a), bytes(b), size_t(a.size())) == 0;
}

// Optional: the other functions work without it, and the first cipher call then bears the cost of
// the set-up.
void prepareCrypto() {
  // The first cipher set-up initialises the library (its configuration and
  // default provider) and fetches the cipher, which later set-ups find cached.
  try {
    // Run for its side effect alone; the sealed result is thrown away.
    aesGcmSeal(QByteArray(kAesKeySize, '\0'), QByteArray(kGcmNonceSize, '\0'), {});
  } catch (const std::exception&) {
    // Met again, and reported, at the first real use.
  }
}

}  // namespace tarvene::crypto

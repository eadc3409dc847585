// The primitives against their published test vectors, and the refusals the
// callers rely on (bad tags, bad sizes, bad text).
#include <gtest/gtest.h>

#include <QSet>

#include "core/crypto/crypto.h"

using namespace tarvene::crypto;

namespace {

// fromHex skips characters that are not hex digits instead of failing, so a mistyped vector shows
// up as a wrong or shorter byte string in the comparison.
QByteArray hex(const char* digits) { return QByteArray::fromHex(digits); }
// Takes a plain char, which is why callers with values above 0x7f, such as 0xaa, cast them first.
QByteArray repeated(char byte, int n) { return QByteArray(n, byte); }
// Both ends are included: counting(0x00, 0x0c) gives 13 bytes. The counter is an int so that a
// range ending at 0xff terminates; an unsigned char would wrap to 0 and loop forever.
QByteArray counting(int from, int to) {
  QByteArray out;
  for (int b = from; b <= to; ++b) out += char(b);
  return out;
}

}  // namespace

// ---- SHA-256 (FIPS 180-2 examples and the NIST long-message vector)

struct ShaVector {
  QByteArray message;
  // Must be lowercase hex. The test compares it once as bytes and once as text against sha256Hex,
  // and capitals would pass the first and fail the second.
  const char* digest;
};

// Other tests pick entries 0 and 1 by position, so add new ones at the end. The lengths exercise
// the padding: 56 bytes plus the 9 that padding needs at least is 65, which spills into a second
// 64-byte block, while 1000000 is exactly 15625 blocks, so the padding gets a block of its own.
const ShaVector kShaVectors[] = {
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(CryptoSha256, MatchesPublishedDigests) {
  for (const auto& v : kShaVectors) {
    // Only the first 16 bytes go into the trace, or a failure on the last vector would print a
    // million characters.
    SCOPED_TRACE(v.message.left(16).constData());
    EXPECT_EQ(sha256(v.message), hex(v.digest));
    EXPECT_EQ(sha256Hex(v.message), QString::fromLatin1(v.digest));
  }
}

TEST(CryptoSha256, NullInputIsTheEmptyMessage) {
  // A default-constructed QByteArray has no data at all, unlike an empty literal. Both the
  // one-shot function and the hasher have to accept it as a message of length zero.
  EXPECT_EQ(sha256(QByteArray()), hex(kShaVectors[1].digest));
  EXPECT_EQ(Sha256().update(QByteArray()).finish(), hex(kShaVectors[1].digest));
}

TEST(CryptoSha256, StreamingInOddChunksEqualsOneShot) {
  for (const auto& v : kShaVectors) {
    // 63, 64 and 65 sit on either side of SHA-256's block size, so the leftover carried between
    // updates is nearly full, absent, or one byte that grows with each call. The type is spelled
    // out because std::min below needs both arguments to be the same type.
    for (qsizetype chunk : {1, 3, 7, 63, 64, 65, 1000}) {
      SCOPED_TRACE(chunk);
      Sha256 h;
      // The last slice may be short: 56 bytes in chunks of 3 end with 2 bytes at offset 54. A
      // message of length zero never enters the loop, so finish must also work without an update.
      for (qsizetype at = 0; at < v.message.size(); at += chunk)
        h.update(QByteArrayView(v.message).sliced(at, std::min(chunk, v.message.size() - at)));
      EXPECT_EQ(h.finish(), hex(v.digest));
    }
  }
}

TEST(CryptoSha256, FinishStartsOverAndTheHasherMoves) {
  Sha256 h;
  h.update("ab");
  // The move happens halfway through a message. The digest of "abc" comes out only if the buffered
  // "ab" travels along.
  Sha256 moved(std::move(h));
  moved.update("c");
  EXPECT_EQ(moved.finish(), hex(kShaVectors[0].digest));
  // After finish the same object hashes a fresh message.
  EXPECT_EQ(moved.finish(), hex(kShaVectors[1].digest));
  // Covers move assignment as well as move construction. The source was finished just before, so
  // the target must start on a fresh message.
  Sha256 other;
  other = std::move(moved);
  EXPECT_EQ(other.update("abc").finish(), hex(kShaVectors[0].digest));
  // Deliberate use after a move: the emptied hasher has to report it by throwing, not return a
  // digest of something else.
  EXPECT_THROW(moved.update("x"), std::logic_error);
}

// ---- HMAC-SHA256 (RFC 4231)

struct HmacVector {
  // The case number in the RFC, used only to label a failure.
  int testCase;
  QByteArray key, data;
  const char* mac;  // case 5 gives only the first 128 bits
};

// Cases 6 and 7 have 131-byte keys, longer than the 64-byte block, so they take the path where
// HMAC hashes the key first. The others use the key as it is.
const HmacVector kHmacVectors[] = {
    {1, repeated(0x0b, 20), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {2, "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {3, repeated(char(0xaa), 20), repeated(char(0xdd), 50),
     "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
    {4, counting(0x01, 0x19), repeated(char(0xcd), 50),
     "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
    {5, repeated(0x0c, 20), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
    {6, repeated(char(0xaa), 131), "Test Using Larger Than Block-Size Key - Hash Key First",
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    {7, repeated(char(0xaa), 131),
     "This is a test using a larger than block-size key and a larger than block-size data. The "
     "key needs to be hashed before being used by the HMAC algorithm.",
     "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
};

TEST(CryptoHmacSha256, MatchesRfc4231) {
  for (const auto& v : kHmacVectors) {
    SCOPED_TRACE(v.testCase);
    const QByteArray expected = hex(v.mac);
    const QByteArray mac = hmacSha256(v.key, v.data);
    // Checked before the prefix comparison because case 5 lists only 16 bytes; without this, a MAC
    // cut to 16 bytes would pass there.
    ASSERT_EQ(mac.size(), kSha256Size);
    // Takes as many bytes as the vector lists: 16 in case 5, the whole 32 in the rest.
    EXPECT_EQ(mac.left(expected.size()), expected);
  }
}

// ---- HKDF-SHA256 (RFC 5869 cases 1-3)

struct HkdfVector {
  int testCase;
  QByteArray ikm, salt, info;
  // Its length also sets how much output is requested: 42 bytes in cases 1 and 3, 82 in case 2.
  const char* okm;
};

// Case 2 has 80-byte inputs and needs three 32-byte output blocks for its 82 bytes; the others
// need two. Case 3 leaves salt and info out, so null arrays must be accepted for both.
const HkdfVector kHkdfVectors[] = {
    {1, repeated(0x0b, 22), counting(0x00, 0x0c), counting(0xf0, 0xf9),
     "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
    {2, counting(0x00, 0x4f), counting(0x60, 0xaf), counting(0xb0, 0xff),
     "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c"
     "59045a99cac7827271cb41c65e590e09da3275600c2f09b8367793a9aca3db71"
     "cc30c58179ec3e87c14c01d5c1f3434f1d87"},
    {3,
     repeated(0x0b, 22),
     {},
     {},
     "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
};

TEST(CryptoHkdfSha256, MatchesRfc5869) {
  for (const auto& v : kHkdfVectors) {
    SCOPED_TRACE(v.testCase);
    const QByteArray expected = hex(v.okm);
    EXPECT_EQ(hkdfSha256(v.ikm, v.salt, v.info, expected.size()), expected);
  }
}

TEST(CryptoHkdfSha256, ShorterOutputIsAPrefixAndLengthIsBounded) {
  const auto& v = kHkdfVectors[0];
  // HKDF does not mix the requested length into its output, so asking for 10 bytes gives the first
  // 10 of the longer result.
  EXPECT_EQ(hkdfSha256(v.ikm, v.salt, v.info, 10), hex(v.okm).left(10));
  // HKDF numbers its 32-byte blocks with a single byte, starting at 1, so 255 blocks, or 8160
  // bytes, is the most it can give. The longest length must work and one byte more must throw.
  EXPECT_EQ(hkdfSha256(v.ikm, v.salt, v.info, 255 * 32).size(), 255 * 32);
  EXPECT_THROW(hkdfSha256(v.ikm, v.salt, v.info, 255 * 32 + 1), std::invalid_argument);
  EXPECT_THROW(hkdfSha256(v.ikm, v.salt, v.info, -1), std::invalid_argument);
}

// ---- AES-256-GCM (test cases 13-16 of the GCM specification)

struct GcmVector {
  int testCase;
  // Hex text throughout. Ciphertext and tag are listed apart, as the specification prints them,
  // and the tests join them into the sealed form.
  const char *key, *nonce, *plaintext, *aad, *ciphertext, *tag;
};

// Macros and not constants, because adjacent string literals are joined at compile time: GCM_P_60
// "1aafd255" becomes one 64-byte plaintext, 60 shared bytes plus 4.
#define GCM_KEY_15 "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308"
#define GCM_P_60                                                                             \
  "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e24" \
  "49a6b525b16aedf5aa0de657ba637b39"
// Cases 15 and 16 share these bytes because key, nonce and the first 60 plaintext bytes are the
// same; the additional data changes only the tag.
#define GCM_C_60                                                                             \
  "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b10" \
  "56828838c5f61e6393ba7a0abcc9f662"

// Entries 2 and 3 are used by position further down, one for its tag and the other for its
// additional data as well, so keep the order.
const GcmVector kGcmVectors[] = {
    {13, "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {14, "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
     "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {15, GCM_KEY_15, "cafebabefacedbaddecaf888", GCM_P_60 "1aafd255", "", GCM_C_60 "898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
    {16, GCM_KEY_15, "cafebabefacedbaddecaf888", GCM_P_60, "feedfacedeadbeeffeedfacedeadbeefabaddad2", GCM_C_60,
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(CryptoAesGcm, SealsAndOpensThePublishedVectors) {
  for (const auto& v : kGcmVectors) {
    SCOPED_TRACE(v.testCase);
    // The sealed form is the ciphertext followed directly by the 16-byte tag, with no nonce in it;
    // the caller has to keep the nonce.
    const QByteArray sealed = hex(v.ciphertext) + hex(v.tag);
    EXPECT_EQ(aesGcmSeal(hex(v.key), hex(v.nonce), hex(v.plaintext), hex(v.aad)), sealed);
    const auto opened = aesGcmOpen(hex(v.key), hex(v.nonce), sealed, hex(v.aad));
    // Has to be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, hex(v.plaintext));
  }
}

TEST(CryptoAesGcm, AnyFlippedBitFailsToOpen) {
  for (const auto& v : kGcmVectors) {
    SCOPED_TRACE(v.testCase);
    const QByteArray key = hex(v.key), nonce = hex(v.nonce), aad = hex(v.aad);
    const QByteArray sealed = hex(v.ciphertext) + hex(v.tag);
    // Where the tag starts, which is also the ciphertext length. With 60 bytes of ciphertext the
    // positions tried are 60, 75, 0 and 59.
    const qsizetype tagAt = sealed.size() - kGcmTagSize;
    // First and last ciphertext byte (when there is one), first and last tag byte.
    QList<qsizetype> positions{tagAt, sealed.size() - 1};
    if (tagAt > 0) positions << 0 << tagAt - 1;
    for (qsizetype at : positions) {
      QByteArray bad = sealed;
      bad[at] = char(bad[at] ^ 0x01);
      EXPECT_FALSE(aesGcmOpen(key, nonce, bad, aad).has_value()) << "byte " << at;
    }
    // With no additional data there is no bit to flip, so one byte is supplied where none was
    // sealed. Otherwise the top bit of the first byte is flipped.
    QByteArray badAad = aad.isEmpty() ? QByteArray("\x01") : aad;
    if (!aad.isEmpty()) badAad[0] = char(badAad[0] ^ 0x80);
    EXPECT_FALSE(aesGcmOpen(key, nonce, sealed, badAad).has_value());
    QByteArray badNonce = nonce;
    badNonce[11] = char(badNonce[11] ^ 0x01);
    EXPECT_FALSE(aesGcmOpen(key, badNonce, sealed, aad).has_value());
  }
}

TEST(CryptoAesGcm, WrongSizesAreRefusedWithoutThrowing) {
  // This vector has both ciphertext and additional data, so each refusal below comes from the one
  // argument that was changed.
  const auto& v = kGcmVectors[3];
  const QByteArray key = hex(v.key), nonce = hex(v.nonce), aad = hex(v.aad);
  const QByteArray sealed = hex(v.ciphertext) + hex(v.tag);
  // 16 bytes is a valid AES key length in general, but not for AES-256, so it must be refused and
  // not quietly accepted as AES-128.
  EXPECT_FALSE(aesGcmOpen(key.left(16), nonce, sealed, aad).has_value());
  EXPECT_FALSE(aesGcmOpen(key, nonce.left(8), sealed, aad).has_value());
  // One byte less than a tag: subtracting the tag size would give a negative ciphertext length, so
  // the size has to be checked first.
  EXPECT_FALSE(aesGcmOpen(key, nonce, sealed.left(kGcmTagSize - 1), aad).has_value());
  EXPECT_FALSE(aesGcmOpen(key, nonce, QByteArray(), aad).has_value());
  // Still 75 bytes, so it passes a length check; the last 16 no longer line up with the tag, and
  // authentication has to fail.
  EXPECT_FALSE(aesGcmOpen(key, nonce, sealed.chopped(1), aad).has_value());
  // Sealing reports wrong sizes by throwing, where opening returns an empty optional. Callers must
  // handle the two differently.
  EXPECT_THROW(aesGcmSeal(key.left(31), nonce, "x"), std::invalid_argument);
  EXPECT_THROW(aesGcmSeal(key, nonce + "x", "x"), std::invalid_argument);
}

TEST(CryptoAesGcm, RandomKeyRoundTrip) {
  const QByteArray key = randomBytes(kAesKeySize), nonce = randomBytes(kGcmNonceSize);
  const QByteArray message = QByteArray("태초에 하나님이 천지를 창조하시니라").repeated(50);
  const QByteArray sealed = aesGcmSeal(key, nonce, message, "record-1");
  EXPECT_EQ(sealed.size(), message.size() + kGcmTagSize);
  // Comparing an optional with a plain value is true only if it holds one, so this also checks
  // that opening succeeded.
  EXPECT_EQ(aesGcmOpen(key, nonce, sealed, "record-1"), message);
  EXPECT_FALSE(aesGcmOpen(key, nonce, sealed, "record-2").has_value());
}

// ---- Ed25519 (RFC 8032 section 7.1)

struct EdVector {
  // The seed is the 32-byte private value that signing starts from, not the 64-byte form with the
  // public key appended that some libraries use.
  const char *name, *seed, *publicKey, *message, *signature;
};

const EdVector kEdVectors[] = {
    {"TEST 1", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b4"
     "6bd25bf5f0595bbe24655141438e7a100b"},
    {"TEST 2", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d"
     "8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"TEST 3", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6"
     "594a7c15e9716ed28dc027beceea1ec40a"},
    {"TEST SHA(abc)", "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
     "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feeb"
     "bd454d4423643ce80e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0"
     "303dca179c138ac17ad9bef1177331a704"},
};

TEST(CryptoEd25519, SignsAndVerifiesRfc8032Vectors) {
  for (const auto& v : kEdVectors) {
    SCOPED_TRACE(v.name);
    // Ed25519 signatures are deterministic, so the exact bytes can be compared. Signing gets only
    // the seed and must derive the public key itself.
    EXPECT_EQ(ed25519Sign(hex(v.seed), hex(v.message)), hex(v.signature));
    EXPECT_TRUE(ed25519Verify(hex(v.publicKey), hex(v.message), hex(v.signature)));
  }
}

TEST(CryptoEd25519, ModifiedMessageSignatureOrKeyFails) {
  for (const auto& v : kEdVectors) {
    SCOPED_TRACE(v.name);
    const QByteArray pk = hex(v.publicKey), msg = hex(v.message), sig = hex(v.signature);
    // Lengthening works for a message of any size, including zero; the bit flip below needs at
    // least one byte.
    QByteArray longer = msg + "x";
    EXPECT_FALSE(ed25519Verify(pk, longer, sig));
    if (!msg.isEmpty()) {
      QByteArray flipped = msg;
      flipped[0] = char(flipped[0] ^ 0x01);
      EXPECT_FALSE(ed25519Verify(pk, flipped, sig));
    }
    // A signature is two 32-byte halves, R then S. These are the first and last byte of each, so
    // neither half can go unchecked.
    for (qsizetype at : {0, 31, 32, 63}) {
      QByteArray badSig = sig;
      badSig[at] = char(badSig[at] ^ 0x01);
      EXPECT_FALSE(ed25519Verify(pk, msg, badSig)) << "signature byte " << at;
    }
    // The changed key may be another valid point or no point at all; either way the answer must be
    // false, not an exception.
    QByteArray badKey = pk;
    badKey[0] = char(badKey[0] ^ 0x01);
    EXPECT_FALSE(ed25519Verify(badKey, msg, sig));
  }
  // Another vector's key does not verify this one's signature.
  EXPECT_FALSE(ed25519Verify(hex(kEdVectors[1].publicKey), hex(kEdVectors[0].message), hex(kEdVectors[0].signature)));
}

TEST(CryptoEd25519, WrongSizesAreFalseNotErrors) {
  const auto& v = kEdVectors[2];
  const QByteArray pk = hex(v.publicKey), msg = hex(v.message), sig = hex(v.signature);
  EXPECT_FALSE(ed25519Verify(pk.left(31), msg, sig));
  // Adding the char '\0' really appends a byte, giving 33. A verifier that read just the first 32
  // would wrongly accept it, and likewise the 65-byte signature below.
  EXPECT_FALSE(ed25519Verify(pk + '\0', msg, sig));
  EXPECT_FALSE(ed25519Verify(pk, msg, sig.left(63)));
  EXPECT_FALSE(ed25519Verify(pk, msg, sig + '\0'));
  EXPECT_FALSE(ed25519Verify(QByteArray(), msg, QByteArray()));
  // As with sealing, a wrong size is an exception when signing but a plain false when verifying.
  EXPECT_THROW(ed25519Sign(hex(v.seed).left(31), msg), std::invalid_argument);
}

TEST(CryptoEd25519, GeneratedKeyPairRoundTrip) {
  const Ed25519KeyPair pair = ed25519GenerateKeyPair();
  ASSERT_EQ(pair.publicKey.size(), kEd25519KeySize);
  ASSERT_EQ(pair.privateSeed.size(), kEd25519KeySize);
  const QByteArray catalogue = R"({"modules":[{"id":"kjv"}]})";
  const QByteArray sig = ed25519Sign(pair.privateSeed, catalogue);
  EXPECT_EQ(sig.size(), kEd25519SignatureSize);
  EXPECT_TRUE(ed25519Verify(pair.publicKey, catalogue, sig));
  // Replaces the closing brace, so the length stays the same and only the content differs.
  EXPECT_FALSE(ed25519Verify(pair.publicKey, catalogue.chopped(1) + "!", sig));
  EXPECT_NE(ed25519GenerateKeyPair().publicKey, pair.publicKey);
}

// ---- Random

TEST(CryptoRandom, SizesAndHexForm) {
  EXPECT_TRUE(randomBytes(0).isEmpty());
  EXPECT_EQ(randomBytes(33).size(), 33);
  EXPECT_THROW(randomBytes(-1), std::invalid_argument);
  QSet<QString> uids;
  for (int i = 0; i < 100; ++i) {
    // The argument counts bytes, not characters: 8 bytes give 16 lowercase hex digits.
    const QString uid = randomHex(8);
    ASSERT_EQ(uid.size(), 16);
    for (QChar c : uid) ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) << qPrintable(uid);
    uids.insert(uid);
  }
  // With 64 random bits each, a repeat among 100 values is so unlikely that a smaller set means
  // the generator is repeating itself.
  EXPECT_EQ(uids.size(), 100);
}

// ---- base64url (RFC 4648 section 10, in the URL alphabet)

struct Base64Vector {
  QByteArray bytes;
  const char *unpadded, *padded;
};

// Arrays with explicit sizes are needed where bytes may be zero: the last entry starts with \x00
// and would otherwise be read as an empty string. Its 48 bytes encode to each of the 64 characters
// once.
const Base64Vector kBase64Vectors[] = {
    {"", "", ""},
    {"f", "Zg", "Zg=="},
    {"fo", "Zm8", "Zm8="},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg", "Zm9vYg=="},
    {"fooba", "Zm9vYmE", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    // The two characters where the URL alphabet differs from the standard one.
    {QByteArray("\xfb\xff\xbf", 3), "-_-_", "-_-_"},
    {QByteArray("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97"
                "\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf"
                "\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                48),
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"},
};

TEST(CryptoBase64Url, EncodesAndDecodesBothForms) {
  for (const auto& v : kBase64Vectors) {
    SCOPED_TRACE(v.padded);
    EXPECT_EQ(base64UrlEncode(v.bytes), QByteArray(v.unpadded));
    EXPECT_EQ(base64UrlEncode(v.bytes, true), QByteArray(v.padded));
    // Decoding takes either form, though encoding leaves the padding out unless asked for it.
    EXPECT_EQ(base64UrlDecode(QByteArrayView(v.unpadded)), v.bytes);
    EXPECT_EQ(base64UrlDecode(QByteArrayView(v.padded)), v.bytes);
    EXPECT_EQ(base64UrlDecode(QString::fromLatin1(v.padded)), v.bytes);
  }
}

TEST(CryptoBase64Url, RoundTripsEveryLengthOfRandomBytes) {
  // Lengths 0 to 69 cover the three possible remainders modulo 3, and so endings with no, one or
  // two padding characters.
  for (int n = 0; n < 70; ++n) {
    const QByteArray bytes = randomBytes(n);
    EXPECT_EQ(base64UrlDecode(QByteArrayView(base64UrlEncode(bytes))), bytes) << n;
    EXPECT_EQ(base64UrlDecode(QByteArrayView(base64UrlEncode(bytes, true))), bytes) << n;
  }
}

TEST(CryptoBase64Url, RejectsWhatIsNotCanonicalBase64Url) {
  // Leftover bits: "Zg" is 'f', since g is 32 (100000) and its low four bits are zero, but h is 33
  // (100001). Accepting "Zh" too would give one byte string two spellings. "Zm9" fails likewise on
  // its low two bits, where "Zm8" is valid.
  const char* bad[] = {
      "Zm9v+mFy",  // standard alphabet
      "Zm9v/mFy",
      "Zm9v YmFy",  // whitespace
      "Zm9vYmFy\n",
      "Z",  // a lone character cannot end a group
      "Zm9vY",
      "Zg=",  // padding that does not complete the group
      "Zg===",      "Zm8==", "Z===", "====",
      "Zg==Zg==",  // padding in the middle
      "Zh",        // non-zero leftover bits
      "Zm9",        "Zm.v",
  };
  for (const char* text : bad) EXPECT_FALSE(base64UrlDecode(QByteArrayView(text)).has_value()) << text;
  // The QString form must refuse a character outside ASCII, not drop or replace it and decode the
  // rest.
  EXPECT_FALSE(base64UrlDecode(QStringLiteral("Zm9vYmFé")).has_value());
  // The length is given because of the NUL inside. A decoder that stopped there would see "Zm9v"
  // and accept it as "foo".
  EXPECT_FALSE(base64UrlDecode(QByteArrayView("Zm9v\0YmFy", 9)).has_value());
}

// ---- Constant-time comparison

TEST(CryptoConstantTimeEquals, ComparesContentAndLength) {
  EXPECT_TRUE(constantTimeEquals("", QByteArray()));
  EXPECT_TRUE(constantTimeEquals(hex(kGcmVectors[2].tag), hex(kGcmVectors[2].tag)));
  EXPECT_FALSE(constantTimeEquals(hex(kGcmVectors[2].tag), hex(kGcmVectors[3].tag)));
  EXPECT_FALSE(constantTimeEquals("abc", "abd"));
  EXPECT_FALSE(constantTimeEquals("abc", "ab"));
  // Explicit lengths again: a comparison ending at the first NUL would see "a" on both sides and
  // call them equal.
  EXPECT_FALSE(constantTimeEquals(QByteArray("a\0b", 3), QByteArray("a\0c", 3)));
}

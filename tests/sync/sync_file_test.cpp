/*
 * Checks how a device's data becomes a sync file and is read back. The identity decides the form:
 * without a key the document is written plain as .json, with one it is sealed as .enc.
 * addDeviceHeader puts the device into the text, encodeSyncPayload makes the bytes, and
 * decodeSyncPayload reverses that step for sealed, gzipped and plain input. Bad input ends in
 * FormatError, and a file sealed with another key in SyncKeyMismatch.
 */
#include <gtest/gtest.h>

#include "sync/sync_file.h"
#include "sync/sync_transport.h"
#include "userdb/user_errors.h"

namespace tarvene {
namespace {

SyncIdentity plainIdentity() { return {QStringLiteral("0123456789abcdef"), QStringLiteral("Linux · desk"), std::nullopt}; }
// The second key used in the tests differs from this default in its last letter alone, W against
// V.
SyncIdentity keyedIdentity(const char* key = "ABCDEFGHJKLMNPQRSTUV") {
  SyncIdentity identity = plainIdentity();
  identity.key = deriveSyncKey(QString::fromLatin1(key));
  return identity;
}

TEST(SyncFileName, DeviceIdsAndSuffixes) {
  struct Case {
    const char* name;
    std::optional<QString> id;
  };
  // nullopt marks a refused name. The id may be neither empty nor contain a dot, so a.b is
  // refused, and the suffix has to end the name, which keeps .tmp files out.
  const Case cases[] = {
      {"tarvene-sync-abc.json", QStringLiteral("abc")},
      {"tarvene-sync-abc.enc", QStringLiteral("abc")},
      {"tarvene-sync-abc.json.gz", QStringLiteral("abc")},  // not "abc.json"
      {"tarvene-sync-a.b.json", std::nullopt},
      {"tarvene-sync-.json", std::nullopt},
      {"tarvene-sync-abc.txt", std::nullopt},
      {"tarvene-sync-abc.json.tmp", std::nullopt},
      {"other-abc.json", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSyncFileName(QString::fromLatin1(c.name)), c.id) << c.name;
  EXPECT_EQ(ownSyncFileName(plainIdentity()), QStringLiteral("tarvene-sync-0123456789abcdef.json"));
  EXPECT_EQ(ownSyncFileName(keyedIdentity()), QStringLiteral("tarvene-sync-0123456789abcdef.enc"));
}

TEST(SyncFileName, DeviceNameOnThisPlatform) {
  // A host name that says nothing, localhost or empty, leaves the platform alone.
  EXPECT_EQ(syncDeviceNameFor(QStringLiteral("desk")), QStringLiteral("Linux · desk"));
  EXPECT_EQ(syncDeviceNameFor(QStringLiteral("localhost")), QStringLiteral("Linux"));
  EXPECT_EQ(syncDeviceNameFor(QString()), QStringLiteral("Linux"));
}

TEST(SyncDocument, HeaderIsTheFirstMemberAndReadsBack) {
  SyncIdentity me = plainIdentity();
  me.deviceName = QStringLiteral("Linux · \"quoted\" \\ desk");
  // The checks below want the header right after the opening brace and the old text, newline and
  // indent included, unchanged behind it.
  const QByteArray doc = addDeviceHeader(me, "{\n \"format\": \"tarvene-user\",\n \"marks\": []\n}");
  EXPECT_TRUE(doc.startsWith("{\"tarvene_device\": {\"id\":\"0123456789abcdef\",\"name\":")) << doc.toStdString();
  EXPECT_TRUE(doc.contains(",\n \"format\": \"tarvene-user\""));
  EXPECT_EQ(readDeviceName(doc), me.deviceName);
  // Text that is not an object gets no header; a header beyond 600 characters is not read.
  EXPECT_EQ(addDeviceHeader(me, "[]"), QByteArray("[]"));
  // The padding puts the header at offset 712: 9 characters before the x run, 700 in it and 3
  // after.
  const QByteArray late = "{\"pad\": \"" + QByteArray(700, 'x') + "\", \"tarvene_device\": {\"name\": \"far\"}}";
  EXPECT_EQ(readDeviceName(late), std::nullopt);
  EXPECT_EQ(readDeviceName("{\"tarvene_device\": {\"name\": 5}}"), std::nullopt);
}

TEST(SyncDocument, ContentHashIgnoresTheExportTimeButNotTheDataNameOrKey) {
  const QByteArray a = "{\"exported_at\": \"2026-01-01T10:00:00\", \"marks\": [1]}";
  const QByteArray laterExport = "{\"exported_at\": \"2026-02-02T11:11:11\", \"marks\": [1]}";
  const QByteArray changed = "{\"exported_at\": \"2026-01-01T10:00:00\", \"marks\": [2]}";
  const SyncIdentity me = keyedIdentity();
  EXPECT_EQ(syncContentHash(me, a), syncContentHash(me, laterExport));
  EXPECT_NE(syncContentHash(me, a), syncContentHash(me, changed));
  SyncIdentity renamed = me;
  renamed.deviceName = QStringLiteral("Linux · other");
  EXPECT_NE(syncContentHash(me, addDeviceHeader(me, a)), syncContentHash(renamed, addDeviceHeader(renamed, a)));
  // A new key seals the unchanged data again.
  EXPECT_NE(syncContentHash(me, a), syncContentHash(keyedIdentity("ABCDEFGHJKLMNPQRSTUW"), a));
  EXPECT_EQ(syncContentHash(me, a).size(), 64);
}

TEST(SyncContainer, RoundTripAndLayout) {
  const SyncIdentity me = keyedIdentity();
  const QByteArray doc = "{\"marks\": [\"한글\"]}";
  // Bytes 0 to 3 are the magic, 4 to 7 the key's check bytes, 8 to 19 the nonce; the ciphertext
  // and a 16-byte tag follow, so a sealed file has at least 36 bytes.
  const QByteArray sealed = encodeSyncPayload(me, doc);
  EXPECT_TRUE(sealed.startsWith("TVS1"));
  EXPECT_EQ(sealed.mid(4, 4), me.key->checkBytes);
  EXPECT_FALSE(sealed.contains(doc));
  EXPECT_EQ(decodeSyncPayload(me, QStringLiteral("tarvene-sync-x.enc"), sealed), doc);
  // Two seals of the same text differ (a fresh nonce each time).
  EXPECT_NE(encodeSyncPayload(me, doc).mid(8, 12), sealed.mid(8, 12));
  // Plain in a folder, gzip read.
  EXPECT_EQ(encodeSyncPayload(plainIdentity(), doc), doc);
  EXPECT_EQ(decodeSyncPayload(plainIdentity(), QStringLiteral("tarvene-sync-x.json.gz"), gzipSyncPayload(doc)), doc);
}

TEST(SyncContainer, EveryDamageIsReportedAsItsKind) {
  const SyncIdentity me = keyedIdentity();
  const QByteArray sealed = encodeSyncPayload(me, "{}");
  QByteArray tampered = sealed;
  // Byte 25 lies past the 20 bytes of magic, check bytes and nonce, so one flipped bit there has
  // to fail the tag check.
  tampered[25] = static_cast<char>(tampered[25] ^ 1);
  QByteArray wrongMagic = sealed;
  wrongMagic[0] = 'X';
  // 4 + 4 + 28 = 36 bytes, the shortest length that is not called truncated; it gets past the
  // length check and fails on the tag. The truncated row is one byte shorter.
  const QByteArray emptyBody = QByteArray("TVS1") + me.key->checkBytes + QByteArray(28, '\0');
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;  // nullptr: SyncKeyMismatch
  };
  const Case cases[] = {
      {"truncated", sealed.left(35), "동기화 파일이 잘렸습니다"},
      {"foreign", wrongMagic, "타르벤 동기화 파일이 아닙니다"},
      {"tampered", tampered, "동기화 파일이 깨졌습니다"},
      {"36 bytes, no valid tag", emptyBody, "동기화 파일이 깨졌습니다"},
      {"another key", encodeSyncPayload(keyedIdentity("ABCDEFGHJKLMNPQRSTUW"), "{}"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      decodeSyncPayload(me, QStringLiteral("tarvene-sync-x.enc"), c.bytes);
      ADD_FAILURE() << "decoded";
    } catch (const SyncKeyMismatch&) {
      // A row with a message must not land here, nor one without in the handler below.
      EXPECT_EQ(c.message, nullptr);
    } catch (const FormatError& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Plain bytes that are not UTF-8, and a bad gzip stream, are format errors too.
  EXPECT_THROW(decodeSyncPayload(plainIdentity(), QStringLiteral("tarvene-sync-x.json"), QByteArray("\xff\xfe", 2)),
               FormatError);
  EXPECT_THROW(decodeSyncPayload(plainIdentity(), QStringLiteral("tarvene-sync-x.json.gz"), QByteArray("nogzip")),
               FormatError);
}

TEST(SyncContainer, InflationStopsAtTheCap) {
  const QByteArray zeros(1 << 20, '\0');
  const QByteArray gz = gzipSyncPayload(zeros);
  EXPECT_EQ(gunzipSyncPayload(gz, zeros.size()).size(), zeros.size());  // exactly the cap is accepted
  try {
    // One byte under the real size of 1048576 has to fail, so the cap is inclusive; FAIL() is
    // reached if nothing is thrown.
    gunzipSyncPayload(gz, zeros.size() - 1);
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "풀린 동기화 파일이 너무 큽니다");
  }
}

}  // namespace
}  // namespace tarvene

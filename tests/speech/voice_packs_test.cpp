// Voice-pack extraction and its folders: unsafe stored names refused with no
// marker left, the Kokoro model joined in its listed order and checked, the
// Supertonic assets converted, packs that are views or hold more than a pack
// does refused, a marked folder left alone, pack keys that
// cannot name a folder hashed, and only the engine's own folders cleared.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <sqlite3.h>

#include "speech/voice_packs.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// A voice module: files(name, data) with the given rows; names are stored as raw bytes.
QString writePack(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& rows) {
  // The return codes are not looked at here; a test sees only what extractVoicePack makes of the
  // file. The path comes back so that a call can stand directly in the list of packs to extract.
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  sqlite3_exec(db, "CREATE TABLE files(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
  for (const auto& [name, data] : rows) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO files VALUES(?, ?)", -1, &st, nullptr);
    // The length is passed explicitly because one name holds a zero byte: with -1 SQLite would
    // stop there and store "a" instead of the three bytes. SQLITE_TRANSIENT makes SQLite copy the
    // bytes before the call returns.
    sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, data.constData(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return path;
}

// Gives six values that can be told apart, so a test can tell from a number which voice and
// position it came from. Base 10 yields 10, 11, 12, 13 for style_ttl and -10, -11 for style_dp.
QByteArray styleJson(float base) {
  return QStringLiteral("{\"style_ttl\":{\"dims\":[1,2,2],\"data\":[[[%1,%2],[%3,%4]]]},"
                        "\"style_dp\":{\"dims\":[1,1,2],\"data\":[[%5,%6]]}}")
      .arg(base).arg(base + 1).arg(base + 2).arg(base + 3).arg(-base).arg(-base - 1)
      .toUtf8();
}

TEST(VoicePacks, UnsafeNamesAbortTheExtractionWithoutAMarker) {
  const QByteArray names[] = {"../evil", "a/../../b", "a\\b", "C:x", "/abs", "", QByteArray("a\0b", 3), "dir/",
                              "a//b", "./a"};
  for (const QByteArray& bad : names) {
    SCOPED_TRACE(bad.toStdString());
    QTemporaryDir dir;
    // The harmless row is stored ahead of the bad one, so the refusal has to hold for the pack as
    // a whole and not just for a pack that starts badly.
    const QString pack = writePack(dir.filePath(QStringLiteral("p.sqlite")), {{"ok.txt", "1"}, {bad, "x"}});
    const QString key = dir.filePath(QStringLiteral("key"));
    try {
      extractVoicePack({pack}, key);
      ADD_FAILURE() << "accepted";
    } catch (const VoicePackError& e) {
      EXPECT_STREQ(e.what(), "Invalid voice resource path");
    }
    EXPECT_FALSE(QFile::exists(key + QStringLiteral("/.complete-v2")));
    // "../evil" taken relative to the key folder would land here, one level above it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil"))));
  }
  // The first two names must pass and the third must not: two dots in a row are refused even
  // inside a plain file name, where they would not climb out of a folder.
  for (const char* good : {"voice_styles/F1.json", "espeak-ng-data/en_dict", "a.b..c"})
    EXPECT_EQ(isSafeVoicePackName(QString::fromUtf8(good)), QString::fromUtf8(good) != QLatin1String("a.b..c"))
        << good;
}

TEST(VoicePacks, KokoroPartsAreJoinedInTheirListedOrderAndChecked) {
  QTemporaryDir dir;
  // The listed order is part2 then part1, the reverse of both the names and the stored rows. A
  // join by name or by row would give "first-second-" and miss the checksum.
  const QByteArray joined = "second-first-";
  const QByteArray sum = QCryptographicHash::hash(joined, QCryptographicHash::Sha256).toHex();
  auto pack = [&](const QByteArray& partsJson, const QByteArray& checksum) {
    return writePack(dir.filePath(QStringLiteral("k%1.sqlite").arg(QString::fromLatin1(checksum.left(4)))),
                     {{"kokoro.json", "{\"model_parts\":" + partsJson + ",\"model_sha256\":\"" + checksum + "\"}"},
                      {"model.onnx.part1", "first-"},
                      {"model.onnx.part2", "second-"}});
  };
  const QString key = dir.filePath(QStringLiteral("good"));
  extractVoicePack({pack("[\"model.onnx.part2\",\"model.onnx.part1\"]", sum)}, key);
  EXPECT_EQ(test::readFile(key + QStringLiteral("/model.onnx")), joined);
  EXPECT_TRUE(QFile::exists(key + QStringLiteral("/model.onnx.part1")));
  EXPECT_EQ(test::readFile(key + QStringLiteral("/.complete-v2")), QByteArray("ok"));

  struct Case {
    QByteArray parts, checksum;
    const char* error;
  };
  // Each case breaks one thing. The first lists good parts against a sum of the right length, 64
  // hex digits, but the wrong value; the other two carry the sum of the good model, so the refusal
  // must come from the part's name or from its not being a string.
  const Case cases[] = {
      {"[\"model.onnx.part2\",\"model.onnx.part1\"]", QByteArray(64, 'a'), "Voice model checksum mismatch"},
      {"[\"../model.onnx.part1\"]", sum, "Invalid voice model part"},
      {"[3]", sum, "Invalid voice model part"},
  };
  for (const Case& c : cases) {
    const QString bad = dir.filePath(QStringLiteral("bad"));
    // The cases share one folder, so it is cleared first; files left by the case before could
    // otherwise affect the next result.
    QDir(bad).removeRecursively();
    try {
      extractVoicePack({pack(c.parts, c.checksum)}, bad);
      ADD_FAILURE() << c.error;
    } catch (const VoicePackError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_FALSE(QFile::exists(bad + QStringLiteral("/.complete-v2")));
  }
}

TEST(VoicePacks, SupertonicAssetsAreConvertedAndAMarkedFolderIsLeftAlone) {
  QTemporaryDir dir;
  // Three numbers become three little-endian 32-bit integers, 12 bytes, at offsets 0, 4 and 8. -2
  // checks the sign, and 65536 would not fit in 16 bits.
  std::vector<std::pair<QByteArray, QByteArray>> rows{{"unicode_indexer.json", "[1,-2,65536]"}};
  const char* voices[] = {"F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"};
  // Voice i starts at i * 10, so F1 holds 0 to 3, F2 10 to 13 and M5 90 to 93 in its ttl values.
  for (int i = 0; i < 10; ++i) rows.push_back({QByteArray("voice_styles/") + voices[i] + ".json", styleJson(i * 10.0f)});
  // The second module overwrites a same-named file of the first.
  const QString first = writePack(dir.filePath(QStringLiteral("a.sqlite")), {{"unicode_indexer.json", "[9]"}});
  const QString second = writePack(dir.filePath(QStringLiteral("b.sqlite")), rows);
  const QString key = dir.filePath(QStringLiteral("key"));
  extractVoicePack({first, second}, key);
  const QByteArray index = test::readFile(key + QStringLiteral("/unicode_indexer.bin"));
  ASSERT_EQ(index.size(), 12);
  EXPECT_EQ(qFromLittleEndian<qint32>(index.constData() + 4), -2);
  EXPECT_EQ(qFromLittleEndian<qint32>(index.constData() + 8), 65536);
  const QByteArray voice = test::readFile(key + QStringLiteral("/voice.bin"));
  // The header is six 64-bit integers, 48 bytes. Ten voices with 2 x 2 ttl floats take 160 bytes
  // and ten with 1 x 2 dp floats take 80, which makes 288.
  ASSERT_EQ(voice.size(), 48 + 4 * 40 + 4 * 20);
  // The two shapes one after the other, with the leading 1 of each voice's own dims replaced by
  // the number of voices.
  const qint64 header[] = {10, 2, 2, 10, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(qFromLittleEndian<qint64>(voice.constData() + 8 * i), header[i]) << i;
  // F1's four floats fill bytes 48 to 63, so F2 begins at byte 64.
  EXPECT_FLOAT_EQ(qFromLittleEndian<float>(voice.constData() + 48 + 4 * 4), 10.0f);      // F2's first ttl value
  // The dp block follows all the ttl values, at byte 208. F1 has base 0, so its pair is 0 and -1,
  // and the second float sits at 212.
  EXPECT_FLOAT_EQ(qFromLittleEndian<float>(voice.constData() + 48 + 160 + 4), -1.0f);    // F1's second dp value
  // Marked: a second extraction touches nothing.
  QFile::remove(key + QStringLiteral("/voice.bin"));
  extractVoicePack({first, second}, key);
  EXPECT_FALSE(QFile::exists(key + QStringLiteral("/voice.bin")));
}

// A few KB of schema must not unpack into gigabytes: a pack is opened
// untrusted (its views do not run) and unpacks no more than its file holds.
TEST(VoicePacks, APackThatIsNotPlainStoredRowsIsRefusedBeforeWritingAnything) {
  struct Case {
    const char* what;
    const char* sql;
    // True where the refusal must come before the first file. The table with too many rows may be
    // written in part, so there only the limit on the number of files and the missing marker are
    // checked.
    bool nothingWritten;
  };
  const Case cases[] = {
      {"a view that makes its rows",
       "CREATE VIEW files AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
       "SELECT 'f' || i AS name, zeroblob(1024) AS data FROM n",
       true},
      {"more files than a pack holds",
       "CREATE TABLE files(name TEXT, data BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
       "WHERE i < 25000) INSERT INTO files SELECT 'f' || i, x'' FROM n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sqlite"));
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The SQL must succeed, or the refusal below could come from a half-made database instead of
    // from the shape under test.
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const QString key = dir.filePath(QStringLiteral("key"));
    EXPECT_THROW(extractVoicePack({path}, key), VoicePackError);
    // A key folder that was not created lists no files and passes as well; the bound matters for
    // the pack of 25000 rows.
    EXPECT_LE(QDir(key).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 20000);
    if (c.nothingWritten) {
      EXPECT_TRUE(QDir(key).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(key + QStringLiteral("/.complete-v2")));
  }
}

TEST(VoicePacks, KeysNameFoldersOnlyWhenPlainAndOnlyTheEnginesFoldersAreCleared) {
  // Letters, digits, single dots, hyphens and the plus sign are kept as they are, so an ordinary
  // version key stays readable as a folder name.
  EXPECT_EQ(voicePackFolderName(QStringLiteral("1.2.0-1.0+b1")), QStringLiteral("1.2.0-1.0+b1"));
  for (const char* raw : {"../../x", "1.0/..", "a b", "..", "1..2", "x\\y", ""}) {
    const QString name = voicePackFolderName(QString::fromUtf8(raw));
    EXPECT_TRUE(name.startsWith(QStringLiteral("k-"))) << raw;
    // The prefix k- and 24 more characters, whatever the length of the key, the empty one
    // included.
    EXPECT_EQ(name.size(), 26) << raw;
  }
  QTemporaryDir dir;
  const QString engine = dir.filePath(QStringLiteral("voice/supertonic"));
  for (const char* sub : {"old", "keep"}) QDir().mkpath(engine + QLatin1Char('/') + QLatin1String(sub));
  const QString outside = dir.filePath(QStringLiteral("outside"));
  QDir().mkpath(outside);
  test::writeFile(outside + QStringLiteral("/mine.txt"), "user data");
  // The linked folder is neither the one to keep nor one with contents of its own. A recursive
  // removal that went through the link would delete mine.txt.
  QFile::link(outside, engine + QStringLiteral("/linked"));
  removeOtherVoicePackFolders(engine, QStringLiteral("keep"));
  EXPECT_FALSE(QDir(engine + QStringLiteral("/old")).exists());
  EXPECT_TRUE(QDir(engine + QStringLiteral("/keep")).exists());
  EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/mine.txt"))) << "a link out of the cache is never followed";
}

}  // namespace
}  // namespace tarvene

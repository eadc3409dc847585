// The import pipeline end to end: checks, id choice, worker, recording, and
// that a failure leaves no file behind.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include "core/db/sqlite.h"
#include "import_fixtures.h"
#include "modules/import/bible_import.h"
#include "modules/import/bible_import_error.h"
#include "support/test_support.h"

using namespace tarvene;
using namespace tarvene::bibleimport;

namespace {

// Two books with three distinct verses: Genesis 1:1 and 1:2, and Revelation 22:21. Genesis 1:2 is
// given twice, so a good import reports 2 books, 3 verses and 1 skipped; a change to this text
// moves those counts in the tests.
const QByteArray kUsfm =
    "\\id GEN\n\\c 1\n\\v 1 In the beginning.\n\\v 2 The earth.\n\\v 2 again\n\\id REV\n\\c 22\n\\v 21 Amen.\n";

// Inputs go under in/ and results under modules/, so a listing of modules/ shows only what an
// import left behind. gtest builds a new fixture per test, which means files, known ids and
// recorded ids last from one run to the next inside a test but not beyond it.
class BibleImportTest : public ::testing::Test {
 protected:
  // The file name matters as much as the bytes: the import takes the default Bible name and a hint
  // of the format from it.
  QString source(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("in/") + name);
    tarvene::test::writeFile(path, bytes);
    return path;
  }
  QString modulesDir() const { return dir_.filePath(QStringLiteral("modules")); }
  // Built anew for each import, so changes to cancel_ must be made before run or failureOf is
  // called. The callbacks hold this and read known_ and failRecord_ when they are called, not when
  // the target is built.
  BibleImportTarget target() {
    BibleImportTarget t;
    t.modulesDir = modulesDir();
    // Only known_ is asked here, and record does not add to it. An id used by an earlier run of
    // the same test therefore has to be noticed in another way, such as by the file it left.
    t.isIdKnown = [this](const QString& id) { return known_.contains(id); };
    t.cancel = cancel_;
    // The co_return makes this lambda a coroutine, so the exception is kept in the task and comes
    // out where the task is awaited, not from the call itself. Nothing suspends in the body, so r
    // is used only while the call runs.
    t.record = [this](const BibleImportResult& r) -> QCoro::Task<> {
      if (failRecord_) throw std::runtime_error("registry is read-only");
      recorded_.append(r.id);
      co_return;
    };
    return t;
  }
  // For imports that should succeed. One that throws fails the test here, so expected failures go
  // through failureOf instead.
  BibleImportResult run(const QString& path, BibleImportOptions options = {}) {
    return tarvene::test::await(importBibleFile(path, std::move(options), target()));
  }
  // The failure text of an import, caught inside a coroutine so that the
  // waiting loop only ever sees a value.
  QCoro::Task<QString> failureTask(QString path, BibleImportOptions options) {
    try {
      co_await importBibleFile(path, std::move(options), target());
    } catch (const BibleImportError& e) {
      co_return e.message();
    } catch (const std::exception& e) {
      // The prefix tells an exception that merely passed through the import from one of its own
      // messages: a throwing recorder gives "other: registry is read-only".
      co_return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    // An empty text means the import went through, so comparing with a message also fails when
    // nothing was thrown.
    co_return QString();
  }
  QString failureOf(const QString& path, BibleImportOptions options = {}) {
    return tarvene::test::await(failureTask(path, std::move(options)));
  }
  // Stays default-constructed outside the cancellation test. It has to be given a flag by
  // makeCancelFlag before anything is stored through it.
  tarvene::CancelFlag cancel_;
  // Paths are relative to modules/ and folders are not listed, so an empty bible/ folder still
  // counts as nothing left. QDirIterator promises no order; the tests compare whole lists only
  // where at most one file is expected.
  QStringList filesInModules() const {
    QStringList files;
    for (QDirIterator it(modulesDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      files << QDir(modulesDir()).relativeFilePath(it.next());
    return files;
  }

  QTemporaryDir dir_;
  // Ids that isIdKnown reports as taken even though no module file exists for them.
  QSet<QString> known_;
  QStringList recorded_;
  // Makes record throw before it appends, so recorded_ stays as it was.
  bool failRecord_ = false;
};

TEST_F(BibleImportTest, ImportsAndRecordsAPersonalBible) {
  std::vector<double> progress;
  // Empty options let the import choose for itself: the name comes from the file name without its
  // extension, the language becomes "mul", and the id is made from the name.
  const auto result = tarvene::test::await(importBibleFile(source(QStringLiteral("World English.usfm"), kUsfm), {},
                                                           target(), [&progress](double f) { progress.push_back(f); }));
  // "World English" is put in lower case, its space becomes a hyphen, and "my-" goes in front.
  EXPECT_EQ(result.id, QStringLiteral("my-world-english"));
  EXPECT_EQ(result.name, QStringLiteral("World English"));
  EXPECT_EQ(result.language, QStringLiteral("mul"));
  EXPECT_EQ(result.format, QStringLiteral("USFM"));
  EXPECT_EQ(result.books, 2);
  EXPECT_EQ(result.verses, 3);
  // The second "\v 2" of Genesis is the skipped one; it is counted and does not add to the verses.
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(result.relativeFile, QStringLiteral("bible/my-world-english.sqlite"));
  EXPECT_EQ(recorded_, QStringList{result.id});
  EXPECT_EQ(filesInModules(), QStringList{result.relativeFile});
  EXPECT_EQ(result.sha256.size(), 64);
  // The hash has to describe the file as it finally stands on disk. Anything written to the
  // database after hashing would make the two differ. The 32 bytes of SHA-256 give the 64 hex
  // digits checked above.
  EXPECT_EQ(
      result.sha256,
      QString::fromLatin1(
          QCryptographicHash::hash(tarvene::test::readFile(result.filePath), QCryptographicHash::Sha256).toHex()));
  // Progress may still be on its way when the awaited import returns, so the test gives the last
  // value, 1.0, up to two seconds to arrive before it looks at the list.
  tarvene::test::waitUntil([&] { return !progress.empty() && progress.back() == 1.0; }, 2000);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0);

  // Reads the module back through its own connection, so the version and the verse count are those
  // stored in the file, not just those in the result.
  auto database = db::Database::open(result.filePath, db::OpenMode::Untrusted);
  EXPECT_EQ(database.scalarText("SELECT value FROM module_info WHERE key = 'version'"), result.version);
  EXPECT_EQ(database.scalarInt("SELECT COUNT(*) FROM verses"), 3);

  // The same name again gets the next free id; the first file stays.
  EXPECT_EQ(run(source(QStringLiteral("World English.usfm"), kUsfm)).id, QStringLiteral("my-world-english-2"));
}

// The calls build on one another: an id used by one run is taken for the next. Reordering or
// dropping a line changes the numbers expected after it.
TEST_F(BibleImportTest, UsesARequestedIdOnlyWhenItIsFree) {
  known_ = {QStringLiteral("kjv-installed")};
  const QString file = source(QStringLiteral("b.usfm"), kUsfm);
  // A free id that was asked for is used as it stands, without the "my-" prefix.
  EXPECT_EQ(run(file, {QStringLiteral("Name"), QStringLiteral(" en "), QStringLiteral("esv"), {}}).id,
            QStringLiteral("esv"));
  // The line above has just used "esv", so the request is dropped without an error and the id
  // comes from the name.
  EXPECT_EQ(run(file, {QStringLiteral("Name"), {}, QStringLiteral("esv"), {}}).id, QStringLiteral("my-name"));
  // This id has no file and is taken only through known_. The fallback "my-name" was used by the
  // previous line, so the number 2 is added.
  EXPECT_EQ(run(file, {QStringLiteral("Name"), {}, QStringLiteral("kjv-installed"), {}}).id,
            QStringLiteral("my-name-2"));
  // A request with a capital and a space is not accepted as an id. It is not repaired into
  // "bad-id" but replaced by the next free id from the name.
  EXPECT_EQ(run(file, {QStringLiteral("Name"), {}, QStringLiteral("Bad Id"), {}}).id, QStringLiteral("my-name-3"));
  // Spaces around the name and the language are trimmed before they are stored.
  const auto r = run(file, {QStringLiteral("  Spaced  "), QStringLiteral(" en "), {}, {}});
  EXPECT_EQ(r.name, QStringLiteral("Spaced"));
  EXPECT_EQ(r.language, QStringLiteral("en"));
}

TEST_F(BibleImportTest, FailuresLeaveNoFileBehind) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* message;
  };
  // Lengths are given where the bytes are not plain text. In legacy.txt, C5 opens a two-byte UTF-8
  // character but C2 cannot continue it, so decoding fails. bad.zip has the signature of a first
  // member and then filler, with no end record to find a directory by.
  const Case cases[] = {
      {"empty.txt", "", "성경 구절을 하나도 찾지 못했습니다. 지원하는 형식인지 확인해 주세요."},
      {"words.txt", "no verse here\n", "성경 구절을 하나도 찾지 못했습니다. 지원하는 형식인지 확인해 주세요."},
      {"legacy.txt", QByteArray("Gen 1:1 \xC5\xC2\xC3\xCA", 12),
       "글자 인코딩을 읽을 수 없습니다. 파일을 UTF-8로 저장한 뒤 다시 가져와 주세요."},
      {"locked.bblx", "not sqlite at all",
       "암호화되었거나 읽을 수 없는 성경 파일입니다. 잠기지 않은 파일만 가져올 수 있습니다."},
      {"bad.zip", QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x'), ".zip 파일이 손상되었습니다."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(source(QString::fromLatin1(c.name), c.bytes)), QString::fromUtf8(c.message)) << c.name;
    // Checked inside the loop, because the cases share one modules folder and the label should
    // name the case that left something.
    EXPECT_TRUE(filesInModules().isEmpty()) << c.name;
  }
  // A path that does not exist has its own message, separate from those about the content.
  EXPECT_EQ(failureOf(dir_.filePath(QStringLiteral("missing.usfm"))), QStringLiteral("파일을 찾을 수 없습니다"));
  EXPECT_TRUE(recorded_.isEmpty());
}

// A cancelled job's worker stops at its next check, in any reader, and
// leaves nothing behind; the same file imports when nobody cancels.
TEST_F(BibleImportTest, ACancelledImportStopsAndLeavesNothing) {
  // Two files with the same 50 chapters of 40 verses, one as a verse list and one as USFM, so that
  // two different readers are shown to obey the flag.
  QByteArray lines;
  for (int chapter = 1; chapter <= 50; ++chapter)
    for (int verse = 1; verse <= 40; ++verse)
      lines += "Gen " + QByteArray::number(chapter) + ":" + QByteArray::number(verse) + " text\n";
  QByteArray usfm = "\\id GEN\n";
  for (int chapter = 1; chapter <= 50; ++chapter) {
    usfm += "\\c " + QByteArray::number(chapter) + "\n";
    for (int verse = 1; verse <= 40; ++verse) usfm += "\\v " + QByteArray::number(verse) + " text\n";
  }
  const QString files[] = {source(QStringLiteral("list.txt"), lines), source(QStringLiteral("gen.usfm"), usfm)};
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    // Snapshots are needed because the second round starts with the first round's module and
    // recorded id already in place.
    const QStringList filesBefore = filesInModules();
    const QStringList recordedBefore = recorded_;
    cancel_ = tarvene::makeCancelFlag();
    // Raised before the import starts, so the outcome does not hang on how fast the worker gets
    // through the file.
    cancel_->store(true);
    EXPECT_EQ(failureOf(file), QStringLiteral("가져오기를 취소했습니다."));
    EXPECT_EQ(filesInModules(), filesBefore);
    EXPECT_EQ(recorded_, recordedBefore);
    cancel_->store(false);
    // With the flag lowered, the same file gives 50 × 40 = 2000 verses, which shows that the
    // refusal came from the flag and not from the text.
    EXPECT_EQ(run(file).verses, 2000);
  }
}

TEST_F(BibleImportTest, AFailedRecordingDeletesTheModuleFile) {
  failRecord_ = true;
  // The recorder's exception reaches the caller unchanged, not wrapped in a BibleImportError,
  // hence the "other: " prefix.
  EXPECT_EQ(failureOf(source(QStringLiteral("a.usfm"), kUsfm)), QStringLiteral("other: registry is read-only"));
  EXPECT_TRUE(filesInModules().isEmpty());
}

TEST_F(BibleImportTest, AFailedWriteLeavesNoPartFile) {
  // A folder where the module file should go makes the final move fail.
  QDir().mkpath(modulesDir() + QStringLiteral("/bible/my-a.sqlite.part/blocker"));
  // The name a.usfm leads to the id "my-a", which is why the folder made above lies in this
  // import's way. Renaming the source would miss it.
  const QString message = failureOf(source(QStringLiteral("a.usfm"), kUsfm));
  EXPECT_FALSE(message.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(modulesDir() + QStringLiteral("/bible/my-a.sqlite")));
  EXPECT_TRUE(filesInModules() == QStringList{QStringLiteral("bible/my-a.sqlite.part/blocker")} ||
              filesInModules().isEmpty());
  EXPECT_TRUE(recorded_.isEmpty());
}

TEST_F(BibleImportTest, SizeLimitIsTwoHundredMebibytes) {
  const QString exact = dir_.filePath(QStringLiteral("exact.txt"));
  QFile f(exact);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One byte over the limit is the smallest size that must be refused. Setting the length with
  // resize avoids building 200 MiB of data in memory.
  ASSERT_TRUE(f.resize(kMaxBibleFileBytes + 1));
  f.close();
  EXPECT_EQ(failureOf(exact), QStringLiteral("파일이 너무 큽니다 (200 MB까지)"));
  // parseBibleFile has to refuse the size by itself too, as it can be called without going through
  // importBibleFile.
  try {
    parseBibleFile(exact, {});
    FAIL();
  } catch (const BibleImportError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("파일이 너무 큽니다 (200 MB까지)"));
  }
}

TEST_F(BibleImportTest, MessagesFollowTheLanguageTheImportStartedIn) {
  // failureOf waits until the import has ended, so the switch back to Korean comes after the
  // message was made. The language must be put back, since other tests compare Korean texts.
  setUiLang(UiLang::en);
  const QString message = failureOf(source(QStringLiteral("none.txt"), "nothing"));
  setUiLang(UiLang::ko);
  // The Korean message for a file without verses contains this word, so its absence shows that the
  // other language was used.
  EXPECT_FALSE(message.contains(QStringLiteral("성경"))) << message.toStdString();
}

// The text is decoded as the file is read, a mebibyte at a time: a character
// cut by a piece's end comes out whole, and the UTF-16 forms and the
// byte-order mark read as they did from the whole file.
TEST_F(BibleImportTest, DecodesTheFileAsItReadsIt) {
  const QByteArray word = QString::fromUtf8("말씀").toUtf8();  // three bytes a character
  QByteArray straddling = "\\id GEN\n\\c 1\n";
  int v = 1;
  // Fills the text to within 4000 bytes of one mebibyte. A line here is at most 1808 bytes long,
  // so more than 2000 bytes stay free for the last verse and its padding count cannot turn
  // negative.
  for (; straddling.size() < (1 << 20) - 4000; ++v)
    straddling += "\\v " + QByteArray::number(v) + " " + QByteArray(1800, 'a') + "\n";
  const QByteArray last = "\\v " + QByteArray::number(v) + " ";
  // The run of b is sized so that the word starts at offset 1048575. The first byte of 말 is then
  // the last of the first mebibyte, and its other two bytes open the next piece. v still holds
  // this verse's number for the lookup below.
  straddling += last + QByteArray((1 << 20) - 1 - straddling.size() - last.size(), 'b') + word + " end\n";
  ASSERT_EQ(straddling.indexOf(word), (1 << 20) - 1);  // the piece ends after the first of its bytes

  // FF FE is the little-endian UTF-16 mark. utf16() gives code units in the machine's own byte
  // order, so the two agree on a little-endian machine; the length is doubled because append
  // counts bytes.
  QByteArray utf16 = "\xFF\xFE";
  const QString usfm = QStringLiteral("\\id GEN\n\\c 1\n\\v 1 In the beginning\n");
  utf16.append(reinterpret_cast<const char*>(usfm.utf16()), usfm.size() * 2);

  const ParsedBible cut = parseBibleFile(source(QStringLiteral("cut.usfm"), straddling), {});
  EXPECT_TRUE(bibleimport::test::verseText(cut, 1, 1, v).endsWith(QString::fromUtf8("b말씀 end")))
      << "a character across pieces";
  const ParsedBible wide = parseBibleFile(source(QStringLiteral("wide.usfm"), utf16), {});
  EXPECT_EQ(bibleimport::test::verseText(wide, 1, 1, 1), QStringLiteral("In the beginning"));
  // The three bytes in front are the UTF-8 byte-order mark. It must not end up in the text or hide
  // the \id that follows it.
  const ParsedBible marked = parseBibleFile(source(QStringLiteral("bom.usfm"), "\xEF\xBB\xBF" + usfm.toUtf8()), {});
  EXPECT_EQ(marked.verses.size(), 1u);
  EXPECT_EQ(bibleimport::test::verseText(marked, 1, 1, 1), QStringLiteral("In the beginning"));
}

TEST(ParseBibleText, ChoosesTheReaderByNameAndContent) {
  // The name says nothing here; the \id marker decides, even after a blank line and spaces.
  EXPECT_EQ(parseBibleText(QStringLiteral("x.txt"), QStringLiteral("\n  \\id GEN\n\\c 1\n\\v 1 a"), {}).format,
            QStringLiteral("USFM"));
  // The extension is enough without any \id, and its case does not matter.
  EXPECT_EQ(parseBibleText(QStringLiteral("x.SFM"), QStringLiteral("\\c 1"), {}).format, QStringLiteral("USFM"));
  EXPECT_EQ(parseBibleText(QStringLiteral("x.txt"), QStringLiteral("<osis><verse osisID=\"Gen.1.1\">a</verse>"), {})
                .verses.size(),
            1u);
  // An empty text still gets its format from the name and does not throw here. The complaint about
  // a file without verses belongs to the import.
  EXPECT_EQ(parseBibleText(QStringLiteral("x.osis"), QString(), {}).format, QStringLiteral("OSIS"));
  // The quotes keep the comma inside the verse text instead of starting a fifth column.
  EXPECT_EQ(parseBibleText(QStringLiteral("x.csv"), QStringLiteral("Gen,1,1,\"a, b\""), {}).verses.begin()->second,
            QStringLiteral("a, b"));
}

TEST_F(BibleImportTest, TellsModuleFilesFromBibleTexts) {
  const QString module = dir_.filePath(QStringLiteral("m.sqlite"));
  // The module_info table alone makes this a module file; it holds no rows and there are no
  // verses. The database is closed before the file is examined.
  auto database = db::Database::open(module, db::OpenMode::ReadWriteCreate);
  database.exec("CREATE TABLE module_info (key TEXT, value TEXT)");
  database.close();
  const QString mySword = dir_.filePath(QStringLiteral("b.bbl.mybible"));
  bibleimport::test::writeMySwordFile(mySword, {{1, 1, 1, "x"}});
  EXPECT_TRUE(isModuleFile(module));
  // Three bytes of gzip header under a .sqlite.gz name are enough, so the answer does not depend
  // on unpacking the file.
  EXPECT_TRUE(isModuleFile(source(QStringLiteral("m.sqlite.gz"), QByteArray("\x1F\x8B\x08", 3))));
  EXPECT_FALSE(isModuleFile(mySword));
  EXPECT_FALSE(isModuleFile(source(QStringLiteral("a.usfm"), kUsfm)));
  // A path with no file answers false and does not throw, so callers can ask before checking that
  // it exists.
  EXPECT_FALSE(isModuleFile(dir_.filePath(QStringLiteral("nothing"))));

  // The member is found by its name, inside a folder and in mixed case. Its content, a single "x",
  // is no database and plays no part.
  EXPECT_TRUE(
      zipHasModuleFile(source(QStringLiteral("m.zip"), bibleimport::test::makeZip({{"dir/KJV.SQLite.gz", "x"}}))));
  EXPECT_FALSE(zipHasModuleFile(source(QStringLiteral("u.zip"), bibleimport::test::makeZip({{"GEN.usfm", kUsfm}}))));
  // Bytes that are no zip also answer false; the error is left to the import itself.
  EXPECT_FALSE(zipHasModuleFile(source(QStringLiteral("junk.zip"), "PK junk")));
}

}  // namespace

// The import dialog's proposals: what the file says of itself, as OSIS and USFM put it.
TEST(DeclaredBibleInfo, ReadsTheOsisWorkTitleAndLanguageAndTheUsfmIdLine) {
  // The heads stop in mid-document, as when only the start of a file is read. The first work's
  // title wins over the later one and its &amp; is decoded. "kor-KR" becomes "ko", while the
  // private tag "x-klingon" gives nothing. For USFM, the name is what follows the book code on the
  // \id line, without the carriage return, so a bare "\id GEN" gives no name.
  const struct {
    const char* head;
    const char* name;
    const char* language;
  } cases[] = {
      {"<osis><osisText osisIDWork=\"KJV\" xml:lang=\"en\"><header><work osisWork=\"KJV\">\n  "
       "<title>King James Version &amp; Strongs</title></work><work osisWork=\"x\"><title>Other</title></work>",
       "King James Version & Strongs", "en"},
      {"<osis><osisText xml:lang=\"kor-KR\"><header><work><identifier>x</identifier></work>", "", "ko"},
      {"<osis><osisText xml:lang=\"x-klingon\">", "", ""},
      {"\\id GEN World English Bible (WEB)\r\n\\h Genesis\n\\c 1", "World English Bible (WEB)", ""},
      {"\\id GEN\n\\h Genesis", "", ""},
      {"1 1 1 In the beginning", "", ""},
  };
  for (const auto& c : cases) {
    const DeclaredBibleInfo info = declaredBibleInfoOfText(QString::fromUtf8(c.head));
    EXPECT_EQ(info.name, QString::fromUtf8(c.name)) << c.head;
    EXPECT_EQ(info.language, QString::fromLatin1(c.language)) << c.head;
  }
}

TEST(DeclaredBibleInfo, ReadsTheRealKingJamesOsisFile) {
  const QString kjv = QStringLiteral("/usr/share/bibledit/sources/kjv.xml");
  // The file comes from a system package, so the test is skipped where that is not installed.
  if (!QFile::exists(kjv)) GTEST_SKIP() << "bibledit-data not installed";
  const DeclaredBibleInfo info = declaredBibleInfo(kjv);
  EXPECT_EQ(info.name, QStringLiteral("King James Version (1769) with Strongs Numbers and Morphology"));
  EXPECT_EQ(info.language, QStringLiteral("en"));
}

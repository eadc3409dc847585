// Real Bibles shipped by Debian: the World English Bible in USFM, the King
// James Version in OSIS, SWORD exports, and foreign SQLite Bibles built from
// them. Each must import whole, with the right counts, into a module the
// reader and the search can open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/db/sqlite.h"
#include "import_fixtures.h"
#include "modules/import/bible_canon.h"
#include "modules/import/bible_import.h"
#include "modules/import/bible_zip_reader.h"
#include "support/test_support.h"

using namespace tarvene;
using namespace tarvene::bibleimport;
using namespace tarvene::bibleimport::test;

namespace {

// Both paths belong to system packages that may be absent; the tests check for them and skip
// instead of failing.
const QString kWebUsfmDir = QStringLiteral("/usr/share/bibledit/demo");
const QString kKjvOsis = QStringLiteral("/usr/share/bibledit/sources/kjv.xml");
// Verse count of the whole King James Version. The OSIS, zip, verse list and SQLite tests share
// it, so a verse lost on one route shows up against the others.
constexpr int kKjvVerses = 31102;

// The 66 canonical books of the World English Bible USFM folder.
QStringList webCanonFiles() {
  QStringList files;
  for (const QString& name : QDir(kWebUsfmDir).entryList({QStringLiteral("*.usfm")}, QDir::Files, QDir::Name)) {
    // For 20-PSAeng-web.usfm the part after the first dash is PSAeng-web.usfm, and its first three
    // letters give PSA.
    const QString code = name.section(QLatin1Char('-'), 1).left(3);
    // Works as a filter: a file whose code is not in this list is left out, so a complete folder
    // gives 66 paths.
    for (const char* usfm :
         {"GEN", "EXO", "LEV", "NUM", "DEU", "JOS", "JDG", "RUT", "1SA", "2SA", "1KI", "2KI", "1CH", "2CH",
          "EZR", "NEH", "EST", "JOB", "PSA", "PRO", "ECC", "SNG", "ISA", "JER", "LAM", "EZK", "DAN", "HOS",
          "JOL", "AMO", "OBA", "JON", "MIC", "NAM", "HAB", "ZEP", "HAG", "ZEC", "MAL", "MAT", "MRK", "LUK",
          "JHN", "ACT", "ROM", "1CO", "2CO", "GAL", "EPH", "PHP", "COL", "1TH", "2TH", "1TI", "2TI", "TIT",
          "PHM", "HEB", "JAS", "1PE", "2PE", "1JN", "2JN", "3JN", "JUD", "REV"})
      if (code == QLatin1String(usfm)) files << QDir(kWebUsfmDir).filePath(name);
  }
  // May be shorter than 66, or empty when the folder is missing, so the caller has to check the
  // size.
  return files;
}

// The temporary folder is static and shared by the whole suite, because GoogleTest makes a new
// fixture object for each test. Slow exports can then be reused, and the imported modules gather
// in one modules folder.
class RealDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = new QTemporaryDir; }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Runs a SWORD tool into a file of the temp folder (once per suite).
  static QString swordExport(const QString& tool, const QStringList& args, const QString& name) {
    const QString out = dir_->filePath(name);
    if (QFile::exists(out)) return out;
    // An empty path means the export is not available; the tests answer it with a skip, not a
    // failure.
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    QProcess p;
    // The tool prints the Bible on standard output. The redirection has to be set before start to
    // take effect.
    p.setStandardOutputFile(out);
    p.start(tool, args);
    // Waits up to two minutes. An empty file counts as failure too, so a tool that ends normally
    // without writing anything still leads to a skip.
    if (!p.waitForFinished(120000) || p.exitCode() != 0 || QFileInfo(out).size() == 0) return {};
    return out;
  }

  // Runs the import to its end and returns its result, so the tests can read like synchronous
  // code. The optional book names are needed only for sources that use unusual ones.
  BibleImportResult import(const QString& path, const ExtraBookNames& extra = {}) {
    BibleImportTarget target;
    target.modulesDir = dir_->filePath(QStringLiteral("modules"));
    // The language is fixed to en because English modules get the verses_fts table that
    // expectReadableModule queries; with zh, for instance, there would be none.
    return tarvene::test::await(importBibleFile(path, {QString(), QStringLiteral("en"), std::nullopt, extra}, target));
  }

  // Opens the module as the reader opens a foreign file and checks what the
  // reader and the search rely on.
  static void expectReadableModule(const BibleImportResult& r, const char* word) {
    auto database = db::Database::open(r.filePath, db::OpenMode::Untrusted);
    // The id inside the file must be the one the import reported, or the module could not be
    // matched to its result.
    EXPECT_EQ(database.scalarText("SELECT value FROM module_info WHERE key = 'id'"), r.id);
    EXPECT_TRUE(
        database.scalarText("SELECT value FROM module_info WHERE key = 'title'")->startsWith(QLatin1String("{")));
    // Compares the reported counts with the rows really written, so a result that merely repeats
    // the parser's numbers is not enough.
    EXPECT_EQ(database.scalarInt("SELECT COUNT(*) FROM verses"), r.verses);
    EXPECT_EQ(database.scalarInt("SELECT COUNT(DISTINCT book) FROM verses"), r.books);
    auto match = database.prepare("SELECT COUNT(*) FROM verses_fts WHERE verses_fts MATCH ?");
    // Same query form as in the writer test: a quoted word with a star, hence a prefix search.
    match.bind(1, QStringLiteral("\"%1\"*").arg(QLatin1String(word)));
    // A fatal check in a helper leaves only the helper, and the calling test goes on. COUNT gives
    // a row even without hits, so the real check on the word is the next line.
    ASSERT_TRUE(match.step());
    EXPECT_GT(match.integer(0), 0) << word;
  }

  static QTemporaryDir* dir_;
};
QTemporaryDir* RealDataTest::dir_ = nullptr;

TEST_F(RealDataTest, WorldEnglishBibleUsfmBooksZippedTogether) {
  // An incomplete folder would make the counts below meaningless, so anything but 66 files skips
  // the test.
  const QStringList files = webCanonFiles();
  if (files.size() != 66) TARVENE_SKIP_WITHOUT_DATA("World English Bible USFM not installed");
  std::vector<ZipEntry> entries;
  // Reverse order: the module must come out in canonical order anyway.
  for (auto it = files.crbegin(); it != files.crend(); ++it)
    entries.push_back({QStringLiteral("web/") + QFileInfo(*it).fileName(), tarvene::test::readFile(*it)});
  // The members lie in a web/ subfolder inside the zip, so the import must also find books that
  // are not at the top level.
  const QString zip = dir_->filePath(QStringLiteral("web-usfm.zip"));
  tarvene::test::writeFile(zip, makeZip(entries));

  const auto r = import(zip);
  EXPECT_EQ(r.format, QStringLiteral("USFM"));
  EXPECT_EQ(r.books, 66);
  // This translation's own count, four below kKjvVerses; the two must not be replaced by one
  // constant.
  EXPECT_EQ(r.verses, 31098);
  expectReadableModule(r, "shepherd");

  auto database = db::Database::open(r.filePath, db::OpenMode::Untrusted);
  // Id 1 has to be Genesis 1:1 even though Genesis was the last member of the zip, which shows
  // that ids are given after sorting.
  EXPECT_EQ(database.scalarText("SELECT text FROM verses WHERE id = 1"),
            QStringLiteral("In the beginning, God created the heavens and the earth."));
  auto john = database.prepare("SELECT text FROM verses WHERE book = 43 AND chapter = 3 AND verse = 16");
  ASSERT_TRUE(john.step());
  EXPECT_TRUE(john.text(0).startsWith(QStringLiteral("For God so loved the world"))) << john.text(0).toStdString();
  // No marker, attribute or note survives in any verse.
  EXPECT_EQ(database.scalarInt("SELECT COUNT(*) FROM verses WHERE text LIKE '%\\%' OR text LIKE '%|%' "
                               "OR text LIKE '%strong=%'"),
            0);
}

TEST_F(RealDataTest, WorldEnglishBibleSingleBook) {
  const QString psalms = QDir(kWebUsfmDir).filePath(QStringLiteral("20-PSAeng-web.usfm"));
  if (!QFile::exists(psalms)) TARVENE_SKIP_WITHOUT_DATA("World English Bible USFM not installed");
  // Calls the parser directly and writes no module, so a failure here points at the USFM reading
  // and not at the zip or the database.
  const auto bible = parseBibleFile(psalms, {});
  EXPECT_EQ(countBooks(bible), 1);
  EXPECT_EQ(bible.verses.size(), 2461u);
  EXPECT_EQ(verseText(bible, 19, 23, 1), QStringLiteral("Yahweh is my shepherd: I shall lack nothing."));
}

TEST_F(RealDataTest, KingJamesVersionOsisFromTheBibleEditorData) {
  if (!QFile::exists(kKjvOsis)) TARVENE_SKIP_WITHOUT_DATA("bibledit-data not installed");
  // Goes through the full import, from the format detection to the finished module file.
  const auto r = import(kKjvOsis);
  EXPECT_EQ(r.format, QStringLiteral("OSIS"));
  EXPECT_EQ(r.books, 66);
  EXPECT_EQ(r.verses, kKjvVerses);
  expectReadableModule(r, "begotten");
  auto database = db::Database::open(r.filePath, db::OpenMode::Untrusted);
  EXPECT_EQ(database.scalarText("SELECT text FROM verses WHERE id = 1"),
            QStringLiteral("In the beginning God created the heaven and the earth."));
  // The source closes word elements right before punctuation; no blank may appear there.
  EXPECT_EQ(database.scalarInt("SELECT count(*) FROM verses WHERE text LIKE '% ,%' OR text LIKE '% .%' "
                               "OR text LIKE '% ;%' OR text LIKE '% :%'"),
            0);
}

TEST_F(RealDataTest, KingJamesVersionExportedWithMod2osisAlsoAsPerBookZip) {
  const QString osis =
      swordExport(QStringLiteral("mod2osis"), {QStringLiteral("engKJV2006eb")}, QStringLiteral("kjv.osis.xml"));
  // Covers both a missing tool and a missing SWORD module, since swordExport returns an empty path
  // for either.
  if (osis.isEmpty()) TARVENE_SKIP_WITHOUT_DATA("mod2osis or the KJV SWORD module missing");
  const auto whole = import(osis);
  EXPECT_EQ(whole.books, 66);
  EXPECT_EQ(whole.verses, kKjvVerses);
  expectReadableModule(whole, "Jehovah");

  // The same Bible cut into one OSIS file per book and zipped, a common layout:
  // every book must come in, not only the first member.
  const QString text = QString::fromUtf8(tarvene::test::readFile(osis));
  // Everything before the first book is the header, which each of the cut files needs again to be
  // a document of its own.
  const qsizetype bodyStart = text.indexOf(QLatin1String("<div type=\"book\""));
  // Guards the cut: with no book found the position would be -1, and the pieces below would be
  // nonsense.
  ASSERT_GT(bodyStart, 0);
  const QString head = text.left(bodyStart);
  std::vector<ZipEntry> entries;
  qsizetype at = bodyStart;
  while (at >= 0) {
    // Searches from one past the current book, or it would find the same start tag again and never
    // advance. After the last book it gives -1, which ends the loop.
    const qsizetype next = text.indexOf(QLatin1String("<div type=\"book\""), at + 1);
    // A length of -1 makes mid run to the end of the text, which is what the last book needs.
    const QString book = text.mid(at, next < 0 ? -1 : next - at);
    // Split at the quotation marks, field 1 of the start tag is the word book and field 3 the
    // value of the next attribute, which serves as the member name.
    const QString code = book.section(QLatin1Char('"'), 3, 3);
    entries.push_back({code + QStringLiteral(".xml"), (head + book + QStringLiteral("</osisText></osis>")).toUtf8()});
    at = next;
  }
  // Checks the cutting itself, so that a wrong count after the import can be blamed on the import.
  ASSERT_EQ(entries.size(), 66u);
  const QString zip = dir_->filePath(QStringLiteral("kjv-books.zip"));
  tarvene::test::writeFile(zip, makeZip(entries));
  // The result must equal that of the single file: the same Bible in 66 pieces may neither lose
  // nor double a verse.
  const auto zipped = import(zip);
  EXPECT_EQ(zipped.format, QStringLiteral("OSIS"));
  EXPECT_EQ(zipped.books, 66);
  EXPECT_EQ(zipped.verses, kKjvVerses);
}

TEST_F(RealDataTest, KingJamesVersionVerseListFromMod2vpl) {
  const QString vpl = swordExport(QStringLiteral("mod2vpl"), {QStringLiteral("engKJV2006eb"), QStringLiteral("1")},
                                  QStringLiteral("kjv.vpl.txt"));
  if (vpl.isEmpty()) TARVENE_SKIP_WITHOUT_DATA("mod2vpl or the KJV SWORD module missing");
  // SWORD writes "I Samuel", "II Kings", "III John", "Revelation of John": names the import job
  // brings from the core module's aliases; without them those books are
  // counted as skipped lines.
  EXPECT_EQ(import(vpl).books, 48);
  ExtraBookNames roman;
  const char* numbered[] = {"Samuel",        "Kings",   "Chronicles", "Corinthians",
                            "Thessalonians", "Timothy", "Peter",      "John"};
  // Runs parallel to numbered, giving the canon number of the first book of each name. Both arrays
  // and the loop bound of 8 must change together.
  const int firstBook[] = {9, 11, 13, 46, 52, 54, 60, 62};
  for (int i = 0; i < 8; ++i) {
    roman.append({QStringLiteral("I ") + QLatin1String(numbered[i]), firstBook[i]});
    // The second book directly follows the first in the canon: I Samuel is 9 and II Samuel 10, I
    // John is 62 and II John 63. III John has no pair and is added on its own as 64.
    roman.append({QStringLiteral("II ") + QLatin1String(numbered[i]), firstBook[i] + 1});
  }
  roman.append({QStringLiteral("III John"), 64});
  roman.append({QStringLiteral("Revelation of John"), 66});
  const auto r = import(vpl, roman);
  EXPECT_EQ(r.format, QStringLiteral("Text"));
  EXPECT_EQ(r.books, 66);
  EXPECT_EQ(r.verses, kKjvVerses);
  // Skipped lines are expected even with the complete names, so this must not be tightened to
  // zero.
  EXPECT_GT(r.skipped, 0);  // book and chapter headings (verse 0) are counted, not stored
  expectReadableModule(r, "beginning");
}

TEST_F(RealDataTest, ForeignSqliteBiblesBuiltFromTheKingJamesVersion) {
  if (!QFile::exists(kKjvOsis)) TARVENE_SKIP_WITHOUT_DATA("bibledit-data not installed");
  // Parsed once and used as the source of the three foreign files, so a difference in the results
  // can only come from the SQLite layout or its markup.
  const ParsedBible kjv = parseBibleFile(kKjvOsis, {});
  std::vector<FixtureVerse> plain, rtf, myBible;
  for (const auto& [key, text] : kjv.verses) {
    // The map key packs book, chapter and verse into one value; these take it apart again.
    const int b = keyBook(key), c = keyChapter(key), v = keyVerse(key);
    // Each layout gets a piece of its own markup around the clean text. If the reader left it in,
    // the comparison with Genesis 1:1 at the end would fail.
    plain.push_back({b, c, v, text + QStringLiteral("<CM>")});
    // The verse number stands in a superscript RTF group, as if printed in the text, and must
    // vanish together with the group.
    rtf.push_back({b, c, v, QStringLiteral("{\\super %1} ").arg(v) + text + QStringLiteral("\\par")});
    // MyBible counts books in its own way, for example 10 for Genesis and 460 for Malachi. The
    // table starts at index 0, while canon numbers start at 1.
    myBible.push_back({myBibleBookNumbers()[b - 1], c, v, text + QStringLiteral("<S>1</S>")});
  }
  const struct {
    const char* file;
    // A reference, not a copy of some 31,000 rows; the vectors above must live as long as the
    // cases do.
    const std::vector<FixtureVerse>& rows;
    bool myBibleLayout;
    const char* format;
  } cases[] = {{"kjv.bbl.mybible", plain, false, "MySword"},
               {"kjv.bblx", rtf, false, "e-Sword"},
               {"kjv.SQLite3", myBible, true, "MyBible"}};
  for (const auto& c : cases) {
    const QString path = dir_->filePath(QString::fromLatin1(c.file));
    // e-Sword and MySword files share one table layout here and differ only in the file name and
    // the markup, so one writer serves both.
    c.myBibleLayout ? writeMyBibleFile(path, c.rows) : writeMySwordFile(path, c.rows);
    const auto r = import(path);
    EXPECT_EQ(r.format, QLatin1String(c.format)) << c.file;
    // The whole extension is cut, including the double .bbl.mybible, so three different files give
    // the same name.
    EXPECT_EQ(r.name, QStringLiteral("kjv")) << c.file;
    EXPECT_EQ(r.books, 66) << c.file;
    EXPECT_EQ(r.verses, kKjvVerses) << c.file;
    // Every source verse is valid and occurs once, so here, unlike in the verse list test, even
    // one skipped row is an error.
    EXPECT_EQ(r.skipped, 0) << c.file;
    auto database = db::Database::open(r.filePath, db::OpenMode::Untrusted);
    EXPECT_EQ(database.scalarText("SELECT text FROM verses WHERE id = 1"),
              QStringLiteral("In the beginning God created the heaven and the earth."))
        << c.file;
  }
}

}  // namespace

// MySword, e-Sword and MyBible files, and the markup of their verse texts.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/db/sqlite.h"
#include "import_fixtures.h"
#include "modules/import/bible_import_error.h"
#include "modules/import/sqlite_bible_reader.h"

using namespace tarvene;
using namespace tarvene::bibleimport;
using namespace tarvene::bibleimport::test;

namespace {

class SqliteBibleReaderTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  // The second argument is the path in lower case, so that a name like web.BBLX is still
  // recognised by its extension. The first keeps the real spelling, which a case-sensitive file
  // system needs to open the file.
  static ParsedBible read(const QString& p) { return readSqliteBible(p, p.toLower()); }
  // Gives the message of the import error, or an empty string when reading succeeds, so a check
  // for a phrase fails in that case. Other exceptions pass through and fail the test.
  static QString failureOf(const QString& p) {
    try {
      read(p);
    } catch (const BibleImportError& e) {
      return e.message();
    }
    return {};
  }
  QTemporaryDir dir_;
};

TEST_F(SqliteBibleReaderTest, MySwordTextLosesNotesTitlesAndTags) {
  const QString file = path(QStringLiteral("kjv.bbl.mybible"));
  // Notes from RF to Rf and titles from TS to Ts go with their content, while the single tags
  // WH7225 and CM vanish alone. Book 70 is outside the canon and is the one skipped row.
  writeMySwordFile(file, {{1, 1, 1, "In the<RF q=*>a footnote<Rf> beginning<WH7225> God<CM>"},
                          {1, 1, 2, "<TS>Heading<Ts>And &amp; the earth"},
                          {70, 1, 1, "beyond the canon"}});
  const auto bible = read(file);
  EXPECT_EQ(bible.format, QStringLiteral("MySword"));
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("In the beginning God"));
  EXPECT_EQ(verseText(bible, 1, 1, 2), QStringLiteral("And & the earth"));
  EXPECT_EQ(bible.skipped, 1);
}

TEST_F(SqliteBibleReaderTest, ESwordIsToldByItsNameAndReadAsRtf) {
  const QString file = path(QStringLiteral("web.BBLX"));
  // The superscript verse number goes with its group and the paragraph mark turns into a blank.
  // Hex e9 is é, and the question mark after each Unicode escape is a fallback for old readers
  // that must be swallowed.
  writeMySwordFile(file, {{43, 3, 16, "{\\super 16} For God\\par so lov\\'e9d \\u8220?the\\u8221? world"}});
  const auto bible = read(file);
  EXPECT_EQ(bible.format, QStringLiteral("e-Sword"));
  EXPECT_EQ(verseText(bible, 43, 3, 16), QStringLiteral("For God so lovéd \u201Cthe\u201D world"));
}

TEST_F(SqliteBibleReaderTest, MyBibleNumbersMapOntoTheCanon) {
  const QString file = path(QStringLiteral("x.SQLite3"));
  // Content in S and f tags is dropped, and the line break becomes a blank so the words around it
  // do not run together. Book 10 maps to 1, 460 to 39 and 730 to 66; 170 is Tobit, has no place
  // among the 66 and is skipped.
  writeMyBibleFile(file, {{10, 1, 1, "In<S>7225</S> the beginning<br/>God<f>[1]</f>"},
                          {170, 1, 1, "Tobit"},
                          {460, 1, 1, "Malachi"},
                          {730, 22, 21, "Revelation"}});
  const auto bible = read(file);
  EXPECT_EQ(bible.format, QStringLiteral("MyBible"));
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("In the beginning God"));
  EXPECT_EQ(verseText(bible, 39, 1, 1), QStringLiteral("Malachi"));
  EXPECT_EQ(verseText(bible, 66, 22, 21), QStringLiteral("Revelation"));
  EXPECT_EQ(bible.skipped, 1);
}

// A file with both tables must give one clear answer: the Bible table wins over the verses table.
TEST_F(SqliteBibleReaderTest, BothLayoutsReadAsMySword) {
  const QString file = path(QStringLiteral("both.sqlite"));
  writeMySwordFile(file, {{1, 1, 1, "from Bible"}});
  auto database = db::Database::open(file, db::OpenMode::ReadWrite);
  database.exec("CREATE TABLE verses (book_number, chapter, verse, text); INSERT INTO verses VALUES (10,1,1,'x')");
  // Closed first, because the reader opens the file by itself.
  database.close();
  EXPECT_EQ(read(file).format, QStringLiteral("MySword"));
}

TEST_F(SqliteBibleReaderTest, RowsOfTheWrongTypes) {
  const QString file = path(QStringLiteral("types.mybible"));
  writeMySwordFile(file, {{1, 1, 1, "good"}});
  auto database = db::Database::open(file, db::OpenMode::ReadWrite);
  // Text as a book number and 1.5 as a chapter are neither converted nor rounded. Each row is
  // counted as skipped, and the good row survives.
  database.exec("INSERT INTO Bible VALUES ('one', 1, 2, 'book is text'); INSERT INTO Bible VALUES (1, 1.5, 3, 'x')");
  database.close();
  const auto bible = read(file);
  EXPECT_EQ(bible.verses.size(), 1u);
  EXPECT_EQ(bible.skipped, 2);

  database = db::Database::open(file, db::OpenMode::ReadWrite);
  // A blob in the text column is treated differently from a wrong number: it refuses the whole
  // file, with a message that speaks of encryption.
  database.exec("INSERT INTO Bible VALUES (1, 1, 4, x'00ff')");
  database.close();
  EXPECT_TRUE(failureOf(file).contains(QStringLiteral("암호화")));
}

TEST_F(SqliteBibleReaderTest, RefusesOtherDatabasesAndDamagedFiles) {
  const QString module = path(QStringLiteral("module.sqlite"));
  auto database = db::Database::open(module, db::OpenMode::ReadWriteCreate);
  // This is the layout of the program's own modules. The table is called verses as in MyBible, but
  // it has book where MyBible has book_number, so the name alone must not decide.
  database.exec(
      "CREATE TABLE module_info (key TEXT, value TEXT); CREATE TABLE verses (id, book, chapter, verse, text)");
  database.close();
  EXPECT_TRUE(failureOf(module).contains(QStringLiteral("성경 표를 찾지 못했습니다")));

  const QString damaged = path(QStringLiteral("damaged.bblx"));
  QFile f(damaged);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The explicit length of 16 keeps the zero byte that ends the SQLite signature. The file thus
  // passes for a database at first sight, and the failure comes from the garbage behind it.
  f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\xAB'));
  f.close();
  EXPECT_TRUE(failureOf(damaged).contains(QStringLiteral("암호화")));
}

TEST_F(SqliteBibleReaderTest, HostileTableNamesAreOnlyData) {
  // A table whose name would end the pragma and start a statement of its own.
  const QString file = path(QStringLiteral("hostile.mybible"));
  writeMySwordFile(file, {{1, 1, 1, "still read"}});
  auto database = db::Database::open(file, db::OpenMode::ReadWrite);
  // Inside a quoted SQL name two quotes stand for one, so the table's real name contains a single
  // quote followed by the DROP statement.
  database.exec("CREATE TABLE \"x\"\"); DROP TABLE Bible; --\" (a)");
  database.close();
  EXPECT_EQ(verseText(read(file), 1, 1, 1), QStringLiteral("still read"));
  // Opened read-only, so this look cannot change the file whose Bible table it checks.
  database = db::Database::open(file, db::OpenMode::ReadOnly);
  EXPECT_TRUE(database.tableExists(QStringLiteral("Bible")));
}

TEST(RtfToText, DropsSuperscriptGroupsAndControlWords) {
  // The first group goes although the superscript word is not its first control word. RTF writes
  // Unicode as signed 16-bit numbers, so -4064 is 65536 - 4064 = 61472, or F020. Double blanks
  // stay here; addVerse joins them later.
  EXPECT_EQ(rtfToText(QStringLiteral("{\\cf2\\super 3}{\\b Word}\\pard\\plain  x\\u-4064?y")),
            QStringLiteral("Word  x\uF020y"));
  // The superscript ends with its own group, so the b after the inner brace is kept.
  EXPECT_EQ(rtfToText(QStringLiteral("{{\\super a}b}")), QStringLiteral("b"));
}

}  // namespace

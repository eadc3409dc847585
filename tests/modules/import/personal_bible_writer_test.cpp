// The personal Bible module file as the reader and the search open it.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/db/sqlite.h"
#include "modules/import/personal_bible_writer.h"

using namespace tarvene;
using namespace tarvene::bibleimport;

namespace {

// Builds real module files in a temporary folder and hands them back opened, so the tests look at
// what is on disk and not at the writer's own state.
class PersonalBibleWriterTest : public ::testing::Test {
 protected:
  // Verses go in as Revelation, Genesis, John on purpose: the order in the file must come from the
  // writer, not from the calls.
  db::Database write(const QString& language, const QString& name = QStringLiteral("Test Bible")) {
    ParsedBible bible{QStringLiteral("USFM"), {}, 0};
    addVerse(bible, 66, 22, 21, QStringLiteral("The grace of the Lord Jesus Christ be with all."));
    addVerse(bible, 1, 1, 1, QStringLiteral("In the beginning God created the heavens."));
    addVerse(bible, 43, 3, 16, QStringLiteral("For God so loved the world."));
    // The counter gives each call a file of its own, so a test may write more than one module.
    const QString path = dir_.filePath(QStringLiteral("%1.sqlite").arg(++count_));
    // These are six strings in a row: creation time, id, language, source, name and version.
    // Swapping two of them still compiles; the module_info checks on id, source and title would
    // show some such mix-ups.
    writePersonalBible(path, bible,
                       {QStringLiteral("2025-03-07T09:15:02.123"), QStringLiteral("my-test"), language,
                        QStringLiteral("web.usfm"), name, QStringLiteral("2025.3.7.091502")});
    return db::Database::open(path, db::OpenMode::Untrusted);
  }
  // Gives a null string when the key is missing, so a comparison with a non-empty value fails
  // instead of reading a row that is not there.
  static QString info(db::Database& database, const char* key) {
    auto st = database.prepare("SELECT value FROM module_info WHERE key = ?");
    st.bind(1, key);
    return st.step() ? st.text(0) : QString();
  }
  // Outlives the databases that the test bodies hold as locals, so the files are closed before the
  // folder is deleted.
  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(PersonalBibleWriterTest, WritesTheModuleInfoTheReaderNeeds) {
  auto database = write(QStringLiteral("en"));
  QStringList keys;
  // Ordering by rowid gives the order of insertion, so this pins the sequence of the keys as well
  // as the set.
  auto st = database.prepare("SELECT key FROM module_info ORDER BY rowid");
  while (st.step()) keys << st.text(0);
  EXPECT_EQ(keys, (QStringList{"id", "type", "title", "language", "license", "distributable", "personal",
                               "versification", "direction", "requires", "search", "schema_version", "version",
                               "created_at", "source", "format"}));
  EXPECT_EQ(info(database, "id"), QStringLiteral("my-test"));
  // The one given name is stored under both interface languages, whatever the language of the
  // Bible is.
  EXPECT_EQ(info(database, "title"), QStringLiteral("{\"ko\":\"Test Bible\",\"en\":\"Test Bible\"}"));
  // Values are plain text in the table, lists as JSON and flags as the word true.
  EXPECT_EQ(info(database, "requires"), QStringLiteral("[\"core\"]"));
  EXPECT_EQ(info(database, "personal"), QStringLiteral("true"));
  EXPECT_EQ(info(database, "format"), QStringLiteral("USFM"));
  EXPECT_EQ(info(database, "source"), QStringLiteral("web.usfm"));
}

TEST_F(PersonalBibleWriterTest, WritesVersesInCanonicalOrderWithAnIndex) {
  auto database = write(QStringLiteral("en"));
  auto st = database.prepare("SELECT id, book, chapter, verse FROM verses ORDER BY id");
  std::vector<std::array<int, 4>> rows;
  while (st.step()) rows.push_back({st.integer(0), st.integer(1), st.integer(2), st.integer(3)});
  ASSERT_EQ(rows.size(), 3u);
  // Ids run from 1 in canonical order: Genesis gets 1 and Revelation 3, although Revelation was
  // added first.
  EXPECT_EQ(rows[0], (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_EQ(rows[2], (std::array<int, 4>{3, 66, 22, 21}));

  // Column 3 of a query plan row is its readable detail. The query reads one chapter in verse
  // order, which the index on book, chapter and verse can answer without a scan or a sort.
  auto plan =
      database.prepare("EXPLAIN QUERY PLAN SELECT text FROM verses WHERE book = 43 AND chapter = 3 ORDER BY verse");
  ASSERT_TRUE(plan.step());
  EXPECT_TRUE(plan.text(3).contains(QStringLiteral("USING INDEX verses_book_chapter_verse")))
      << plan.text(3).toStdString();
  // Genesis 1:1 is already in the table, so a second row for it must be refused.
  EXPECT_THROW(database.exec("INSERT INTO verses (book, chapter, verse, text) VALUES (1, 1, 1, 'x')"), db::SqliteError);
}

TEST_F(PersonalBibleWriterTest, FullTextIndexAnswersMatch) {
  auto database = write(QStringLiteral("en"));
  // Rows of the full text table carry the id of their verse as rowid, and this join depends on it.
  // If the two numberings drifted apart, a hit would show the wrong verse.
  auto st = database.prepare(
      "SELECT v.book, v.chapter, v.verse FROM verses_fts f JOIN verses v ON v.id = f.rowid "
      "WHERE verses_fts MATCH ? ORDER BY v.id");
  // Quotes make each word literal and the star turns it into a prefix. FTS5 joins the two with an
  // implicit AND, so only John 3:16 matches.
  st.bind(1, "\"loved\"* \"world\"*");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.integer(0), 43);
  EXPECT_FALSE(st.step());
}

// One language code with the module_info values it must lead to. The fields search and fts have to
// agree: "like" goes with no full text table, "fts5 unicode61" with one.
struct LanguageCase {
  const char* language;
  const char* direction;
  const char* search;
  bool fts;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.language; }

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from Test
// and a second Test base would be ambiguous.
class WriterLanguageTest : public PersonalBibleWriterTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(WriterLanguageTest, LanguageDecidesDirectionAndSearch) {
  const auto& c = GetParam();
  auto database = write(QString::fromLatin1(c.language));
  EXPECT_EQ(info(database, "direction"), QLatin1String(c.direction)) << c.language;
  EXPECT_EQ(info(database, "search"), QLatin1String(c.search)) << c.language;
  EXPECT_EQ(database.tableExists(QStringLiteral("verses_fts")), c.fts) << c.language;
}

// Only the part before the dash counts, so ar-EG behaves as ar and zh-Hant as zh. The match is
// exact otherwise: upper-case ZH is not taken for zh, and mul is a code of its own. Chinese,
// Japanese, Thai and Burmese are written without blanks between words, which unicode61 needs to
// find them; they get "like" instead.
INSTANTIATE_TEST_SUITE_P(
    Languages, WriterLanguageTest,
    ::testing::Values(LanguageCase{"he", "rtl", "fts5 unicode61", true},
                      LanguageCase{"ar-EG", "rtl", "fts5 unicode61", true}, LanguageCase{"zh", "ltr", "like", false},
                      LanguageCase{"zh-Hant", "ltr", "like", false}, LanguageCase{"ja", "ltr", "like", false},
                      LanguageCase{"th", "ltr", "like", false}, LanguageCase{"my", "ltr", "like", false},
                      LanguageCase{"ZH", "ltr", "fts5 unicode61", true},
                      LanguageCase{"mul", "ltr", "fts5 unicode61", true},
                      LanguageCase{"ko", "ltr", "fts5 unicode61", true}));

TEST_F(PersonalBibleWriterTest, TitleIsJsonEvenForQuotesAndHangul) {
  auto database = write(QStringLiteral("ko"), QStringLiteral("개역 \"한글\""));
  const QString title = info(database, "title");
  // The JSON must be compact, with no blank after the colon. The name itself holds no colon, so a
  // hit could only come from the formatting.
  EXPECT_FALSE(title.contains(QLatin1String(": ")));
  // Parsing the title back proves that the quotes inside the name were escaped.
  const auto json = QJsonDocument::fromJson(title.toUtf8()).object();
  EXPECT_EQ(json.value(QStringLiteral("ko")).toString(), QStringLiteral("개역 \"한글\""));
  EXPECT_EQ(json.value(QStringLiteral("en")).toString(), QStringLiteral("개역 \"한글\""));
  // The ko key comes first. QJsonObject keeps its keys sorted and would put en ahead, so
  // serialising one such object would break this.
  EXPECT_TRUE(title.startsWith(QStringLiteral("{\"ko\":")));
}

}  // namespace

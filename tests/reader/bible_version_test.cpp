/*
 * Writes small SQLite Bible modules into a temporary folder, opens them with BibleVersion::open
 * and checks what the reader gets back: metadata and flags, verse text, counts and ruby. The flow
 * is the same in the module tests: fill in a BibleFixture, let the test class write it to disk,
 * open that file and compare. Broken modules must fail at opening with LocalizedError, whereas bad
 * ruby in a single row costs only that row its reading. The last tests need no file and check ruby
 * segments and the folding of language codes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "bible_fixture.h"
#include "core/l10n/localize.h"
#include "reader/data/bible_version.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::BibleFixture;

// Gives each test its own temporary folder. The folder is deleted with the test object, which
// happens after the test body has ended and its handles have been released.
class BibleVersionTest : public ::testing::Test {
 protected:
  // The file name comes from the fixture's id, so fixtures left with the default id share one
  // path. A test that needs two modules side by side must set an id or write to a path of its own.
  QString write(const BibleFixture& fixture) { return fixture.write(dir.filePath(fixture.id + ".sqlite")); }
  std::shared_ptr<BibleVersion> open(const BibleFixture& fixture) { return BibleVersion::open(write(fixture)); }
  QTemporaryDir dir;
};

// A module that states nothing but titles falls back to left-to-right, an empty language and all
// flags off. The second module supplies the keys and must override those defaults.
TEST_F(BibleVersionTest, ReadsMetadataWithDefaults) {
  BibleFixture plain;
  plain.titles = {{"en", "Plain"}, {"ko", "평이"}};
  auto version = open(plain);
  EXPECT_EQ(version->id, "test");
  EXPECT_EQ(version->titles.at("ko"), "평이");
  EXPECT_EQ(version->direction, "ltr");
  EXPECT_EQ(version->language, "");
  EXPECT_FALSE(version->attribution);
  EXPECT_FALSE(version->searchLike);
  EXPECT_FALSE(version->hasWords);
  EXPECT_FALSE(version->hasStrongTags);
  EXPECT_FALSE(version->rubyKind);

  BibleFixture full;
  full.info = {{"direction", "rtl"}, {"language", "hbo"}, {"attribution", "Public domain"}, {"search", "like"}};
  version = open(full);
  EXPECT_EQ(version->direction, "rtl");
  EXPECT_EQ(version->language, "hbo");
  EXPECT_EQ(version->attribution, "Public domain");
  EXPECT_TRUE(version->searchLike);
  // The value "like" sets one search flag only; the two flags come from the same key and exclude
  // each other.
  EXPECT_FALSE(version->searchAccentInsensitive);
}

// The search value is compared with case, so "LIKE" sets neither flag. An unknown value such as
// "fts" is accepted and also leaves both flags off.
TEST_F(BibleVersionTest, SearchFlagsMatchExactValuesOnly) {
  const struct {
    const char* value;
    bool like;
    bool accent;
  } cases[] = {{"like", true, false},
               {"accent-insensitive", false, true},
               {"LIKE", false, false},
               {"Accent-Insensitive", false, false},
               {"fts", false, false}};
  for (const auto& c : cases) {
    BibleFixture fixture;
    fixture.info = {{"search", QString::fromUtf8(c.value)}};
    auto version = open(fixture);
    EXPECT_EQ(version->searchLike, c.like) << c.value;
    EXPECT_EQ(version->searchAccentInsensitive, c.accent) << c.value;
  }
}

// The flags follow different rules: a words table counts only once it has a row, while a
// strong_tags table counts even when empty. For ruby, a pinyin table wins outright, and a ruby
// table counts only if module_info marks it as furigana.
TEST_F(BibleVersionTest, TablePresenceFlagsAndRubyPrecedence) {
  const struct {
    const char* name;
    bool pinyin, ruby, words, wordsRow, strong;
    std::optional<QString> rubyInfo;
    bool hasWords, hasStrong;
    std::optional<RubyKind> kind;
  } cases[] = {
      {"pinyin wins over furigana", true, true, false, false, false, "furigana", false, false, RubyKind::pinyin},
      {"ruby table marked furigana", false, true, false, false, false, "furigana", false, false, RubyKind::furigana},
      {"ruby table without the key", false, true, false, false, false, std::nullopt, false, false, std::nullopt},
      {"ruby table with another value", false, true, false, false, false, "pinyin", false, false, std::nullopt},
      {"empty words table", false, false, true, false, false, std::nullopt, false, false, std::nullopt},
      {"words with a row", false, false, true, true, false, std::nullopt, true, false, std::nullopt},
      {"empty strong_tags table", false, false, false, false, true, std::nullopt, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    BibleFixture fixture;
    fixture.pinyinTable = c.pinyin;
    fixture.rubyTable = c.ruby;
    fixture.wordsTable = c.words;
    fixture.wordsRow = c.wordsRow;
    fixture.strongTagsTable = c.strong;
    // A row without a value leaves the key out of module_info altogether. That differs from
    // storing NULL, which makes opening fail.
    if (c.rubyInfo) fixture.info["ruby"] = *c.rubyInfo;
    auto version = open(fixture);
    EXPECT_EQ(version->hasWords, c.hasWords) << c.name;
    EXPECT_EQ(version->hasStrongTags, c.hasStrong) << c.name;
    EXPECT_EQ(version->rubyKind, c.kind) << c.name;
  }
}

TEST_F(BibleVersionTest, OpeningFailsOnBrokenModules) {
  const auto expectFailure = [&](const BibleFixture& fixture, const char* why) {
    // Written outside the EXPECT_THROW, so an exception while the fixture is being built cannot
    // pass for the failure expected from opening.
    const QString path = write(fixture);
    EXPECT_THROW(BibleVersion::open(path), LocalizedError) << why;
  };
  BibleFixture noId;
  noId.writeId = false;
  expectFailure(noId, "no id");
  BibleFixture arrayTitle;
  arrayTitle.rawTitle = "[\"Title\"]";
  expectFailure(arrayTitle, "title not an object");
  BibleFixture textTitle;
  textTitle.rawTitle = "KJV";
  expectFailure(textTitle, "title not JSON");
  // A key that is present with NULL is an error, although a missing language key simply reads as
  // an empty string.
  BibleFixture nullValue;
  nullValue.info = {{"language", std::nullopt}};
  expectFailure(nullValue, "NULL value");
  BibleFixture noInfo;
  noInfo.moduleInfoTable = false;
  expectFailure(noInfo, "no module_info");

  // A missing file must be reported, not replaced: SQLite can create an empty database when it is
  // asked to open a path that does not exist.
  EXPECT_THROW(BibleVersion::open(dir.filePath("missing.sqlite")), LocalizedError);
  const QString junk = dir.filePath("junk.sqlite");
  // SQLite may notice a file without its header only at the first read, so opening has to read
  // something before it can succeed.
  test::writeFile(junk, QByteArray("this is not a database at all, just some bytes"));
  EXPECT_THROW(BibleVersion::open(junk), LocalizedError);
}

TEST_F(BibleVersionTest, VerseLookupsAndCounts) {
  BibleFixture fixture;
  // Book 43 is added before book 1, yet the numbers come back in ascending order because they are
  // held in a std::set.
  fixture.chapter(43, 3, 36).chapter(1, 1, 31);
  auto version = open(fixture);
  EXPECT_EQ(version->readBookNumbers(), (std::set<int>{1, 43}));
  EXPECT_EQ(version->readVerseCount(43, 3), 36);
  // Asking for something absent is not an error: a missing chapter counts 0 verses, a missing
  // verse gives no text and a missing chapter gives no rows.
  EXPECT_EQ(version->readVerseCount(43, 4), 0);
  EXPECT_EQ(version->lookupVerseText(43, 3, 16), "43:3:16");
  EXPECT_FALSE(version->lookupVerseText(43, 3, 37));
  const auto rows = version->readChapterVerses(43, 3);
  ASSERT_EQ(rows.size(), 36u);
  EXPECT_EQ(rows.front().verse, 1);
  EXPECT_EQ(rows.back().verse, 36);
  EXPECT_FALSE(rows.front().ruby);
  EXPECT_TRUE(version->readChapterVerses(2, 1).empty());

  version->close();
  version->close();  // a second close does nothing
  EXPECT_FALSE(version->isOpen());

  BibleFixture empty;
  empty.id = "empty";
  // A module without verses still opens and reports no books. Its own id keeps it away from the
  // file of the first fixture.
  EXPECT_TRUE(open(empty)->readBookNumbers().empty());
}

// The reader keeps its read lock on a module for as long as the handle is
// open: other readers of the same file (the search, the comparison, a second
// window of the same version) read beside it, and an update moved into place
// over the path is what a handle opened afterwards reads.
TEST_F(BibleVersionTest, HandlesOnOneFileReadSideBySideAndAReplacementIsReadByTheNextOpen) {
  BibleFixture fixture;
  fixture.chapter(43, 3, 36);
  const QString path = write(fixture);
  auto reader = BibleVersion::open(path);
  ASSERT_EQ(reader->lookupVerseText(43, 3, 16), "43:3:16");
  auto other = BibleVersion::open(path);
  EXPECT_EQ(other->lookupVerseText(43, 3, 17), "43:3:17");
  EXPECT_EQ(reader->readChapterVerses(43, 3).size(), 36u);

  BibleFixture update;
  // The extra argument is a prefix to the generated text: verse 16 reads "new 43:3:16" here and
  // "43:3:16" in the first file, which shows which file a handle is reading.
  update.chapter(43, 3, 36, QStringLiteral("new"));
  const QString staged = update.write(dir.filePath(QStringLiteral("staged.sqlite")));
  // QFile::rename does not overwrite an existing target, so the old file has to go before the
  // staged one can take its path.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(staged, path));
  auto reopened = BibleVersion::open(path);
  EXPECT_EQ(reopened->lookupVerseText(43, 3, 16), "new 43:3:16");
  EXPECT_EQ(reader->lookupVerseText(43, 3, 16), "43:3:16");  // the old handle reads the file it opened
}

// Pinyin is split at single blanks and paired with the code points of the verse. If the two counts
// differ, the row keeps its text but gets no ruby, since the readings could land on the wrong
// characters.
TEST_F(BibleVersionTest, ChapterRowsCarryReadablePinyinOnly) {
  BibleFixture fixture;
  fixture.pinyinTable = true;
  fixture.verses = {
      {1, 1, 1, "起初神", "qǐ chū shén"}, {1, 1, 2, "地是空", "dì shì"},  // one syllable short
      {1, 1, 3, "光，好", "guāng _ hǎo"},                                 // "_" marks a code point without reading
      {1, 1, 4, "无读音", std::nullopt},                                  // no pinyin row
      {1, 1, 5, "𠀀字", "a zì"},           // a code point outside the BMP is one syllable
      {1, 1, 6, "两  空", "liǎng  kōng"},  // two blanks give an empty syllable
  };
  auto version = open(fixture);
  const auto rows = version->readChapterVerses(1, 1);
  ASSERT_EQ(rows.size(), 6u);
  ASSERT_TRUE(rows[0].ruby);
  EXPECT_EQ(rows[0].ruby->at(1), (RubySegment{"初", "chū"}));
  // Three characters, 地是空, against the two syllables "dì shì".
  EXPECT_FALSE(rows[1].ruby);
  ASSERT_TRUE(rows[2].ruby);
  EXPECT_EQ(rows[2].ruby->at(1), (RubySegment{"，", ""}));
  EXPECT_FALSE(rows[3].ruby);
  ASSERT_TRUE(rows[4].ruby);
  // The first character takes two UTF-16 units in a QString. Counting units would give three
  // against two syllables and drop the ruby; counting code points gives two against two.
  EXPECT_EQ(rows[4].ruby->at(0).base, QString::fromUtf8("𠀀"));
  EXPECT_FALSE(rows[5].ruby) << "four code points against three syllables";
}

// Furigana is a JSON array whose items are plain strings or [base, reading] pairs, and the bases
// joined together must spell the verse text. Each verse after the first departs from that form in
// one way.
TEST_F(BibleVersionTest, MalformedFuriganaHidesOnlyItsVerse) {
  BibleFixture fixture;
  fixture.rubyTable = true;
  fixture.info["ruby"] = "furigana";
  fixture.verses = {
      {1, 1, 1, "初めに神が", R"([["初","はじ"],"めに",["神","かみ"],"が"])"},
      {1, 1, 2, "天と地", R"([["天","てん"],"と",["池","ち"]])"},  // bases misspell the text
      {1, 1, 3, "光あれ", "not json"},
      {1, 1, 4, "闇", R"({"base":"闇"})"},
      {1, 1, 5, "夕", R"([["夕"]])"},
      {1, 1, 6, "朝", R"([["朝","あさ","extra"]])"},
  };
  auto version = open(fixture);
  const auto rows = version->readChapterVerses(1, 1);
  ASSERT_EQ(rows.size(), 6u) << "one bad row must not hide the chapter";
  ASSERT_TRUE(rows[0].ruby);
  EXPECT_EQ(*rows[0].ruby, (std::vector<RubySegment>{{"初", "はじ"}, {"めに", ""}, {"神", "かみ"}, {"が", ""}}));
  // Indexes 1 to 4 are verses 2 to 5: bases that spell 天と池 for 天と地, text that is not JSON, an
  // object in place of an array, and a pair without its reading.
  for (int i : {1, 2, 3, 4}) EXPECT_FALSE(rows[i].ruby) << "verse " << i + 1;
  ASSERT_TRUE(rows[5].ruby);
  // Items beyond base and reading are ignored, so a pair with an extra string still counts.
  EXPECT_EQ(rows[5].ruby->front(), (RubySegment{"朝", "あさ"}));
  EXPECT_EQ(rows[3].text, "闇");
}

TEST(RubySegmentTest, EqualityHashAndText) {
  const RubySegment a{"神", "shén"};
  const RubySegment b{"神", "shén"};
  EXPECT_EQ(a, b);
  // Equal segments must hash alike, or they would be taken for different keys in a QHash or QSet.
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, (RubySegment{"神", "shen"}));
  EXPECT_EQ(rubySegmentText(a), "神(shén)");
  EXPECT_EQ(rubySegmentText({"，", ""}), "，");
}

// The code is lowercased and cut at the first hyphen, and "hbo" and "heb" both become "he".
// Ancient Greek "grc" stays as it is, and an empty code stays empty.
TEST(NormalizeBibleLanguageTest, Cases) {
  const std::pair<const char*, const char*> cases[] = {{"zh-Hant", "zh"}, {"HBO", "he"}, {"heb", "he"}, {"he-IL", "he"},
                                                       {"", ""},          {"en", "en"},  {"grc", "grc"}};
  for (const auto& [code, expected] : cases) EXPECT_EQ(normalizeBibleLanguage(code), expected) << code;
}

}  // namespace
}  // namespace tarvene

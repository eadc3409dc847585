// The topical index: the reading rules on a small module that shows each
// fault, and the bundled Nave's index installed through the real registry
// (skipped when the module library was not built).
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "modules/module_handles.h"
#include "modules/module_install.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "search/search_host.h"
#include "search/search_session.h"
#include "search/search_sources.h"
#include "search/topical_index.h"
#include "search_fixture.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::UiLanguage;

// topics, lines and refs as the module format has them, filled by each test.
class TopicalIndexFixture : public ::testing::Test {
 protected:
  // Builds the file anew for each test. The connection is local and closes on return, so the
  // helpers below open the finished file with no writer left on it. The id row in module_info is
  // needed, because an index whose id is not text refuses to open.
  void SetUp() override {
    path = dir.path() + QStringLiteral("/topics.sqlite");
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    db.exec(
        "CREATE TABLE module_info (key TEXT, value TEXT);"
        "INSERT INTO module_info VALUES ('id', 'topics-test');"
        "CREATE TABLE topics (id INTEGER PRIMARY KEY, name TEXT, name_ko TEXT, size INTEGER);"
        "CREATE TABLE lines (id INTEGER PRIMARY KEY, topic INTEGER, depth INTEGER, text TEXT, text_ko TEXT,"
        " see TEXT, rank INTEGER);"
        "CREATE TABLE refs (line INTEGER, book INTEGER, chapter INTEGER, verse INTEGER, end_chapter INTEGER,"
        " end_verse INTEGER, ord INTEGER);");
  }
  // Writes through a connection of its own that closes on return. It may also run while an index
  // is already open on the file, as the Chinese names test does for its last rows.
  void exec(const char* sql) {
    auto db = db::Database::open(path, db::OpenMode::ReadWrite);
    db.exec(sql);
  }
  // Opens the file by its path, without a controller or registry, so a test here needs no
  // installed module. Changes to the table layout belong before this call.
  std::shared_ptr<TopicalIndex> index() { return TopicalIndex::open(path); }

  QTemporaryDir dir;
  QString path;
};

// Joins the topic's name and the line's text in the order of the hits, so one list comparison
// checks both which lines were found and how they rank. A line that could not be read has an empty
// text and shows as "GOOD/".
QStringList lineTexts(const std::vector<VerseTopicHit>& hits) {
  QStringList out;
  for (const auto& h : hits) out << h.topic.name + "/" + h.line.text;
  return out;
}

TEST(TopicRefs, RangeLabelsAndContainment) {
  // The open end of a range is a translated word, so the label depends on the interface language.
  // The language is set for this scope, and the inner block sets Korean over it.
  UiLanguage ui(UiLang::en);
  struct Case {
    // The five numbers are book, chapter, verse, end chapter and end verse. A verse of 0 stands
    // for the whole chapter, and an end verse of 0 after a numbered start verse means up to the
    // end of the end chapter.
    TopicRef ref;
    QString label;
  };
  // The label shortens whatever both ends share: 3:16 to 3:16 gives "3:16", 3:16 to 3:18 gives
  // "3:16-18", and only a change of chapter repeats the chapter, as in "3:16-4:2". The book is not
  // part of the label.
  const Case cases[] = {
      {{43, 3, 16, 3, 16}, "3:16"},
      {{43, 3, 16, 3, 18}, "3:16-18"},
      {{43, 3, 16, 4, 2}, "3:16-4:2"},
      {{43, 3, 0, 3, 0}, "3"},
      {{43, 3, 0, 5, 0}, "3-5"},
      // To the end of the last chapter, which the reference does not number.
      {{43, 3, 16, 4, 0}, "3:16-4:end"},
      {{43, 3, 16, 3, 0}, "3:16-end"},
  };
  for (const Case& c : cases) EXPECT_EQ(refRangeLabel(c.ref), c.label);
  {
    UiLanguage ko(UiLang::ko);
    EXPECT_EQ(refRangeLabel({43, 3, 16, 4, 0}), QStringLiteral("3:16-4:끝"));
  }

  struct Contains {
    TopicRef ref;
    int book, chapter, verse;
    bool in;
  };
  // Places compare by chapter first and verse second. In 3:30-4:2 the verse 4:1 is inside although
  // 1 is less than 30, while 3:29 falls before the start and 4:3 after the end. An end verse of 0
  // leaves the last chapter open, so 3:16 to 4:0 holds 4:54, and chapters 2 to 4 hold 3:1. Another
  // book with the same numbers never matches.
  const Contains contains[] = {
      {{43, 3, 16, 3, 16}, 43, 3, 16, true},  {{43, 3, 16, 3, 16}, 43, 3, 17, false},
      {{43, 3, 16, 3, 16}, 42, 3, 16, false}, {{43, 3, 0, 3, 0}, 43, 3, 36, true},
      {{43, 3, 0, 3, 0}, 43, 4, 1, false},    {{43, 3, 30, 4, 2}, 43, 4, 1, true},
      {{43, 3, 30, 4, 2}, 43, 3, 29, false},  {{43, 3, 30, 4, 2}, 43, 4, 3, false},
      {{43, 3, 16, 4, 0}, 43, 4, 54, true},   {{43, 2, 0, 4, 0}, 43, 3, 1, true},
  };
  for (const Contains& c : contains) {
    // The label and the verse go into the failure message, since the loop would otherwise not tell
    // which row failed.
    EXPECT_EQ(refContainsVerse(c.ref, c.book, c.chapter, c.verse), c.in)
        << refRangeLabel(c.ref).toStdString() << " " << c.chapter << ":" << c.verse;
  }
}

TEST_F(TopicalIndexFixture, VerseTopicsRankExactThenVersesThenNarrowThenLarge) {
  // Every line here has a reference holding John 3:16, each of a different kind: a whole chapter,
  // 3:1-36 in both the small and the large topic, the verse alone beside an unrelated 1:1, and a
  // line matching by two of its three ranges.
  exec(
      "INSERT INTO topics VALUES (1, 'SMALL', NULL, 2), (2, 'LARGE', '큰 주제', 50);"
      "INSERT INTO lines VALUES (10, 1, 0, 'chapter', NULL, NULL, 0), (11, 1, 0, 'wide', NULL, '[]', 1),"
      " (12, 2, 1, 'wide too', NULL, '[1]', 0), (13, 2, 0, 'exact', 'ko', NULL, 1), (14, 1, 0, 'twice', NULL, NULL, 2);"
      "INSERT INTO refs VALUES (10, 43, 3, 0, 3, 0, 0), (11, 43, 3, 1, 3, 36, 0), (12, 43, 3, 1, 3, 36, 0),"
      " (13, 43, 3, 16, 3, 16, 0), (13, 43, 1, 1, 1, 1, 1), (14, 43, 3, 14, 3, 18, 0), (14, 43, 3, 10, 3, 20, 1),"
      " (14, 43, 3, 17, 3, 17, 2);");
  auto idx = index();
  const auto hits = topicsOfVerse(*idx, 43, 3, 16);
  // The single verse comes first, then 3:14-18 with 5 verses, then the two ranges of 36 verses,
  // where the topic of size 50 goes before the one of size 2, and the whole chapter last. The line
  // that matches by both 3:14-18 and 3:10-20 is listed once.
  EXPECT_EQ(lineTexts(hits),
            (QStringList{"LARGE/exact", "SMALL/twice", "LARGE/wide too", "SMALL/wide", "SMALL/chapter"}));
  ASSERT_EQ(hits.size(), 5u);
  EXPECT_EQ(hits[0].topic.nameKo, QStringLiteral("큰 주제"));
  EXPECT_EQ(hits[0].line.textKo, QStringLiteral("ko"));
  EXPECT_EQ(hits[0].line.refs.size(), 2u);  // every reference of the line, not only the matching one
  // 3:17 does not hold the verse asked for, yet it is returned with the line's two matching
  // ranges.
  EXPECT_EQ(hits[1].line.refs.size(), 3u);
  EXPECT_EQ(hits[2].line.see, std::vector<int>{1});
  EXPECT_TRUE(hits[3].line.see.empty());  // "[]"
  EXPECT_TRUE(hits[4].line.see.empty());  // NULL
  // A verse that no reference holds gives an empty list, not an error.
  EXPECT_TRUE(topicsOfVerse(*idx, 43, 4, 1).empty());
}

TEST_F(TopicalIndexFixture, AtMostSixtyLinesOfAVerse) {
  // Line n refers to 23:1 up to 23:(1 + n), so all 70 lines hold verse 1 and each is one verse
  // wider than the line before. The width alone therefore fixes the expected order.
  exec(
      "INSERT INTO topics VALUES (1, 'MANY', NULL, 70);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70)"
      " INSERT INTO lines SELECT i, 1, 0, 'line ' || i, NULL, NULL, i FROM n;"
      "INSERT INTO refs SELECT id, 19, 23, 1, 23, 1 + id, 0 FROM lines;");
  auto idx = index();
  const auto hits = topicsOfVerse(*idx, 19, 23, 1);
  ASSERT_EQ(hits.size(), 60u);
  EXPECT_EQ(hits.front().line.text, "line 1");  // the narrowest first
  EXPECT_EQ(hits.back().line.text, "line 60");
}

TEST_F(TopicalIndexFixture, AMalformedRowSpoilsOnlyItsOwnLineOrTopic) {
  // Each bad value breaks a different rule: a "see" that is not JSON, one with a fraction, one
  // that is an object, one holding text instead of a number, a line without text, a topic without
  // a name and a Korean name stored as a blob.
  exec(
      "INSERT INTO topics VALUES (1, 'GOOD', NULL, 3), (2, NULL, NULL, 9), (3, 'GOOD TOO', NULL, 1),"
      " (4, 'GOOD BUT KOREAN NAME A BLOB', x'07', 5);"
      "INSERT INTO lines VALUES (1, 1, 0, 'fine', NULL, '[3]', 0), (2, 1, 0, 'bad see', NULL, 'not json', 1),"
      " (3, 1, 0, 'fractional see', NULL, '[1.5]', 2), (4, 1, 0, 'object see', NULL, '{\"a\":1}', 3),"
      " (5, 1, 0, NULL, NULL, NULL, 4), (6, 2, 0, 'nameless topic', NULL, NULL, 0), (7, 3, 0, 'text see', NULL, '[\"2\"]', 0);"
      "INSERT INTO refs VALUES (1, 1, 1, 1, 1, 1, 0), (2, 1, 1, 1, 1, 1, 0), (6, 1, 1, 1, 1, 1, 0), (7, 1, 1, 1, 1, 1, 0);");
  auto idx = index();
  const auto lines = topicLines(*idx, 1);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_FALSE(lines[0].error);
  EXPECT_EQ(lines[0].text, "fine");
  EXPECT_EQ(lines[0].see, std::vector<int>{3});
  // The four bad lines keep their places by rank and carry an error each, so the count stays at
  // five and the good first line is untouched.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].error) << i;
  {
    UiLanguage en(UiLang::en);
    // The error is a finished text, made in the interface language while the line is read. That is
    // why the lines are read again inside this scope.
    EXPECT_TRUE(topicLines(*idx, 1)[1].error->startsWith("This entry of the topical index cannot be read"));
  }

  // The nameless topic is left out of the search and the verse's topics; the rest list.
  QStringList names;
  for (const Topic& t : searchTopics(*idx, "", 10)) names << t.name;
  // The topic with the blob as its Korean name is missing too. Its size of 5 would otherwise put
  // it ahead of GOOD, since an empty query lists the largest topics first.
  EXPECT_EQ(names, (QStringList{"GOOD", "GOOD TOO"}));
  EXPECT_FALSE(topicById(*idx, 2));
  const auto hits = topicsOfVerse(*idx, 1, 1, 1);
  // All the references are the same single verse, so the topic's size decides: GOOD with 3 before
  // GOOD TOO with 1. The unreadable lines stay in the list with an empty text instead of
  // disappearing from the verse.
  EXPECT_EQ(lineTexts(hits), (QStringList{"GOOD/fine", "GOOD/", "GOOD TOO/"}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_TRUE(hits[1].line.error);
  EXPECT_TRUE(hits[2].line.error);
}

// A crafted file cannot make a topic cost many times its size: past what a
// real index needs, a value is refused, a topic gives its first lines and says
// the rest is left out, a line of endless references or "see" list is marked.
TEST_F(TopicalIndexFixture, AnOversizedTopicIsReadOnlyAsFarAsARealOneGoes) {
  // SQLite's printf repeats a character as often as the precision says, which makes a text of
  // 3,000,000 characters and a "see" list of 3,001 numbers out of short statements. The ids from
  // 100001 on stay clear of those SQLite hands out to the 20,050 generated lines.
  exec(
      "INSERT INTO topics VALUES (1, 'MANY', NULL, 1), (2, 'HUGE', NULL, 1), (3, 'LONG LISTS', NULL, 1);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20050)"
      " INSERT INTO lines (topic, depth, text, rank) SELECT 1, 0, 'line ' || x, x FROM c;"
      "INSERT INTO lines VALUES (100001, 2, 0, printf('%.3000000c', 'a'), NULL, NULL, 0);"
      "INSERT INTO lines VALUES (100002, 3, 0, 'endless see', NULL, '[' || replace(printf('%.3000c', 'x'), 'x', '1,') || '1]', 0);"
      "INSERT INTO lines VALUES (100003, 3, 0, 'endless refs', NULL, NULL, 1);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10001)"
      " INSERT INTO refs SELECT 100003, 1, 1, 1, 1, 1, x FROM c;");
  auto idx = index();
  UiLanguage en(UiLang::en);
  const auto many = topicLines(*idx, 1);
  // The 20,000 lines that are kept are followed by one more entry that only carries the notice, so
  // index 19999 is the last real line and the back is the message.
  ASSERT_EQ(many.size(), 20001u);
  EXPECT_EQ(many[19999].text, "line 20000");
  ASSERT_TRUE(many.back().error);
  EXPECT_EQ(*many.back().error, "This topic has too many entries; only the first 20000 are shown.");
  // An oversized value fails the whole call with an exception, unlike a malformed row, which is
  // only marked. The catch block is used because the message shown to the user is checked as well.
  try {
    (void)topicLines(*idx, 2);
    ADD_FAILURE() << "a 3 MB value was read";
  } catch (const std::exception&) {
    // The current exception can be taken only inside the handler; outside it the pointer would be
    // null.
    EXPECT_EQ(errorText(std::current_exception()), "The file holds an entry too large to read.");
  }
  const auto lists = topicLines(*idx, 3);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_TRUE(lists[0].error);
  EXPECT_TRUE(lists[1].error);
  // A line with too many references gives none of them, not the first part, so a caller cannot
  // take a cut list for a complete one.
  EXPECT_TRUE(lists[1].refs.empty());
}

TEST_F(TopicalIndexFixture, SearchOrdersExactThenPrefixThenLargestAndEscapesWildcards) {
  // The sizes are chosen so that a wrong rule shows: 1000 SURE and MYXNAME are larger than the
  // names that hold the real wildcard character, and would be listed first if the character were
  // not escaped.
  exec(
      "INSERT INTO topics VALUES (1, 'PRAYER', '기도', 700), (2, 'LORD''S PRAYER', NULL, 2), (3, 'PRAYERFULNESS', NULL, 5),"
      " (4, '100% SURE', NULL, 1), (5, '1000 SURE', NULL, 9), (6, 'MY_NAME', NULL, 1), (7, 'MYXNAME', NULL, 3);");
  auto idx = index();
  auto names = [&](const QString& q, int limit = 10) {
    QStringList out;
    for (const Topic& t : searchTopics(*idx, q, limit)) out << t.name;
    return out;
  };
  // The spaces around the query and its small letters make no difference. PRAYER is the exact
  // name, PRAYERFULNESS begins with the query, and LORD'S PRAYER only contains it.
  EXPECT_EQ(names(" prayer "), (QStringList{"PRAYER", "PRAYERFULNESS", "LORD'S PRAYER"}));
  EXPECT_EQ(names("기도"), QStringList{"PRAYER"});
  // Unescaped, the percent sign would stand for any text and 1000 SURE would match as well.
  EXPECT_EQ(names("100%"), QStringList{"100% SURE"});
  // Unescaped, an underscore stands for any one character and would match every name in the table.
  EXPECT_EQ(names("_"), QStringList{"MY_NAME"});
  // The empty query goes by size alone, 700, then 9, then 5, and stops at the limit of 3.
  EXPECT_EQ(names("", 3), (QStringList{"PRAYER", "1000 SURE", "PRAYERFULNESS"}));
}

// An index written before topics had Chinese names has no name_zh column: it
// still reads and searches (the fixture above is of that form); one that has
// it is searched by it, and each language shows its own name.
TEST_F(TopicalIndexFixture, ChineseNamesAreSearchedAndEachLanguageShowsItsOwnName) {
  // The column has to exist before the index is opened and before the rows of five values are
  // inserted. The second topic has neither a Korean nor a Chinese name, to show what is displayed
  // then.
  exec(
      "ALTER TABLE topics ADD COLUMN name_zh TEXT;"
      "INSERT INTO topics VALUES (1, 'FAITH', '믿음', 766, '信心'), (2, 'FAITHFULNESS', NULL, 40, NULL);");
  auto idx = index();
  ASSERT_TRUE(idx->hasChineseNames());
  const auto found = searchTopics(*idx, QStringLiteral("信心"), 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "FAITH");
  EXPECT_EQ(found[0].nameZh, QStringLiteral("信心"));
  ASSERT_TRUE(topicById(*idx, 1));
  EXPECT_EQ(topicById(*idx, 1)->nameZh, QStringLiteral("信心"));

  // The topics are read once and used under all three languages, because the name to show is
  // chosen when it is asked for, not when the row is read.
  const Topic faith = found[0];
  const Topic faithfulness = *topicById(*idx, 2);
  struct Case {
    UiLang lang;
    QString faithShown;
    // The index's own name, to be shown next to a translated one. It is absent when the name shown
    // is already the index's own, as in English.
    std::optional<QString> faithBeside;
    QString faithfulnessShown;
  };
  for (const Case& c : {Case{UiLang::ko, QStringLiteral("믿음"), QStringLiteral("Faith"), QStringLiteral("Faithfulness")},
                        Case{UiLang::zh, QStringLiteral("信心"), QStringLiteral("Faith"), QStringLiteral("Faithfulness")},
                        Case{UiLang::en, QStringLiteral("FAITH"), std::nullopt, QStringLiteral("FAITHFULNESS")}}) {
    UiLanguage lang(c.lang);
    SCOPED_TRACE(uiLangCode(c.lang).toStdString());
    EXPECT_EQ(topicDisplayName(faith), c.faithShown);
    EXPECT_EQ(topicOriginalName(faith), c.faithBeside);
    // A topic without a name in the language shows its own, in capitals only in English.
    EXPECT_EQ(topicDisplayName(faithfulness), c.faithfulnessShown);
    // Its own name is already the one shown in every language here, so there is nothing to put
    // beside it.
    EXPECT_FALSE(topicOriginalName(faithfulness));
  }
  // The verse's topics carry the Chinese name too.
  exec("INSERT INTO lines VALUES (1, 1, 0, 'x', NULL, NULL, 0); INSERT INTO refs VALUES (1, 43, 3, 16, 3, 16, 0);");
  // The line and its reference were written after the index was opened. The query still finds
  // them, so the open index reads the file and not a copy made at opening.
  const auto hits = topicsOfVerse(*idx, 43, 3, 16);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].topic.nameZh, QStringLiteral("信心"));
}

// Nave's capitals read as titles; in a text with small letters, Nave's own sentence, only the names in
// capitals change.
TEST(NaveReadableCase, CapitalsBecomeTitleCase) {
  // Small words such as "of" and "the" are lowered except at the start of the text. Roman numerals
  // like II and initials like R. V. stay as they are. Once the text has small letters of its own,
  // "DIDYMUS" still changes, but "LXX" and the single letter of "A man" are kept.
  for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
           {"SIN", "Sin"},
           {"ISRAEL, PROPHECIES CONCERNING", "Israel, Prophecies Concerning"},
           {"OF THE HOLY SPIRIT", "Of the Holy Spirit"},
           {"A HARD ROAD BEFORE THEM", "A Hard Road Before Them"},
           {"GOD'S LOVE", "God's Love"},
           {"HARLOT (PROSTITUTE)", "Harlot (Prostitute)"},
           {"SELF-EXAMINATION", "Self-Examination"},
           {"DUMB (DEAFNESS, MUTE)", "Dumb (Deafness, Mute)"},
           {"KINGS II", "Kings II"},
           {"INSTANCES OF (R. V.)", "Instances of (R. V.)"},
           {"See FAITH IN CHRIST", "See Faith in Christ"},
           {"Called DIDYMUS", "Called Didymus"},
           {"Of Adam, Gen 3:6", "Of Adam, Gen 3:6"},
           {"A man of God, LXX reading", "A man of God, LXX reading"},
           {"", ""},
       }) {
    EXPECT_EQ(naveReadableCase(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
  }
}

TEST_F(TopicalIndexFixture, AFileWithoutATextIdDoesNotOpen) {
  // A blob in place of the text makes opening throw; the index is not handed out with an empty id.
  exec("UPDATE module_info SET value = x'07' WHERE key = 'id'");
  EXPECT_THROW(index(), std::exception);
}

// One installation of the bundled Nave's index and King James Version.
class BundledTopicalIndex : public test::BundledSuite<BundledTopicalIndex> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"topics-nave"}); }

 protected:
  // Takes the index the way the program does, through the controller and its installed modules,
  // where the fixture above opens a plain file path.
  void prepare() override {
    idx = openTopicalIndex(*controller);
    ASSERT_TRUE(idx);
  }

  std::shared_ptr<TopicalIndex> idx;
};

TEST_F(BundledTopicalIndex, JohnThreeSixteenIsInTheLinesOfAboutTenTopics) {
  const auto hits = topicsOfVerse(*idx, 43, 3, 16);
  QStringList topics;
  for (const auto& h : hits) {
    EXPECT_FALSE(h.line.error);
    EXPECT_TRUE(std::any_of(h.line.refs.begin(), h.line.refs.end(), [](const TopicRef& r) {
      return refContainsVerse(r, 43, 3, 16);
    })) << h.line.text.toStdString();
    // Several lines of one topic may hold the verse, so names are counted once.
    if (!topics.contains(h.topic.name)) topics << h.topic.name;
  }
  // The bounds leave room on both sides of ten, so small changes in the bundled data do not fail
  // the test, while a reader that matches far too much or too little does.
  EXPECT_GE(topics.size(), 8) << topics.join(", ").toStdString();
  EXPECT_LE(topics.size(), 14) << topics.join(", ").toStdString();
  for (const char* name : {"FAITH", "GOD", "SALVATION"}) EXPECT_TRUE(topics.contains(name)) << name;
  // The references of exactly this verse come first.
  ASSERT_FALSE(hits.empty());
  // Checking the end verse too rules out a range that merely starts at verse 16.
  EXPECT_TRUE(std::any_of(hits[0].line.refs.begin(), hits[0].line.refs.end(),
                          [](const TopicRef& r) { return r.chapter == 3 && r.verse == 16 && r.endVerse == 16; }));
  // A line's text is its heading, without the references it lists.
  for (const auto& h : hits)
    EXPECT_FALSE(h.line.text.contains(QRegularExpression("\\d+:\\d+"))) << h.line.text.toStdString();
}

TEST_F(BundledTopicalIndex, SearchFindsPrayerAndListsTheLargestTopicsForTheEmptyQuery) {
  QStringList names;
  for (const Topic& t : searchTopics(*idx, "prayer", 200)) names << t.name;
  ASSERT_FALSE(names.isEmpty());
  EXPECT_EQ(names.front(), "PRAYER");
  EXPECT_TRUE(names.contains("LORD'S PRAYER"));
  // A query of spaces counts as empty and lists topics by size.
  const auto largest = searchTopics(*idx, "  ", 100);
  ASSERT_EQ(largest.size(), 100u);
  // The comparison is strict, so topics of equal size may stand next to each other in either
  // order.
  EXPECT_TRUE(
      std::is_sorted(largest.begin(), largest.end(), [](const Topic& a, const Topic& b) { return a.size > b.size; }));
  EXPECT_GT(largest.front().size, 1000);
  // The size is the number of the topic's references.
  int refs = 0;
  // Adds up the references over all lines of the topic. A line refused or left out by the reading
  // limits would make the sum fall short of the stored size, so this also shows that the largest
  // real topic stays within them.
  for (const TopicLine& l : topicLines(*idx, largest.front().id)) refs += static_cast<int>(l.refs.size());
  EXPECT_EQ(refs, largest.front().size);
}

// The search hint's own examples find their topics first in each language.
TEST_F(BundledTopicalIndex, KoreanAndChineseNamesFindTheirTopics) {
  struct Case {
    const char* query;
    const char* topic;
  };
  // The Korean and Chinese queries share no letters with the English names, so only the translated
  // name columns can find these topics. Only the first result is compared; others may follow it.
  for (const Case& c : {Case{"믿음", "FAITH"}, Case{"기도", "PRAYER"}, Case{"아브라함", "ABRAHAM"},
                        Case{"예수 그리스도", "JESUS, THE CHRIST"}, Case{"信心", "FAITH"}, Case{"祷告", "PRAYER"},
                        Case{"亚伯拉罕", "ABRAHAM"}, Case{"faith", "FAITH"}}) {
    SCOPED_TRACE(c.query);
    const auto found = searchTopics(*idx, QString::fromUtf8(c.query), 20);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().name, c.topic);
  }
  // The largest topics carry a Korean and a Chinese name.
  for (const Topic& t : searchTopics(*idx, "", 100)) {
    EXPECT_TRUE(t.nameKo && !t.nameKo->isEmpty()) << t.name.toStdString();
    EXPECT_TRUE(t.nameZh && !t.nameZh->isEmpty()) << t.name.toStdString();
  }
}

TEST_F(BundledTopicalIndex, SeeLinksNameOtherTopicsAndOneChapterBooksKeepTheirVerses) {
  // A limit of 1 is enough because an exact name ranks before longer names that contain it.
  const auto god = searchTopics(*idx, "GOD", 1);
  ASSERT_EQ(god.size(), 1u);
  ASSERT_EQ(god[0].name, "GOD");
  int links = 0;
  bool judeVerse = false;
  for (const TopicLine& l : topicLines(*idx, god[0].id)) {
    EXPECT_FALSE(l.error);
    for (int id : l.see) {
      // A number in a "see" list is a topic id, and each one has to lead to a topic that can be
      // read.
      EXPECT_TRUE(topicById(*idx, id)) << id;
      ++links;
    }
    for (const TopicRef& r : l.refs) judeVerse = judeVerse || (r.book == 65 && r.verse == 21);
  }
  // Without this the check of the links would pass on a topic that has none.
  EXPECT_GT(links, 0);
  // "Jude 1:21": the source links only "Jude 1"; the verse is kept.
  EXPECT_TRUE(judeVerse);
}

TEST_F(BundledTopicalIndex, TheControllerKeepsOneIndexAndAModuleJobClosesIt) {
  EXPECT_EQ(idx->id(), "topics-nave");
  EXPECT_EQ(openTopicalIndex(*controller), idx);  // the same handle while the module stays
  EXPECT_TRUE(controller->state<ModuleHandleRegistry>().cachedNames().contains("topical index"));
  // Closing the cached handles empties the registry's hold on the index, so the next request has
  // to open the module again.
  controller->state<ModuleHandleRegistry>().closeCachedHandles();
  const auto reopened = openTopicalIndex(*controller);
  ASSERT_TRUE(reopened);
  // The old handle is still held here, so its address cannot be reused and the comparison really
  // tells two objects apart.
  EXPECT_NE(reopened, idx);
  EXPECT_FALSE(topicsOfVerse(*reopened, 43, 3, 16).empty());
}

TEST_F(BundledTopicalIndex, TheSearchWorkerReadsTheInstalledIndexOnAConnectionOfItsOwn) {
  auto host = controllerSearchHost(*controller);
  // On the event loop (the start panel) the controller's own index.
  const auto panelTopics = host->openTopics();
  ASSERT_TRUE(panelTopics);
  EXPECT_EQ(panelTopics->searchTopics(QStringLiteral("prayer"), 1).front().name, "PRAYER");
  // On the worker a connection of its own on the file the event loop names.
  const QString file = host->topicalIndexFile();
  ASSERT_FALSE(file.isEmpty());
  // The path is copied into the task and the index is opened there, so no connection is shared
  // between the threads. Only plain references come back, and result() blocks until the task has
  // ended.
  auto refs = QtConcurrent::run([file] {
                std::vector<TopicRef> refs;
                const auto topics = searchTopicsOf(TopicalIndex::open(file));
                const auto found = topics->searchTopics(QStringLiteral("LORD'S PRAYER"), 1);
                // Taking the front of an empty list is undefined. With nothing found the
                // references stay empty and the size check after the task reports it.
                if (!found.empty()) refs = topics->topicRefs(found.front().id);
                return refs;
              }).result();
  ASSERT_EQ(refs.size(), 2u);  // Matthew 6:9-13 and Luke 11:2-4
  EXPECT_EQ(refRangeLabel(refs[0]), "6:9-13");
  EXPECT_EQ(refs[1].book, 42);
}

// The program's search: the related kind finds the verses of the matching
// topics through the installed index, read on the worker by its file.
TEST(TopicalIndexSearch, TheRelatedKindReadsTheInstalledIndexOnTheWorker) {
  QNetworkAccessManager http;
  QTemporaryDir dir;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) TARVENE_SKIP_WITHOUT_DATA("the bundled module library was not built");
  // The order matters: the reader services are attached and the modules installed before the Bible
  // version is opened, and the session is started only after that, so that it finds a version to
  // search.
  attachReader(*controller);
  ASSERT_TRUE(test::installBundled(*controller, {"core", "en-kjv", "topics-nave"}));
  openCoreModule(*controller);
  openBibleVersion(*controller, QStringLiteral("en-kjv"));
  SearchSession session(controllerSearchHost(*controller));
  session.start();
  ASSERT_TRUE(session.version());
  session.setKind(SearchKind::related);
  session.onQueryChanged(QStringLiteral("LORD'S PRAYER"));
  session.submitSearch();
  // The search finishes on a worker, so the test waits until a search has been done and none is
  // still running before it looks at the results.
  ASSERT_TRUE(test::waitUntil([&] { return session.searched() && !session.running(); }));
  ASSERT_FALSE(session.error()) << session.error()->toStdString();
  bool matthew = false;
  // Matthew 6:9 is the first verse of 6:9-13, one of the two references of this topic.
  for (const VerseHit& hit : session.verses())
    matthew = matthew || (hit.book == 40 && hit.chapter == 6 && hit.verse == 9);
  EXPECT_TRUE(matthew) << session.verses().size();
}

TEST(TopicalIndexLifeCycle, NoneInstalledGivesNoneAndRemovingTheModuleClosesTheOpenIndex) {
  QNetworkAccessManager http;
  QTemporaryDir dir;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  // Having no topical index installed is a normal state: the result is an empty handle, not an
  // exception.
  EXPECT_FALSE(openTopicalIndex(*controller));
  ASSERT_TRUE(test::installBundled(*controller, {"topics-nave"}));
  const auto held = openTopicalIndex(*controller);
  ASSERT_TRUE(held);
  // The deletion is awaited, so the checks below see its finished state. The pointer held above
  // keeps the index object alive but not its connection, so code that holds an index across a
  // module job has to expect a closed database.
  test::await(deleteModule(*controller, QStringLiteral("topics-nave")));
  EXPECT_FALSE(held->database().isOpen());  // closed before the file went, though a caller still held it
  EXPECT_FALSE(openTopicalIndex(*controller));
}

}  // namespace
}  // namespace tarvene

// The related search kinds: entry matching, the search language, labels, and
// the merge of fixed passages, facts mentions, topic references and text hits.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/l10n/localize.h"
#include "search/related_terms.h"
#include "search/topical_index.h"
#include "search/verse_search.h"
#include "search_fixture.h"

namespace tarvene {
namespace {

using test::openModule;
using test::places;
using test::Places;
using test::SearchModule;
using test::UiLanguage;

// Turns matched entries into 1-based row numbers by subtracting the table's start address from
// each pointer, so &table[0] becomes 1. This holds only for pointers into relatedTermsTable()
// itself; a pointer to a copied entry would give a meaningless number.
std::vector<int> rows(const std::vector<const RelatedTerms*>& entries) {
  std::vector<int> out;
  for (const RelatedTerms* e : entries) out.push_back(static_cast<int>(e - relatedTermsTable().data()) + 1);
  return out;
}

// The counts per kind add up to the table size: 16 + 17 + 10 + 13 + 6 + 8 + 10 = 80. Adding an
// entry therefore means changing two expectations here, and the row numbers in the match cases
// below if it lands before them.
TEST(RelatedTermsTable, HasItsEightyEntriesByKind) {
  const auto& table = relatedTermsTable();
  ASSERT_EQ(table.size(), 80u);
  std::map<SearchKind, int> counts;
  for (const RelatedTerms& e : table) {
    ++counts[e.kind];
    // Fixed passages belong to the events kind alone: an events entry without ranges fails, and so
    // does an entry of another kind that has some. The Korean text in the failure message tells
    // which entry it was.
    EXPECT_EQ(e.ranges.empty(), e.kind != SearchKind::events) << e.ko;
  }
  EXPECT_EQ(counts, (std::map<SearchKind, int>{{SearchKind::related, 16},
                                               {SearchKind::events, 17},
                                               {SearchKind::geography, 10},
                                               {SearchKind::people, 13},
                                               {SearchKind::climate, 6},
                                               {SearchKind::plants, 8},
                                               {SearchKind::animals, 10}}));
}

// One query with the kind it is asked under and the rows it must match. The rows are 1-based table
// positions in table order, since the test compares the vectors element by element.
struct MatchCase {
  const char* text;
  SearchKind kind;
  std::vector<int> rows;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const MatchCase& c, std::ostream* out) {
  *out << c.text << " / kind " << static_cast<int>(c.kind);
}

class MatchRelated : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchRelated, MatchesAlternativesContainingTheText) {
  EXPECT_EQ(rows(matchRelatedTerms(QString::fromUtf8(GetParam().text), GetParam().kind)), GetParam().rows);
}

// The related kind looks through entries of other kinds too: 산 finds 27, 34, 42, 43 and 74, while
// geography narrows the same text to 34, 42 and 43. " LIFE " matching like "life" shows that outer
// spaces and case are ignored. An empty text matches the whole kind, so people gives rows 44 to
// 56, which are its 13 entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchRelated,
    ::testing::Values(MatchCase{"사랑", SearchKind::related, {1}}, MatchCase{"life", SearchKind::related, {16}},
                      MatchCase{" LIFE ", SearchKind::related, {16}},
                      MatchCase{"산", SearchKind::related, {27, 34, 42, 43, 74}},
                      MatchCase{"산", SearchKind::geography, {34, 42, 43}}, MatchCase{"포도", SearchKind::plants, {64}},
                      MatchCase{"창조", SearchKind::events, {17}}, MatchCase{"爱", SearchKind::related, {1}},
                      MatchCase{"사랑", SearchKind::people, {}},
                      MatchCase{"", SearchKind::people, {44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56}},
                      MatchCase{"", SearchKind::climate, {57, 58, 59, 60, 61, 62}}));

// Two languages are at work: the Bible's language picks the words to search for, and the UI
// language picks the label shown. The lists are compared in order, so the first alternative
// matters as well.
TEST(RelatedTerms, SearchLanguageFollowsTheBibleAndLabelsTheUi) {
  const RelatedTerms& love = relatedTermsTable()[0];
  EXPECT_EQ(termsInLanguage(love, QStringLiteral("ko")), (QStringList{"사랑", "자비", "긍휼"}));
  EXPECT_EQ(termsInLanguage(love, QStringLiteral("zh-Hans")), (QStringList{"爱", "慈爱", "怜悯"}));
  // Spanish has no word list of its own here, so the English alternatives are used.
  EXPECT_EQ(termsInLanguage(love, QStringLiteral("es")), (QStringList{"love", "compassion", "mercy", "charity"}));
  const std::pair<UiLang, QString> labels[] = {
      {UiLang::ko, QStringLiteral("사랑")}, {UiLang::en, QStringLiteral("love")}, {UiLang::zh, QStringLiteral("爱")}};
  for (const auto& [lang, label] : labels) {
    // The guard lives for one pass of the loop, so the former UI language is back before the next
    // pass sets its own.
    UiLanguage ui(lang);
    EXPECT_EQ(relatedTermsLabel(love), label);
  }
}

// Facts and topics stand-ins that record what they were asked.
class FakeFacts final : public SearchFacts {
 public:
  // Canned answers, returned whatever text or limit is asked for. The limits are recorded but not
  // applied, so a test sees what the search does with the full lists.
  std::vector<FactsName> people, places;
  std::vector<QString> events;
  std::map<QString, std::vector<VerseKey>> mentions;  // "kind:id"
  // The calls in the order they arrive, one string per call with its arguments joined by colons.
  // Tests compare the whole list, so a changed call order fails as well as a missing call.
  QStringList asked;

  std::vector<FactsName> searchPeople(const QString& t, int limit) override {
    asked << QStringLiteral("people:%1:%2").arg(t).arg(limit);
    return people;
  }
  std::vector<FactsName> searchPlaces(const QString& t, int limit) override {
    asked << QStringLiteral("places:%1:%2").arg(t).arg(limit);
    return places;
  }
  std::vector<QString> searchEvents(const QString& t) override {
    asked << QStringLiteral("events:%1").arg(t);
    return events;
  }
  std::vector<VerseKey> mentionVerses(const QString& kind, const QString& id, int limit) override {
    asked << QStringLiteral("mentions:%1:%2:%3").arg(kind, id).arg(limit);
    // operator[] creates an empty list for a key that was not set up, so an unknown person, place
    // or event simply has no mentions.
    return mentions[kind + QLatin1Char(':') + id];
  }
};

// Plays the topical index in memory: searchTopics hands back the prepared topics for whatever text
// it gets, and topicRefs looks the references up by topic id. Searches are recorded in asked;
// reading references is not.
class FakeTopics final : public SearchTopics {
 public:
  std::vector<Topic> topics;
  std::map<int, std::vector<TopicRef>> refs;
  QStringList asked;
  std::vector<Topic> searchTopics(const QString& t, int limit) override {
    asked << QStringLiteral("%1:%2").arg(t).arg(limit);
    return topics;
  }
  // An id without prepared references yields an empty list, because operator[] inserts one.
  std::vector<TopicRef> topicRefs(int id) override { return refs[id]; }
};

// A small English Bible shared by several tests. Its verse counts matter: Genesis 1 has 31 verses
// and Genesis 2 has 25, which the creation test and the chapter reader test rely on, so changing
// them changes expected totals elsewhere.
SearchModule englishVerses() {
  SearchModule m;
  m.language = QStringLiteral("en");
  m.chapter(1, 1, 31, QStringLiteral("In the beginning"));
  m.chapter(1, 2, 25, QStringLiteral("the heavens"));
  m.add(19, 23, 1, QStringLiteral("The Lord is my shepherd; I shall not want"));
  m.add(43, 3, 16, QStringLiteral("For God so loved the world"));
  m.add(46, 13, 13, QStringLiteral("faith, hope, charity, these three"));
  m.add(59, 2, 13, QStringLiteral("mercy rejoiceth against judgment"));
  m.add(62, 4, 8, QStringLiteral("God is love"));
  m.chapter(43, 20, 31, QStringLiteral("the tomb"));
  m.chapter(40, 28, 20, QStringLiteral("he is risen"));
  return m;
}

// The query is itself one of the English alternatives, so the term list has it once. The other
// verses come in through the alternatives: 46:13:13 through "charity" and 59:2:13 through "mercy",
// while "loved" in 43:3:16 is found by its beginning.
TEST(RelatedKind, LoveOnAnEnglishBibleSearchesTheEnglishAlternatives) {
  UiLanguage ui(UiLang::en);
  auto opened = openModule(englishVerses());
  const SearchResult r = runBibleSearch(opened->bible, QStringLiteral("love"), SearchKind::related, 1, 66);
  EXPECT_EQ(r.terms, (QStringList{"love", "compassion", "mercy", "charity"}));
  EXPECT_EQ(r.labels, QStringList{"love"});
  EXPECT_EQ(places(r.verses), (Places{{43, 3, 16}, {46, 13, 13}, {59, 2, 13}, {62, 4, 8}}));
  EXPECT_FALSE(r.more);
}

// The entry is matched through its English word, but the words searched are Korean because the
// module's language is "ko" by default. As "love" is not among those words, it is put in front of
// them, and that is what finds the Latin letters in Genesis 1:1.
TEST(RelatedKind, LoveOnAKoreanBibleAlsoSearchesTheQueryItself) {
  SearchModule m;
  m.add(43, 3, 16, QStringLiteral("하나님이 세상을 이처럼 사랑하사"));
  m.add(42, 1, 50, QStringLiteral("긍휼하심이 대대로"));
  m.add(1, 1, 1, QStringLiteral("love 라는 영어 낱말"));
  auto opened = openModule(m);
  const SearchResult r = runBibleSearch(opened->bible, QStringLiteral("love"), SearchKind::related, 1, 66);
  EXPECT_EQ(r.terms, (QStringList{"love", "사랑", "자비", "긍휼"}));
  EXPECT_EQ(places(r.verses), (Places{{1, 1, 1}, {42, 1, 50}, {43, 3, 16}}));
}

TEST(PlantsKind, GrapeFindsEveryAlternativeOnceAndAsksNoFacts) {
  // One verse for each way the word can stand: at the start of 포도나무를, at the start of 포도원에, and in
  // the middle of 참포도나무요.
  SearchModule m;
  m.add(1, 9, 20, QStringLiteral("노아가 농사를 시작하여 포도나무를 심었더니"));
  m.add(22, 2, 15, QStringLiteral("우리의 포도원에 꽃이 피었음이라"));
  m.add(43, 15, 1, QStringLiteral("나는 참포도나무요"));
  FakeFacts facts;
  FakeTopics topics;
  topics.topics = {{7, QStringLiteral("Vine"), QStringLiteral("포도"), 1, std::nullopt}};
  // The reference spans 23:5:1 to 23:5:2, but the module gets only verse 1 of that chapter, so a
  // single verse can come out of it.
  topics.refs[7] = {{23, 5, 1, 5, 2}};
  // Adding this verse after the later books does no harm, since writeModule sorts the verses
  // before inserting them.
  m.add(23, 5, 1, QStringLiteral("내가 사랑하는 자를 위하여 노래하리니"));
  auto withTopic = openModule(m);
  const SearchResult r =
      runBibleSearch(withTopic->bible, QStringLiteral("포도"), SearchKind::plants, 1, 66, &facts, &topics);
  EXPECT_EQ(r.terms, (QStringList{"포도", "포도나무", "포도원"}));
  EXPECT_TRUE(facts.asked.isEmpty());
  // The topic search receives the typed text, not the widened terms, together with a limit of 6.
  EXPECT_EQ(topics.asked, QStringList{"포도:6"});
  // 참포도나무 holds 포도 only inside a token: the full-text prefix search
  // does not see it, the topic reference 23:5:1 is added.
  EXPECT_EQ(places(r.verses), (Places{{1, 9, 20}, {22, 2, 15}, {23, 5, 1}}));
}

TEST(EventsKind, CreationTakesItsFixedPassagesFirst) {
  SearchModule m = englishVerses();
  auto opened = openModule(m);
  for (const auto& [lang, label] :
       {std::pair{UiLang::ko, QStringLiteral("천지창조")}, std::pair{UiLang::en, QStringLiteral("creation")}}) {
    UiLanguage ui(lang);
    const SearchResult r = runBibleSearch(opened->bible, QStringLiteral("창조"), SearchKind::events, 1, 66);
    EXPECT_EQ(r.labels, QStringList{label});
    // 31 verses of Genesis 1 plus 3 of Genesis 2 make 34. The module holds 25 verses in Genesis 2,
    // so a passage read to the end of that chapter would give 56 instead.
    ASSERT_EQ(r.verses.size(), 34u);  // Genesis 1 whole and 2:1-3
    EXPECT_EQ(places({r.verses.back()}), (Places{{1, 2, 3}}));
  }
  // The New Testament scope drops the Genesis passages.
  const SearchResult nt = runBibleSearch(opened->bible, QStringLiteral("창조"), SearchKind::events, 40, 66);
  EXPECT_TRUE(nt.verses.empty());
}

// With no text there is nothing to look up in the facts or topics, so neither is asked although
// both are passed in. The terms come from the 13 people entries, in English because the module is
// English.
TEST(PeopleKind, EmptyQueryUsesEveryPeopleEntryAndSkipsFactsAndTopics) {
  auto opened = openModule(englishVerses());
  FakeFacts facts;
  FakeTopics topics;
  const SearchResult r = runBibleSearch(opened->bible, QString(), SearchKind::people, 1, 66, &facts, &topics);
  EXPECT_EQ(r.labels.size(), 13);
  EXPECT_EQ(r.terms.first(), QStringLiteral("Adam"));
  EXPECT_TRUE(facts.asked.isEmpty());
  EXPECT_TRUE(topics.asked.isEmpty());
}

// Each kind asks for its own sort of facts, and related asks for the three together. The expected
// lists also fix the order: the name searches come first, then the mentions of what they found.
// The limit of 501 is one more than the 500 verses a result holds.
TEST(FactsSource, AsksPeoplePlacesAndEventsByKindWithTheirLimits) {
  auto opened = openModule(englishVerses());
  const std::pair<SearchKind, QStringList> cases[] = {
      {SearchKind::related,
       {"people:x:20", "places:x:20", "events:x", "mentions:person:p1:501", "mentions:place:l1:501",
        "mentions:event:e1:501"}},
      {SearchKind::people, {"people:x:20", "mentions:person:p1:501"}},
      {SearchKind::geography, {"places:x:20", "mentions:place:l1:501"}},
      {SearchKind::events, {"events:x", "mentions:event:e1:501"}},
      {SearchKind::animals, {}},
  };
  for (const auto& [kind, asked] : cases) {
    // A new fake for each kind keeps the calls of one case out of the next.
    FakeFacts facts;
    facts.people = {{QStringLiteral("p1"), QStringLiteral("아담")}};
    facts.places = {{QStringLiteral("l1"), QStringLiteral("에덴")}};
    facts.events = {QStringLiteral("e1")};
    facts.mentions[QStringLiteral("person:p1")] = {{62, 4, 8}, {1, 1, 27}};
    // The spaces around x must be gone by the time the facts are asked, as the expected strings
    // hold a bare "x". The result is not looked at here; the recorded calls are what counts.
    runBibleSearch(opened->bible, QStringLiteral(" x "), kind, 1, 66, &facts);
    EXPECT_EQ(facts.asked, asked) << static_cast<int>(kind);
  }
}

TEST(FactsSource, MentionsAreReadFromTheBibleAndKeptInScope) {
  auto opened = openModule(englishVerses());
  FakeFacts facts;
  facts.people = {{QStringLiteral("p1"), QStringLiteral("아담")}};
  // The search covers books 40 to 66, so of these three places only 62:4:8 may remain; the two
  // Genesis places are out of scope.
  facts.mentions[QStringLiteral("person:p1")] = {{62, 4, 8}, {1, 1, 27}, {1, 1, 99}};
  // 25 events that share one id, more than the search follows up. Each lookup leaves the same
  // string in asked, so counting that string gives the number of events used.
  facts.events = std::vector<QString>(25, QStringLiteral("e"));
  const SearchResult r = runBibleSearch(opened->bible, QStringLiteral("zz"), SearchKind::related, 40, 66, &facts);
  EXPECT_EQ(places(r.verses), (Places{{62, 4, 8}}));
  EXPECT_EQ(facts.asked.count(QStringLiteral("mentions:event:e:501")), 20);  // first 20 events only
}

// One topic reference with the first and last verse it must yield and the total. The reference is
// written as book, chapter, verse, end chapter, end verse; a verse of 0 stands for the whole
// chapter.
struct RefCase {
  const char* name;
  TopicRef ref;
  Places first;
  Places last;
  size_t count;
};

[[maybe_unused]] void PrintTo(const RefCase& c, std::ostream* out) { *out << c.name; }

class TopicReferences : public ::testing::TestWithParam<RefCase> {};

// The query "zz" occurs in none of the module's texts and no facts are given, so the verses found
// can come only from the topic reference of the case.
TEST_P(TopicReferences, AddTheirVerseSpans) {
  SearchModule m;
  m.language = QStringLiteral("en");
  // 200 chapters are more than a reference may span, which lets the cut at 151 chapters show. With
  // two verses each, 151 chapters give 302 verses, still below the 500 a result holds.
  for (int c = 1; c <= 200; ++c) m.chapter(19, c, 2, QStringLiteral("psalm"));
  m.chapter(43, 3, 36, QStringLiteral("john"));
  m.chapter(43, 4, 54, QStringLiteral("john"));
  auto opened = openModule(m);
  FakeTopics topics;
  topics.topics = {{1, QStringLiteral("T"), std::nullopt, 1, std::nullopt}};
  topics.refs[1] = {GetParam().ref};
  const SearchResult r =
      runBibleSearch(opened->bible, QStringLiteral("zz"), SearchKind::related, 1, 66, nullptr, &topics);
  ASSERT_EQ(r.verses.size(), GetParam().count);
  // The empty cases end here, because front() and back() on an empty vector are undefined.
  if (r.verses.empty()) return;
  EXPECT_EQ(places({r.verses.front()}), GetParam().first);
  EXPECT_EQ(places({r.verses.back()}), GetParam().last);
}

// From 43:3:16 to 4:2 there are 21 verses left in chapter 3 (16 to 36) and 2 in chapter 4. Whole
// chapters give 36 + 54 = 90. An end that lies before the start, and a chapter the module does not
// have, yield nothing rather than an error.
INSTANTIATE_TEST_SUITE_P(Cases, TopicReferences,
                         ::testing::ValuesIn(std::vector<RefCase>{
                             {"AcrossChapters", {43, 3, 16, 4, 2}, {{43, 3, 16}}, {{43, 4, 2}}, 21 + 2},
                             {"WholeChapters", {43, 3, 0, 4, 0}, {{43, 3, 1}}, {{43, 4, 54}}, 36 + 54},
                             {"AtMost151Chapters", {19, 1, 0, 200, 0}, {{19, 1, 1}}, {{19, 151, 2}}, 302},
                             {"EndBeforeStart", {43, 4, 1, 3, 5}, {}, {}, 0},
                             {"MissingChapter", {43, 9, 1, 9, 5}, {}, {}, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Genesis 1 is found twice, as the fixed passage and by its text, and must count once. 31 + 469 =
// 500 distinct verses just fill the result and leave more false; one extra verse makes 501, which
// sets more while the list stays at 500. Counting Genesis 1 twice would give 531 and set more too
// early.
TEST(Merge, DistinctVersesCountOnceAndTheFiveHundredFirstSetsMore) {
  for (const auto& [extra, more] : {std::pair{0, false}, std::pair{1, true}}) {
    SearchModule m;
    m.language = QStringLiteral("en");
    // Genesis 1 is a fixed passage of "creation"; it also holds the word.
    m.chapter(1, 1, 31, QStringLiteral("create"));
    // Spreads the verses over chapters of 100: i = 0 is 19:1:1 and i = 468 is 19:5:69. No place
    // repeats, which the module's unique index on places requires.
    for (int i = 0; i < 469 + extra; ++i) m.add(19, 1 + i / 100, 1 + i % 100, QStringLiteral("create anew"));
    auto opened = openModule(m);
    const SearchResult r = runBibleSearch(opened->bible, QStringLiteral("creation"), SearchKind::events, 1, 66);
    EXPECT_EQ(r.more, more);
    EXPECT_EQ(r.verses.size(), 500u);
    EXPECT_TRUE(std::is_sorted(r.verses.begin(), r.verses.end(), [](const VerseHit& a, const VerseHit& b) {
      return std::tie(a.book, a.chapter, a.verse) < std::tie(b.book, b.chapter, b.verse);
    }));
  }
}

// The same verses are written twice, with and without the index, and both readers must agree. The
// list includes John 21, which the module lacks, so the empty answer is compared too.
TEST(ChapterReading, ModuleWithoutAChapterIndexReadsTheSameRows) {
  SearchModule m = englishVerses();
  m.chapterIndex = false;
  auto plain = openModule(m);
  m.chapterIndex = true;
  auto indexed = openModule(m);
  ChapterReader a(plain->database);
  ChapterReader b(indexed->database);
  for (const auto& [book, chapter] : {std::pair{1, 1}, std::pair{43, 20}, std::pair{43, 21}, std::pair{19, 23}}) {
    EXPECT_EQ(places(a.read(book, chapter)), places(b.read(book, chapter))) << book << ":" << chapter;
  }
  // The comparison alone would pass if both readers returned nothing; this pins the real size of
  // Genesis 2.
  EXPECT_EQ(a.read(1, 2).size(), 25u);
}

TEST(TopicSearch, OrdersExactThenPrefixThenSizeAndEscapesWildcards) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("topics.sqlite"));
  {
    // The writing connection lives in its own block, so it is closed before TopicalIndex opens the
    // same file.
    auto index = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    index.exec("CREATE TABLE module_info (key TEXT, value TEXT); INSERT INTO module_info VALUES ('id', 'topics-t')");
    index.exec("CREATE TABLE topics (id INTEGER PRIMARY KEY, name TEXT, name_ko TEXT, size INTEGER)");
    index.exec(
        "INSERT INTO topics VALUES (1, 'Prayerfulness', NULL, 50), (2, 'Answered prayer', '응답된 기도', 90), "
        "(3, 'PRAYER', '기도', 10), (4, 'Prayer meetings', NULL, 5), (5, 'Faith', '믿음', 70), "
        "(6, '100% sure', NULL, 1)");
  }
  auto opened = TopicalIndex::open(path);
  TopicalIndex& index = *opened;
  std::vector<int> ids;
  for (const Topic& t : searchTopics(index, QStringLiteral(" prayer "), 10)) ids.push_back(t.id);
  // Id 3 is the exact match despite its capitals. Ids 1 and 4 begin with the word and are ordered
  // by size, 50 before 5. Id 2 only contains it and comes last although its size of 90 is the
  // largest.
  EXPECT_EQ(ids, (std::vector<int>{3, 1, 4, 2}));
  // The Korean name is ranked in the same way: the exact 기도 of size 10 comes before 응답된 기도 of size
  // 90.
  EXPECT_EQ(searchTopics(index, QStringLiteral("기도"), 10).front().nameKo, QStringLiteral("기도"));
  // Unescaped, the percent sign would match all six topics; as a literal it is found only in "100%
  // sure".
  EXPECT_EQ(searchTopics(index, QStringLiteral("%"), 10).size(), 1u);
  EXPECT_EQ(searchTopics(index, QString(), 2).front().id, 2);  // everything, largest first
  // The exclamation mark is the escape character, so it has to be escaped itself: ! becomes !!, %
  // becomes !% and _ becomes !_. The outer percent signs stay bare and do the "contains" part.
  EXPECT_EQ(likeContainsPattern(QStringLiteral("a!%_")), QStringLiteral("%a!!!%!_%"));
}

}  // namespace
}  // namespace tarvene

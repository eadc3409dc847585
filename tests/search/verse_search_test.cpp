// Words and phrases over one Bible module: the query syntax, both statement
// forms, scopes and the 500-verse cap of the words kind.
#include <gtest/gtest.h>

#include "core/l10n/localize.h"
#include "search/verse_search.h"
#include "search_fixture.h"

namespace tarvene {
namespace {

using test::openModule;
using test::SearchModule;

// One query with the result of both stages: the parsed phrases and words, and the full-text
// expression built from them. Quoted text becomes a phrase and everything else splits into words
// at spaces.
struct QueryCase {
  const char* query;
  QStringList phrases;
  QStringList words;
  const char* match;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.query; }

class QueryParsing : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryParsing, PhrasesWordsAndMatchExpression) {
  const QueryCase& c = GetParam();
  const SearchQuery parsed = parseSearchQuery(QString::fromUtf8(c.query));
  EXPECT_EQ(parsed.phrases, c.phrases);
  EXPECT_EQ(parsed.words, c.words);
  // The expression is built from the parsed query, not from the raw text, so a parsing mistake
  // shows in both checks.
  EXPECT_EQ(ftsMatchExpression(parsed), QString::fromUtf8(c.match));
}

// Phrases go first whatever the typed order, and only words get the star for prefix matching. A
// quote without a partner stays part of the word it touches and is doubled in the expression, so
// "love with one opening quote becomes \"\"\"love\"*, while a quote standing alone between spaces
// is dropped. In a\"b\"c the closed pair splits the text into the phrase b and the words a and c.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryParsing,
    ::testing::Values(
        QueryCase{"사랑 믿음", {}, {"사랑", "믿음"}, "\"사랑\"* \"믿음\"*"},
        QueryCase{"\"독생자를 주셨으니\"", {"독생자를 주셨으니"}, {}, "\"독생자를 주셨으니\""},
        QueryCase{"\"독생자를 주셨으니\" 세상", {"독생자를 주셨으니"}, {"세상"}, "\"독생자를 주셨으니\" \"세상\"*"},
        QueryCase{"세상 \"독생자\"", {"독생자"}, {"세상"}, "\"독생자\" \"세상\"*"},
        QueryCase{"\"  love  \"", {"love"}, {}, "\"love\""}, QueryCase{"\"love", {}, {"\"love"}, "\"\"\"love\"*"},
        QueryCase{"love \" hope", {}, {"love", "hope"}, "\"love\"* \"hope\"*"}, QueryCase{"   ", {}, {}, ""},
        QueryCase{"\"\"", {}, {}, ""}, QueryCase{"\"   \"", {}, {}, ""},
        // Operators of the full-text syntax stay plain words inside quotes.
        QueryCase{"love OR NOT hate*", {}, {"love", "OR", "NOT", "hate*"}, "\"love\"* \"OR\"* \"NOT\"* \"hate*\"*"},
        QueryCase{"a\"b\"c", {"b"}, {"a", "c"}, "\"b\" \"a\"* \"c\"*"}));

TEST(LikePattern, EscapesWildcardsAndTheEscapeCharacter) {
  // The percent sign, the underscore and the backslash each get a backslash before them, and only
  // the outer percent signs remain wildcards.
  EXPECT_EQ(likeTermPattern(QStringLiteral("50%_\\")), QStringLiteral("%50\\%\\_\\\\%"));
  EXPECT_EQ(likeTermPattern(QStringLiteral("사랑")), QStringLiteral("%사랑%"));
}

// Galatians (48) is added after 1 John (62), so a result in the order of insertion would differ
// from the Bible order the tests expect.
SearchModule koreanModule() {
  SearchModule m;
  m.add(1, 1, 1, QStringLiteral("태초에 하나님이 천지를 창조하시니라"));
  m.add(19, 23, 1, QStringLiteral("여호와는 나의 목자시니 내게 부족함이 없으리로다"));
  m.add(43, 3, 16, QStringLiteral("하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니"));
  m.add(46, 13, 13, QStringLiteral("그런즉 믿음 소망 사랑 이 세 가지는 항상 있을 것인데"));
  m.add(62, 4, 8, QStringLiteral("사랑하지 아니하는 자는 하나님을 알지 못하나니"));
  m.add(48, 5, 6, QStringLiteral("사랑으로써 역사하는 믿음뿐이니라"));
  return m;
}

using test::places;
using test::Places;

struct TextCase {
  const char* name;
  // Chooses the form of the search: false for the full-text index, true for LIKE patterns over the
  // verse text.
  bool like;
  const char* query;
  // The first and last book number of the scope, both included; 62 to 62 searches a single book.
  int first;
  int last;
  Places expected;
};

[[maybe_unused]] void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextSearch : public ::testing::TestWithParam<TextCase> {};

// The same queries through both forms must agree on this text, where every
// word is a prefix of a token.
TEST_P(TextSearch, FindsVersesWithEveryTermInScope) {
  const TextCase& c = GetParam();
  SearchModule m = koreanModule();
  // The full-text table is left out as well, so a LIKE case that touched it would fail instead of
  // passing by accident.
  if (c.like) {
    m.search = QStringLiteral("like");
    m.fts = false;
  }
  auto opened = openModule(m);
  EXPECT_EQ(places(searchVerseText(opened->bible, QString::fromUtf8(c.query), c.first, c.last, 501)), c.expected);
}

// Every term has to occur in the same verse. "사랑 OR 목자" finds nothing because OR is looked for as
// a word; as an operator it would match five verses. In the LIKE form a lone percent sign or
// underscore would match the whole module if it were not escaped.
INSTANTIATE_TEST_SUITE_P(Cases, TextSearch,
                         ::testing::ValuesIn(std::vector<TextCase>{
                             {"TwoWordsMatch", false, "사랑 믿음", 1, 66, {{46, 13, 13}, {48, 5, 6}}},
                             {"TwoWordsLike", true, "사랑 믿음", 1, 66, {{46, 13, 13}, {48, 5, 6}}},
                             {"PrefixMatch", false, "사랑", 1, 66, {{43, 3, 16}, {46, 13, 13}, {48, 5, 6}, {62, 4, 8}}},
                             {"PhraseMatch", false, "\"독생자를 주셨으니\"", 1, 66, {{43, 3, 16}}},
                             {"PhraseOutOfOrderMatch", false, "\"주셨으니 독생자를\"", 1, 66, {}},
                             {"PhraseLike", true, "\"독생자를 주셨으니\"", 1, 66, {{43, 3, 16}}},
                             {"NewTestamentMatch", false, "하나님", 40, 66, {{43, 3, 16}, {62, 4, 8}}},
                             {"NewTestamentLike", true, "하나님", 40, 66, {{43, 3, 16}, {62, 4, 8}}},
                             {"OldTestamentLike", true, "하나님", 1, 39, {{1, 1, 1}}},
                             {"OneBookMatch", false, "사랑", 62, 62, {{62, 4, 8}}},
                             {"OperatorsAreWordsMatch", false, "사랑 OR 목자", 1, 66, {}},
                             {"WildcardIsLiteralLike", true, "%", 1, 66, {}},
                             {"UnderscoreIsLiteralLike", true, "_", 1, 66, {}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextSearchForms, RowLimitCutsInVerseOrder) {
  auto opened = openModule(koreanModule());
  // Four verses hold the word. The limit of 2 keeps the first two by place, not the two that were
  // added first or rank best.
  EXPECT_EQ(places(searchVerseText(opened->bible, QStringLiteral("사랑"), 1, 66, 2)),
            (Places{{43, 3, 16}, {46, 13, 13}}));
}

// A common word matches tens of thousands of verses: a sort before the limit
// would read them all, where verse-id order lets the limit stop the scan.
TEST(TextSearchForms, MatchStatementDoesNotSortBeforeItsLimit) {
  auto opened = openModule(koreanModule());
  // EXPLAIN QUERY PLAN describes the steps without running the search, so the parameters need no
  // values. Column 3 holds the description of a step, and SQLite names a temporary B-tree there
  // when it has to sort.
  auto plan = opened->bible.database->prepare(std::string("EXPLAIN QUERY PLAN ") + kVerseMatchSql);
  QStringList steps;
  while (plan.step()) steps << plan.text(3);
  EXPECT_FALSE(steps.join(QLatin1Char('\n')).contains(QStringLiteral("TEMP B-TREE")))
      << steps.join(" | ").toStdString();
}

TEST(TextSearchForms, BlankQueriesRunNoStatement) {
  // No tables at all: any statement would fail.
  auto database = db::Database::openMemory();
  for (const bool like : {false, true}) {
    // Both forms are tried, since each has to give up on an empty term list before it prepares
    // anything.
    SearchBible bible{&database, QStringLiteral("en"), like, false};
    for (const char* query : {"", "   ", "\"\"", " \"  \" ", "\""}) {
      EXPECT_TRUE(searchVerseText(bible, QString::fromUtf8(query), 1, 66, 501).empty()) << query;
    }
  }
}

TEST(TextSearchForms, LikeFormIgnoresZeroWidthSpacesInsideWords) {
  SearchModule m;
  m.search = QStringLiteral("like");
  m.fts = false;
  // The zero-width space stands between the two syllables of the word, where a plain pattern for
  // 사랑 would not match. The next verse lacks the word and must stay out.
  m.add(43, 3, 16, QStringLiteral("하나님이 세상을 이처럼 사\u200B랑하사"));
  m.add(43, 3, 17, QStringLiteral("세상을 심판하려 하심이 아니요"));
  auto opened = openModule(m);
  EXPECT_EQ(places(searchVerseText(opened->bible, QStringLiteral("사랑"), 1, 66, 501)), (Places{{43, 3, 16}}));
}

TEST(TextSearchForms, LikeFormMatchesPercentAndBackslashLiterally) {
  SearchModule m;
  m.search = QStringLiteral("like");
  m.fts = false;
  m.add(1, 1, 1, QStringLiteral("half 50%_\\ of it"));
  m.add(1, 1, 2, QStringLiteral("half 50 percent of it"));
  m.add(1, 1, 3, QStringLiteral("half 50%x\\ of it"));
  auto opened = openModule(m);
  // The third verse differs only by an x in the place of the underscore, so an unescaped
  // underscore would let it in.
  EXPECT_EQ(places(searchVerseTextLike(opened->bible, {QStringLiteral("50%_\\")}, 1, 66, 501)), (Places{{1, 1, 1}}));
}

TEST(TextSearchForms, ChineseModuleSearchesWithLikeEvenWithoutTheFlag) {
  SearchModule m;
  m.language = QStringLiteral("zh-Hans");
  m.fts = true;  // a token index over unspaced text would never find 爱 inside a run
  m.add(43, 3, 16, QStringLiteral("神爱世人，甚至将他的独生子赐给他们"));
  m.add(43, 3, 17, QStringLiteral("因为神差他的儿子降世"));
  auto opened = openModule(m);
  // The flag stays off, so the choice of LIKE comes from the module's language. Both words stand
  // in the middle of unspaced text, and a token prefix would not reach them.
  ASSERT_FALSE(opened->bible.searchLike);
  EXPECT_TRUE(usesLikeSearch(opened->bible));
  EXPECT_EQ(places(searchVerseText(opened->bible, QStringLiteral("世人 独生子"), 1, 66, 501)), (Places{{43, 3, 16}}));
}

TEST(TextSearchForms, AccentInsensitiveModuleFoldsTheQuery) {
  SearchModule m;
  m.language = QStringLiteral("grc");
  m.search = QStringLiteral("accent-insensitive");
  // The stored text has no accents or capitals and writes the final sigma as σ. The query is
  // brought to the same form: ἸΗΣΟΥ becomes ιησου, which also matches ιησουν in verse 21 as a
  // prefix, and Γενέσεως has to lose its accent and its final ς.
  m.add(40, 1, 1, QStringLiteral("βιβλοσ γενεσεωσ ιησου χριστου"));
  m.add(40, 1, 21, QStringLiteral("και καλεσεισ το ονομα αυτου ιησουν"));
  m.add(40, 1, 2, QStringLiteral("αβρααμ εγεννησεν τον ισαακ"));
  auto opened = openModule(m);
  EXPECT_EQ(places(searchVerseText(opened->bible, QStringLiteral("ἸΗΣΟΥ"), 1, 66, 501)),
            (Places{{40, 1, 1}, {40, 1, 21}}));
  EXPECT_EQ(places(searchVerseText(opened->bible, QStringLiteral("Γενέσεως"), 1, 66, 501)), (Places{{40, 1, 1}}));
}

TEST(TextSearchForms, ModuleWithoutFullTextTableFailsWithItsError) {
  SearchModule m = koreanModule();
  m.fts = false;
  auto opened = openModule(m);
  // The missing table is reported as the database's own error. It neither falls back to LIKE nor
  // passes for a search without results.
  EXPECT_THROW(searchVerseText(opened->bible, QStringLiteral("사랑"), 1, 66, 501), db::SqliteError);
}

TEST(TextSearchForms, RowsOfTheWrongTypeFailTheSearch) {
  // The full-text index still lists the verse whose text went missing.
  for (const auto& [bad, like] : {std::pair{"UPDATE verses SET chapter = 'three' WHERE verse = 16", true},
                                  std::pair{"UPDATE verses SET text = NULL WHERE verse = 16", false}}) {
    SearchModule m = koreanModule();
    if (like) m.search = QStringLiteral("like");
    auto opened = openModule(m);
    {
      // The damage is written through a separate connection that closes at the end of this block,
      // before the search runs on the one already open.
      auto writable = db::Database::open(opened->database.path(), db::OpenMode::ReadWrite);
      writable.exec(bad);
    }
    // One unreadable row fails the search as a whole with a message for the user, where the
    // topical index would mark the row and go on.
    EXPECT_THROW(searchVerseText(opened->bible, QStringLiteral("하나님"), 1, 66, 501), LocalizedError) << bad;
  }
}

class WordsCap : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(WordsCap, KeepsFiveHundredAndTellsWhetherThereWereMore) {
  const auto [count, more] = GetParam();
  SearchModule m;
  m.language = QStringLiteral("en");
  // Puts 100 verses in a chapter, so i = 250 becomes 3:51 and each verse has a place of its own.
  for (int i = 0; i < count; ++i) m.add(19, 1 + i / 100, 1 + i % 100, QStringLiteral("praise the lord"));
  // A verse that does not match makes the module larger than the number of hits. With 500 matches
  // there are 501 verses, and the result must still say that there are no more.
  m.add(19, 99, 1, QStringLiteral("nothing here"));
  auto opened = openModule(m);
  const SearchResult result = runBibleSearch(opened->bible, QStringLiteral("praise"), SearchKind::words, 1, 66);
  EXPECT_EQ(result.verses.size(), static_cast<size_t>(std::min(count, 500)));
  EXPECT_EQ(result.more, more);
  EXPECT_EQ(result.terms, QStringList{QStringLiteral("praise")});
  EXPECT_TRUE(result.labels.isEmpty());
  EXPECT_EQ(result.verses.front().chapter, 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, WordsCap,
                         ::testing::Values(std::pair{499, false}, std::pair{500, false}, std::pair{501, true},
                                           std::pair{900, true}));

TEST(WordsKind, PassesTheQueryTextUnchangedAsItsTerm) {
  auto opened = openModule(koreanModule());
  // The spaces are ignored when the words are searched, but the term handed back is the typed text
  // as one string, with its outer and double spaces kept.
  const SearchResult result = runBibleSearch(opened->bible, QStringLiteral(" 사랑  믿음 "), SearchKind::words, 1, 66);
  EXPECT_EQ(result.terms, QStringList{QStringLiteral(" 사랑  믿음 ")});
  EXPECT_EQ(result.verses.size(), 2u);
}

TEST(Scopes, BookRanges) {
  // The ranges include both ends and meet without a gap: 39 closes the Old Testament and 40 opens
  // the New. The book number matters only for the single-book scope.
  EXPECT_EQ(scopeBookRange(SearchScope::all), std::pair(1, 66));
  EXPECT_EQ(scopeBookRange(SearchScope::ot), std::pair(1, 39));
  EXPECT_EQ(scopeBookRange(SearchScope::nt), std::pair(40, 66));
  EXPECT_EQ(scopeBookRange(SearchScope::book, 19), std::pair(19, 19));
}

}  // namespace
}  // namespace tarvene

// Where a Strong's number occurs, how the KJV renders it, the grammar search
// and the lexicon search: the rules on small tables of cases, the queries on
// the bundled Hebrew Bible, Greek New Testament, KJV and Strong's lexicon, with
// counts made another way where the bundled data gives one.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"
#include "modules/module_manager.h"
#include "original/original_modules.h"
#include "original_ui/grammar_search.h"
#include "original_ui/lexicon_search.h"
#include "original_ui/translation_graph.h"
#include "core/normalize_original_text.h"
#include "original_ui/word_study_data.h"
#include "reader/data/bible_version.h"
#include "reader/data/reader_services.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

TEST(RenderingKey, MergesArticlesPossessivesAndBothApostrophes) {
  const struct {
    const char* word;
    const char* key;
  } cases[] = {
      {"God", "god"},
      {"the God", "god"},
      {"  Lord  ", "lord"},
      {"Moses'", "moses"},
      {"Moses's", "moses"},
      {"sons'", "sons"},
      {"'", "'"},
      {"a", "a"},
      {"an", "an"},
      {"the", "the"},
      {"a man", "man"},
      {"another", "another"},
      // The KJV's tags write possessives with U+2019.
      {"god\u2019s", "god"},
      {"moses\u2019", "moses"},
      {"sons\u2019", "sons"},
      {"\u2019", "\u2019"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderingKey(QString::fromUtf8(c.word)), QString::fromUtf8(c.key)) << c.word;
}

// "god" gets 305 + 2 + 3 = 310, and its words stay in the order they came in. "lord" and "judge"
// tie at 7; "judge" comes first by its key although "lord" was given first.
TEST(GroupRenderings, SumsByKeyKeepsTheWordsAndBreaksTiesByKey) {
  const auto groups = groupRenderings({{QStringLiteral("god"), 305},
                                       {QStringLiteral("lord"), 7},
                                       {QStringLiteral("the god"), 2},
                                       {QStringLiteral("judge"), 7},
                                       {QString::fromUtf8("god\u2019s"), 3}});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0],
            (RenderingGroup{QStringLiteral("god"),
                            310,
                            {QStringLiteral("god"), QStringLiteral("the god"), QString::fromUtf8("god\u2019s")}}));
  EXPECT_EQ(groups[1].key, QStringLiteral("judge"));
  EXPECT_EQ(groups[2].key, QStringLiteral("lord"));
}

// 1 of 250 is 0.4 percent, which would round to 0, so it reads "<1". 3 of 200 is 1.5 and rounds up
// to 2. The percent sign is not part of the result; the page's row adds it.
TEST(RenderingShare, IsBelowOneOrRoundedHalfUp) {
  EXPECT_EQ(renderingShare(1, 250), QStringLiteral("<1"));
  EXPECT_EQ(renderingShare(3, 200), QStringLiteral("2"));
  EXPECT_EQ(renderingShare(1, 100), QStringLiteral("1"));
  EXPECT_EQ(renderingShare(2375, 2605), QStringLiteral("91"));
}

// The same tags as a row per tagged word (modules written before the packed
// table) and packed per number and rendering: the renderings and their
// verses read alike, whichever the file holds.
TEST(StrongTagFormats, ReadTheSameRenderingsAndVerses) {
  // verseId is also the verse number, since the whole test Bible is book 1, chapter 1.
  struct TagRow {
    int verseId;
    const char* strong;
    const char* word;
  };
  // Chosen to separate tags from verses and one number from another: verse 1 has two tags of the
  // same word, "God" and "Judges" come in both cases, and verse 4 also carries a tag of H1254. The
  // rows must stay in verse order, because the packing below depends on it.
  const std::vector<TagRow> tags = {{1, "H430", "God"}, {1, "H430", "God"}, {2, "H430", "god"},
                                    {3, "H430", "judges"}, {4, "H430", "God"}, {4, "H1254", "created"},
                                    {5, "H430", "Judges"}};
  // Declared before the two Bibles, so they are destroyed first and their files are closed when
  // the folder is removed.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Writes one small Bible and returns its path. The database is local to the lambda, so it is
  // closed by the time openBibleModule opens the same file.
  const auto writeBible = [&](const QString& name, bool packed) {
    const QString path = dir.filePath(name);
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
    db.exec("INSERT INTO module_info VALUES ('id', 'en-test'), ('title', '{\"en\":\"Test\"}')");
    db.exec(
        "CREATE TABLE verses (id INTEGER PRIMARY KEY, book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
        "verse INTEGER NOT NULL, text TEXT NOT NULL)");
    for (int v = 1; v <= 5; ++v)
      db.prepare("INSERT INTO verses (id, book, chapter, verse, text) VALUES (?, 1, 1, ?, ?)")
          .bindAll(v, v, QStringLiteral("verse %1").arg(v))
          .run();
    if (!packed) {
      db.exec(
          "CREATE TABLE strong_tags (book INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT NULL, "
          "position INTEGER NOT NULL, strong TEXT NOT NULL, word TEXT NOT NULL)");
      // The position keeps counting across verses. The words are stored here in the case they were
      // written in, so for this table it is the reading side that has to treat "God" and "god" as
      // one.
      int position = 0;
      for (const TagRow& t : tags)
        db.prepare("INSERT INTO strong_tags VALUES (1, 1, ?, ?, ?, ?)")
            .bindAll(t.verseId, ++position, t.strong, t.word)
            .run();
      return path;
    }
    db.exec(
        "CREATE TABLE strong_words (strong TEXT NOT NULL, word TEXT NOT NULL, tags INTEGER NOT NULL, "
        "verses BLOB NOT NULL, PRIMARY KEY (strong, word)) WITHOUT ROWID");
    // Collects the tags by number and lower-cased word, giving the tag count and the verses. For
    // H430 "god" that is 4 tags in verses 1, 2 and 4.
    std::map<std::pair<QString, QString>, std::pair<int, std::vector<int>>> rows;
    for (const TagRow& t : tags) {
      // A key seen for the first time gets a zero count and an empty list, so no separate first
      // case is needed.
      auto& [count, verses] = rows[{QString::fromUtf8(t.strong), QString::fromUtf8(t.word).toLower()}];
      ++count;
      // Compares with the last verse only, which is enough to drop repeats because the tags come
      // in verse order. The two tags of verse 1 raise the count twice but add the verse once.
      if (verses.empty() || verses.back() != t.verseId) verses.push_back(t.verseId);
    }
    // bindAll fills the first three places; the packed verses go in separately as the fourth.
    for (const auto& [key, row] : rows)
      db.prepare("INSERT INTO strong_words VALUES (?, ?, ?, ?)")
          .bindAll(key.first, key.second, row.first)
          .bind(4, db::packAscending(row.second))
          .run();
    return path;
  };
  const auto perTag = openBibleModule(writeBible(QStringLiteral("tags.sqlite"), false));
  const auto packed = openBibleModule(writeBible(QStringLiteral("packed.sqlite"), true));
  // Both files must be recognised as tagged, though each has a different table.
  for (const auto& bible : {perTag, packed}) EXPECT_TRUE(bible->hasStrongTags);
  // "god" is tagged twice in verse 1 and once each in verses 2 and 4, "judges" once each in 3 and
  // 5. The keys are lower case whichever table they come from.
  const std::vector<std::pair<QString, int>> renderings = {{QStringLiteral("god"), 4}, {QStringLiteral("judges"), 2}};
  EXPECT_EQ(strongRenderings(*perTag, QStringLiteral("H430")), renderings);
  EXPECT_EQ(strongRenderings(*packed, QStringLiteral("H430")), renderings);
  // Reduces the hits to verse numbers, which is enough as book and chapter are the same
  // throughout.
  const auto places = [](const std::vector<VerseHit>& hits) {
    std::vector<int> verses;
    for (const VerseHit& h : hits) verses.push_back(h.verse);
    return verses;
  };
  // Several words give the union of their verses, merged in verse order: {1, 2, 4} and {3, 5}
  // become 1 to 5. "created" is tagged in verse 4, but under H1254, so H430 finds nothing. An
  // empty word list means no verses, not every verse.
  for (const auto& [words, verses] : std::vector<std::pair<QStringList, std::vector<int>>>{
           {{QStringLiteral("god")}, {1, 2, 4}},
           {{QStringLiteral("god"), QStringLiteral("judges")}, {1, 2, 3, 4, 5}},
           {{QStringLiteral("created")}, {}},
           {{}, {}}}) {
    SCOPED_TRACE(words.join(QLatin1Char(',')).toStdString());
    EXPECT_EQ(places(renderingVerses(*perTag, QStringLiteral("H430"), words)), verses);
    EXPECT_EQ(places(renderingVerses(*packed, QStringLiteral("H430"), words)), verses);
  }
  // The packed table holds places only, so this checks that the verse's text is fetched from the
  // verses table.
  EXPECT_EQ(renderingVerses(*packed, QStringLiteral("H430"), {QStringLiteral("judges")}).front().text,
            QStringLiteral("verse 3"));
}

TEST(GrammarPattern, GreekReadsOnlyTheSelectorsShown) {
  using S = GrammarSelection;
  const struct {
    S selection;
    const char* pattern;
  } cases[] = {
      {{}, "?? ????????"},
      {{{"pos", "V-"}, {"tense", "A"}, {"voice", "A"}, {"mood", "I"}}, "V- ?AAI????"},
      {{{"pos", "V-"}, {"tense", "A"}, {"voice", "A"}, {"mood", "D"}, {"person", "2"}}, "V- 2AAD????"},
      {{{"case", "G"}, {"number", "P"}, {"gender", "F"}}, "?? ????GPF?"},
      // A tense kept after switching to nouns is hidden and does not narrow the search.
      {{{"pos", "N-"}, {"tense", "A"}, {"case", "N"}}, "N- ????N???"},
      // Conjunctions show only the number.
      {{{"pos", "C-"}, {"case", "N"}, {"number", "S"}}, "C- ?????S??"},
  };
  for (const auto& c : cases) EXPECT_EQ(greekGrammarPattern(c.selection), QString::fromUtf8(c.pattern)) << c.pattern;
}

TEST(GrammarPattern, HebrewFillsInnerGapsAndDropsTrailingOnes) {
  using S = GrammarSelection;
  const struct {
    S selection;
    const char* pattern;
  } cases[] = {
      {{{"pos", "V"}, {"stem", "q"}, {"type", "p"}, {"person", "3"}}, "*[HA/]Vqp3*"},
      {{{"pos", "V"}, {"gender", "m"}}, "*[HA/]V???m*"},
      {{{"pos", "V"}, {"type", "r"}, {"person", "3"}, {"state", "c"}}, "*[HA/]V?r??c*"},
      {{{"pos", "N"}, {"number", "p"}}, "*[HA/]N??p*"},
      {{{"pos", "N"}, {"stem", "q"}, {"type", "p"}}, "*[HA/]N*"},
      {{{"pos", "R"}, {"gender", "m"}}, "*[HA/]R*"},
      {{{"pos", "V"}}, "*[HA/]V*"},
  };
  for (const auto& c : cases) EXPECT_EQ(hebrewGrammarPattern(c.selection), QString::fromUtf8(c.pattern)) << c.pattern;
}

// Joins the keys into one text, so a selector missing, added or out of order shows in a single
// comparison.
TEST(GrammarSelectors, FollowThePartOfSpeech) {
  const auto keys = [](const std::vector<GrammarSelector>& selectors) {
    QStringList k;
    for (const auto& s : selectors) k << s.key;
    return k.join(QLatin1Char(','));
  };
  EXPECT_EQ(keys(greekGrammarSelectors({})), QStringLiteral("pos,tense,voice,mood,person,case,gender,number"));
  EXPECT_EQ(keys(greekGrammarSelectors({{QStringLiteral("pos"), QStringLiteral("RA")}})),
            QStringLiteral("pos,case,gender,number"));
  EXPECT_EQ(keys(greekGrammarSelectors({{QStringLiteral("pos"), QStringLiteral("D-")}})), QStringLiteral("pos,number"));
  EXPECT_EQ(keys(hebrewGrammarSelectors({{QStringLiteral("pos"), QStringLiteral("V")}})),
            QStringLiteral("pos,stem,type,person,gender,number"));
  // Type "s" takes the person selector away and brings in state; the pattern test above drops a
  // stored person in the same way for type "r".
  EXPECT_EQ(keys(hebrewGrammarSelectors(
                {{QStringLiteral("pos"), QStringLiteral("V")}, {QStringLiteral("type"), QStringLiteral("s")}})),
            QStringLiteral("pos,stem,type,gender,number,state"));
  EXPECT_EQ(keys(hebrewGrammarSelectors({{QStringLiteral("pos"), QStringLiteral("N")}})),
            QStringLiteral("pos,gender,number,state"));
  // The Hebrew part of speech cannot be left open, so the form has to have one chosen.
  EXPECT_FALSE(hebrewGrammarSelectors({{QStringLiteral("pos"), QStringLiteral("N")}}).front().allowsAny);
  // The labels depend on the program's language, so it is fixed before they are read. The keys
  // above do not need this.
  test::ScopedUiLang en(UiLang::en);
  EXPECT_EQ(grammarSelectorLabel(greekGrammarSelectors({}).back()), QStringLiteral("Number"));
  EXPECT_EQ(grammarSelectorLabel(greekGrammarSelectors({})[2]), QStringLiteral("Voice"));
  EXPECT_EQ(grammarSelectorLabel(greekGrammarSelectors({})[0]), QStringLiteral("Part of speech"));
}

// Numbers are brought to one spelling: spaces and leading zeros go and the letter becomes a
// capital, so "g 0025" is G25, while "G0" keeps its one zero. The letter must suit the testament.
// Other text is taken as a lemma in Greek but refused in Hebrew with an error of its own.
TEST(GrammarWordField, ReadsNumbersLemmasAndWrongLetters) {
  const auto parse = [](const char* text, bool greek) { return parseGrammarWord(QString::fromUtf8(text), greek); };
  EXPECT_EQ(parse("g 0025", true).strong, QStringLiteral("G25"));
  EXPECT_EQ(parse(" h0430 ", false).strong, QStringLiteral("H430"));
  EXPECT_EQ(parse("G0", true).strong, QStringLiteral("G0"));
  EXPECT_EQ(parse("H25", true).error, GrammarWordError::greekNeedsG);
  EXPECT_EQ(parse("G25", false).error, GrammarWordError::hebrewNeedsH);
  EXPECT_EQ(parse("אֱלֹהִים", false).error, GrammarWordError::hebrewLemma);
  EXPECT_EQ(parse("ἀγαπάω", true).lemma, QString::fromUtf8("ἀγαπάω"));
  // A blank field is neither a word nor a mistake: all three results stay unset, and the search is
  // then narrowed by grammar alone.
  const GrammarWord empty = parse("  ", true);
  EXPECT_FALSE(empty.strong || empty.lemma || empty.error);
}

// The mark before the Hebrew word is a modifier letter and not a combining accent, so removing
// accents alone would leave it in.
TEST(LexiconTransliteration, FoldsAccentsAndApostrophes) {
  EXPECT_EQ(foldTransliteration(QString::fromUtf8("agapáō")), QStringLiteral("agapao"));
  EXPECT_EQ(foldTransliteration(QString::fromUtf8("ʼĕlôhîym")), QStringLiteral("elohiym"));
}

// Fixture for the queries themselves. It opens no Bible for reading, so the tests get theirs from
// the installed modules through the helpers below.
class BundledWordStudy : public test::BundledSuite<BundledWordStudy> {
 public:
  static bool install(AppController& c) {
    attachReader(c);
    // en-web first: the KJV is still the English Bible the graph reads.
    return test::installBundled(c, {"en-web", "en-kjv", "hbo-oshb", "grc-sblgnt", "lexicon-strongs"});
  }

 protected:
  void prepare() override { attachReader(*controller); }
  // Only the letter matters for choosing the Bible; the number 1 is just there to complete it. The
  // result can be null, so tests assert it before using it.
  std::shared_ptr<BibleVersion> hebrew() { return wordStudyBible(*controller, QStringLiteral("H1")); }
  std::shared_ptr<BibleVersion> greek() { return wordStudyBible(*controller, QStringLiteral("G1")); }
  // Runs a counting query by plain SQL, to compare with what the study functions answer. It binds
  // exactly one value, so each query must contain one "?". Without a row it returns -1, which no
  // real count can equal.
  int scalar(BibleVersion& bible, const char* sql, const QString& value) {
    auto st = bible.database.prepare(sql);
    st.bind(1, value);
    return st.step() ? st.integer(0) : -1;
  }
};

TEST_F(BundledWordStudy, CountsAndListsWhereANumberOccurs) {
  ASSERT_TRUE(hebrew() && greek());
  EXPECT_EQ(hebrew()->id, QStringLiteral("hbo-oshb"));
  // A letter that is not H falls to the Greek Bible.
  EXPECT_EQ(wordStudyBible(*controller, QStringLiteral("X9"))->id, QStringLiteral("grc-sblgnt"));
  EXPECT_EQ(countStrongOccurrences(*hebrew(), QStringLiteral("H430")), 2598);
  // The counts by book must add up to the total, so no book is lost or counted twice. The first
  // book is then checked against a count made directly on the words table.
  const auto books = strongCountsByBook(*hebrew(), QStringLiteral("H430"));
  int sum = 0;
  for (const auto& [book, n] : books) sum += n;
  EXPECT_EQ(sum, 2598);
  EXPECT_EQ(books.begin()->first, 1);
  EXPECT_EQ(books.at(1), scalar(*hebrew(), "SELECT count(*) FROM words WHERE book = 1 AND strong = ?", "H430"));
  // G3588 stands in 6,951 verses; the list holds the first 300, in verse order.
  EXPECT_EQ(scalar(*greek(), "SELECT count(*) FROM (SELECT DISTINCT book, chapter, verse FROM words WHERE strong = ?)",
                   QStringLiteral("G3588")),
            6951);
  const auto verses = strongOccurrenceVerses(*greek(), QStringLiteral("G3588"));
  ASSERT_EQ(verses.size(), size_t(kMaxOccurrenceVerses));
  // Book 40 is Matthew. The list starts at verse 2 because the article does not occur in the first
  // verse.
  EXPECT_EQ((std::tuple(verses[0].book, verses[0].chapter, verses[0].verse)), std::tuple(40, 1, 2));
  // Tuples compare by book, then chapter, then verse. Requiring strictly less proves both the
  // order and that no verse is listed twice.
  for (size_t i = 1; i < verses.size(); ++i)
    ASSERT_LT((std::tuple(verses[i - 1].book, verses[i - 1].chapter, verses[i - 1].verse)),
              (std::tuple(verses[i].book, verses[i].chapter, verses[i].verse)));
  const auto forms = frequentStrongForms(*greek(), QStringLiteral("G3588"));
  ASSERT_EQ(forms.size(), size_t(kFrequentForms));
  // ὁ with the capital Ὁ that starts a sentence: one form, shown as it is written most.
  EXPECT_EQ(forms[0].surface, QString::fromUtf8("ὁ"));
  EXPECT_EQ(forms[0].morph, QStringLiteral("RA ----NSM-"));
  EXPECT_GT(forms[0].count, 2798);
  // insert() reports false for a pair already present. The key is the folded spelling together
  // with the morphology code, so spellings that differ only by a capital must have been merged,
  // while the same spelling with another code may stand as its own form.
  std::set<std::pair<QString, QString>> seen;
  for (size_t i = 0; i < forms.size(); ++i) {
    if (i > 0) EXPECT_GE(forms[i - 1].count, forms[i].count);
    EXPECT_TRUE(seen.insert({originalFormKey(forms[i].surface), forms[i].morph.value_or(QString())}).second)
        << forms[i].surface.toStdString() << " is listed twice";
  }
  // A number that occurs nowhere counts 0 and is not an error.
  EXPECT_EQ(countStrongOccurrences(*hebrew(), QStringLiteral("H99999")), 0);
  // The KJV has no word data: every query answers empty without asking.
  const auto kjv = englishStrongTaggedBible(*controller);
  ASSERT_TRUE(kjv);
  EXPECT_EQ(countStrongOccurrences(*kjv, QStringLiteral("H430")), 0);
  EXPECT_TRUE(strongOccurrenceVerses(*kjv, QStringLiteral("H430")).empty());
}

// Follows the route the translation graph takes: raw renderings, then groups, then the verses for
// one group's words.
TEST_F(BundledWordStudy, TheKjvRendersElohimInTenGroups) {
  const auto kjv = englishStrongTaggedBible(*controller);
  ASSERT_TRUE(kjv);
  EXPECT_EQ(kjv->id, QStringLiteral("en-kjv")) << "the KJV comes first whatever the registry's order";
  const auto renderings = strongRenderings(*kjv, QStringLiteral("H430"));
  const auto groups = groupRenderings(renderings);
  ASSERT_EQ(groups.size(), 10u);
  EXPECT_EQ(groups[0].key, QStringLiteral("god"));
  // Both spellings must stay with the group, since the verses are looked up by the words as tagged
  // and not by the key.
  EXPECT_EQ(groups[0].words, (QStringList{QStringLiteral("god"), QString::fromUtf8("god\u2019s")}));
  int total = 0;
  for (const auto& g : groups) total += g.count;
  // Grouping may merge renderings but must not lose tags, so the groups add up to the sum over the
  // raw table.
  EXPECT_EQ(total, scalar(*kjv, "SELECT sum(tags) FROM strong_words WHERE strong = ?", QStringLiteral("H430")));
  EXPECT_EQ(total, 2605);
  // "god" stands in more verses than the list holds, so the size equals the limit exactly.
  const auto verses = renderingVerses(*kjv, QStringLiteral("H430"), groups[0].words);
  ASSERT_EQ(verses.size(), size_t(kMaxRenderingVerses));
  EXPECT_EQ((std::tuple(verses[0].book, verses[0].chapter, verses[0].verse)), std::tuple(1, 1, 1));
  // Looked up by key, so the test does not depend on where the group falls in the order.
  const auto judges =
      std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.key == QLatin1String("judges"); });
  ASSERT_NE(judges, groups.end());
  EXPECT_EQ(judges->count, 4);
  EXPECT_EQ(renderingVerses(*kjv, QStringLiteral("H430"), judges->words).size(), 3u) << "four tags in three verses";
  EXPECT_TRUE(renderingVerses(*kjv, QStringLiteral("H430"), {}).empty());
}

TEST_F(BundledWordStudy, GrammarSearchCountsEveryWordAndListsTheFirst500Verses) {
  ASSERT_TRUE(greek());
  // With nothing chosen the pattern still asks for 11 characters with a space in third place, so
  // words with no code or one of another shape are not counted. The SQL below states the same
  // condition in its own terms.
  const GrammarResult all = searchGrammar(*greek(), 40, 66, greekGrammarPattern({}), std::nullopt, std::nullopt);
  EXPECT_EQ(all.wordCount,
            scalar(*greek(), "SELECT count(*) FROM words WHERE length(morph) = 11 AND substr(morph, 3, 1) = ?",
                   QStringLiteral(" ")));
  EXPECT_EQ(all.wordCount, 137554);
  // The limit applies to the listed verses only; wordCount goes on past it.
  ASSERT_EQ(all.hits.size(), size_t(kMaxGrammarHits));
  EXPECT_EQ((std::tuple(all.hits[0].book, all.hits[0].chapter, all.hits[0].verse)), std::tuple(40, 1, 1));
  // Each word of the first verse matches the open pattern, so its forms are the whole verse: eight
  // words joined by spaces.
  EXPECT_EQ(all.hits[0].forms.split(QLatin1Char(' ')).size(), 8) << all.hits[0].forms.toStdString();

  // Aorist active imperatives, counted once more by their letters.
  GrammarSelection imperative{{QStringLiteral("pos"), QStringLiteral("V-")},
                              {QStringLiteral("tense"), QStringLiteral("A")},
                              {QStringLiteral("voice"), QStringLiteral("A")},
                              {QStringLiteral("mood"), QStringLiteral("D")}};
  const GrammarResult imperatives =
      searchGrammar(*greek(), 40, 66, greekGrammarPattern(imperative), std::nullopt, std::nullopt);
  EXPECT_EQ(imperatives.wordCount,
            scalar(*greek(), "SELECT count(*) FROM words WHERE substr(morph, 1, 2) = 'V-' AND substr(morph, 5, 3) = ?",
                   QStringLiteral("AAD")));
  EXPECT_GT(imperatives.wordCount, 500);
  // A verse with two matching words lists both forms in word order.
  const auto two = std::find_if(imperatives.hits.begin(), imperatives.hits.end(),
                                [](const GrammarHit& h) { return h.forms.contains(QLatin1Char(' ')); });
  ASSERT_NE(two, imperatives.hits.end());
  EXPECT_FALSE(two->text.isEmpty());

  // A lemma narrows it exactly; a number too.
  const GrammarResult love =
      searchGrammar(*greek(), 40, 66, greekGrammarPattern({}), std::nullopt, QString::fromUtf8("ἀγαπάω"));
  // The lemma and the Strong's number name the same word here, so two separate searches have to
  // reach the same count.
  EXPECT_EQ(love.wordCount, countStrongOccurrences(*greek(), QStringLiteral("G25")));
  // G25 is a verb. Pattern and number must both hold for the same word, so asking for it among
  // nouns finds nothing.
  const GrammarResult noun =
      searchGrammar(*greek(), 40, 66, greekGrammarPattern({{QStringLiteral("pos"), QStringLiteral("N-")}}),
                    QStringLiteral("G25"), std::nullopt);
  EXPECT_EQ(noun.wordCount, 0);
  EXPECT_TRUE(noun.hits.empty());
}

// The bundled Bibles keep each morphology code's words as packed places per
// book, which the grammar search reads instead of testing every word. Modules
// of the forms before (counts by code only, or nothing) and one whose places
// are damaged read the words themselves; every form must give every range and
// pattern the same count and the same verses.
TEST_F(BundledWordStudy, GrammarSearchAgreesOverEveryFormOfTheModule) {
  ASSERT_TRUE(hebrew() && greek());
  for (const std::shared_ptr<BibleVersion>& bible : {greek(), hebrew()}) {
    // Without these tables the bundled Bibles would be read word by word as well, and the
    // comparison below would pass without testing the packed places.
    ASSERT_TRUE(bible->database.tableExists(QStringLiteral("morph_codes")));
    ASSERT_TRUE(bible->database.tableExists(QStringLiteral("morph_places")));
  }
  QTemporaryDir dir;
  // Works on a copy, so the bundled module stays as it is for the other tests. The inner block
  // closes the writing connection before the copy is opened as a Bible. The copy's result is
  // checked with EXPECT because a lambda that returns a value cannot use ASSERT.
  const auto copyOf = [&](BibleVersion& bible, const char* form, const char* sql) {
    const QString copy = dir.filePath(bible.id + QLatin1Char('-') + QLatin1String(form) + QStringLiteral(".sqlite"));
    EXPECT_TRUE(QFile::copy(bible.database.path(), copy));
    {
      db::Database db = db::Database::open(copy, db::OpenMode::ReadWrite);
      db.exec(sql);
    }
    return BibleVersion::open(copy);
  };
  // "damaged" keeps both tables and spoils only their content, so checking that the tables exist
  // is not enough; the search has to notice while reading and fall back to the words.
  const struct {
    const char* name;
    const char* sql;
  } forms[] = {
      // The form before the places: the words' counts by code and book.
      {"counted",
       "CREATE TABLE morph_counts (book INTEGER NOT NULL, morph TEXT NOT NULL, words INTEGER NOT NULL, "
       "PRIMARY KEY (book, morph)) WITHOUT ROWID; "
       "INSERT INTO morph_counts SELECT book, morph, count(*) FROM words WHERE morph IS NOT NULL GROUP BY book, morph; "
       "DROP TABLE morph_places; DROP TABLE morph_codes"},
      {"bare", "DROP TABLE morph_places; DROP TABLE morph_codes"},
      {"damaged", "UPDATE morph_places SET places = x'80'"},
  };
  std::vector<std::shared_ptr<BibleVersion>> greekForms, hebrewForms;
  for (const auto& form : forms) {
    greekForms.push_back(copyOf(*greek(), form.name, form.sql));
    hebrewForms.push_back(copyOf(*hebrew(), form.name, form.sql));
    // A Bible with damaged places must still open, as its words are intact.
    ASSERT_TRUE(greekForms.back() && hebrewForms.back());
  }
  const GrammarSelection imperative{{QStringLiteral("pos"), QStringLiteral("V-")},
                                    {QStringLiteral("tense"), QStringLiteral("A")},
                                    {QStringLiteral("voice"), QStringLiteral("A")},
                                    {QStringLiteral("mood"), QStringLiteral("D")}};
  // Gives the pattern "*[HA/]Vtv*", a narrow one that few codes match.
  const GrammarSelection hithpaelImperative{{QStringLiteral("pos"), QStringLiteral("V")},
                                            {QStringLiteral("stem"), QStringLiteral("t")},
                                            {QStringLiteral("type"), QStringLiteral("v")}};
  // The cases vary what could make the two ways of reading differ: whole testaments and single
  // books, broad and narrow patterns, a code that does not exist, a bare "*", and a pattern
  // together with a Strong's number, which the code alone cannot decide.
  const struct {
    bool greek;
    int firstBook, lastBook;
    QString pattern;
    std::optional<QString> strong;
  } cases[] = {
      {true, 40, 66, greekGrammarPattern({}), {}},
      {true, 40, 66, greekGrammarPattern(imperative), {}},
      {true, 40, 66, greekGrammarPattern({{QStringLiteral("pos"), QStringLiteral("V-")}, {QStringLiteral("mood"), QStringLiteral("O")}}), {}},
      {true, 43, 43, greekGrammarPattern({{QStringLiteral("pos"), QStringLiteral("N-")}}), {}},
      {true, 66, 66, QStringLiteral("V- 2AAD????"), {}},
      {true, 40, 66, QStringLiteral("X- ????????"), {}},  // no such code
      {true, 40, 66, greekGrammarPattern({{QStringLiteral("pos"), QStringLiteral("V-")}}), QStringLiteral("G25")},
      {false, 1, 39, hebrewGrammarPattern(hithpaelImperative), {}},
      {false, 19, 19, hebrewGrammarPattern(hithpaelImperative), {}},
      {false, 1, 39, hebrewGrammarPattern({{QStringLiteral("pos"), QStringLiteral("N")}, {QStringLiteral("number"), QStringLiteral("d")}}), {}},
      {false, 1, 39, hebrewGrammarPattern({{QStringLiteral("pos"), QStringLiteral("N")}}), {}},
      {false, 1, 5, hebrewGrammarPattern({{QStringLiteral("pos"), QStringLiteral("V")}}), {}},
      {false, 17, 17, hebrewGrammarPattern({}), {}},
      {false, 20, 39, QStringLiteral("*"), {}},
      {false, 1, 39, hebrewGrammarPattern({{QStringLiteral("pos"), QStringLiteral("N")}}), QStringLiteral("H430")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern.toStdString() + " in books " + std::to_string(c.firstBook) + "-" +
                 std::to_string(c.lastBook));
    BibleVersion& now = c.greek ? *greek() : *hebrew();
    const GrammarResult indexed = searchGrammar(now, c.firstBook, c.lastBook, c.pattern, c.strong, std::nullopt);
    // Each case is compared with the three altered copies. EXPECT lets the rest go on after a
    // mismatch, and the traces name the pattern, the books and the file that failed.
    for (const auto& before : c.greek ? greekForms : hebrewForms) {
      SCOPED_TRACE(before->database.path().toStdString());
      const GrammarResult read = searchGrammar(*before, c.firstBook, c.lastBook, c.pattern, c.strong, std::nullopt);
      EXPECT_EQ(indexed.wordCount, read.wordCount);
      // Compares the hits as a whole, in order, so a right count with wrong or reordered verses
      // still fails.
      EXPECT_EQ(indexed.hits, read.hits);
    }
  }
}

// The part of speech comes from the number's own words in the Bible: a noun, a verb and a
// preposition here. A number with no words falls back to "V", the same start the page shows when
// it is given no number.
TEST_F(BundledWordStudy, ANounsGrammarSearchStartsAmongTheNouns) {
  ASSERT_TRUE(hebrew());
  EXPECT_EQ(startingHebrewPartOfSpeech(*hebrew(), QStringLiteral("H430")), QStringLiteral("N"));
  EXPECT_EQ(startingHebrewPartOfSpeech(*hebrew(), QStringLiteral("H1254")), QStringLiteral("V"));
  EXPECT_EQ(startingHebrewPartOfSpeech(*hebrew(), QStringLiteral("H413")), QStringLiteral("R"));
  EXPECT_EQ(startingHebrewPartOfSpeech(*hebrew(), QStringLiteral("H99999")), QStringLiteral("V"));
  const GrammarResult nouns =
      searchGrammar(*hebrew(), 1, 39, hebrewGrammarPattern({{QStringLiteral("pos"), QStringLiteral("N")}}),
                    QStringLiteral("H430"), std::nullopt);
  // Equal to the full count of H430, so each of its words is found as a noun; the verb search
  // below finds none.
  EXPECT_EQ(nouns.wordCount, 2598);
  EXPECT_EQ(nouns.hits.size(), size_t(kMaxGrammarHits));
  const GrammarResult verbs =
      searchGrammar(*hebrew(), 1, 39, hebrewGrammarPattern({{QStringLiteral("pos"), QStringLiteral("V")}}),
                    QStringLiteral("H430"), std::nullopt);
  EXPECT_EQ(verbs.wordCount, 0);
}

TEST_F(BundledWordStudy, TheLexiconFindsNumbersWordsAndTransliterations) {
  const auto lexicon = openLexiconModule(*controller);
  ASSERT_TRUE(lexicon);
  // Keeps the ids in the order the search returns them, so comparing lists also checks the
  // ranking.
  const auto ids = [&](const char* text) {
    QStringList found;
    for (const StrongEntry& e : searchLexicon(*lexicon, QString::fromUtf8(text))) found << e.id;
    return found;
  };
  for (const char* spelling : {"h430", "H 430", "H0430", " H430 "})
    EXPECT_EQ(ids(spelling), QStringList{QStringLiteral("H430")}) << spelling;
  // A number without a letter is looked up in both languages, Hebrew first, and leading zeros make
  // no difference.
  EXPECT_EQ(ids("25"), (QStringList{QStringLiteral("H25"), QStringLiteral("G25")}));
  EXPECT_EQ(ids("0025"), (QStringList{QStringLiteral("H25"), QStringLiteral("G25")}));
  // G0 is read as a number with no entry and does not fall back to a text search.
  EXPECT_TRUE(ids("G0").isEmpty());
  EXPECT_TRUE(ids("").isEmpty());
  // value(0) gives an empty string when nothing was found, so a failed search shows as a mismatch
  // and not as a crash. For "elohiym" only presence is checked, as other entries may share the
  // transliteration.
  EXPECT_EQ(ids("agapao").value(0), QStringLiteral("G25"));
  EXPECT_TRUE(ids("elohiym").contains(QStringLiteral("H430")));
  EXPECT_EQ(ids("ἀγαπάω").value(0), QStringLiteral("G25"));
  // Definitions match after the words; LIKE's own marks are plain text.
  EXPECT_LE(ids("love").size(), qsizetype(kMaxLexiconResults));
  EXPECT_GT(ids("love").size(), 20);
  // In LIKE, "%" stands for a run of characters and "_" for a single one. Taken that way, "100%"
  // would match whatever contains 100 and "a_b" would match "a b"; as plain text neither is found.
  EXPECT_TRUE(ids("100%").isEmpty());
  EXPECT_TRUE(ids("a_b").isEmpty());
  EXPECT_FALSE(ids("G").isEmpty()) << "a letter alone is a text search";
}

}  // namespace
}  // namespace tarvene

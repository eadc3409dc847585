// The English and Chinese word help on small module files of the tests' own:
// the lookups' order of candidates and their cache, the Chinese segmentation
// on a Chinese fixture text (no Chinese Bible is bundled), the ruby words it
// makes, and what the word popup makes of the answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/ui/hover_card.h"
#include "core/ui/snackbar.h"
#include "dictionaries/wordhelp/outside_links.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "dictionaries/wordhelp/word_popup_model.h"
#include "original/chinese_word_help.h"
#include "original/dictionary_fixture.h"
#include "original/english_word_help.h"
#include "original/ruby_verse_text.h"
#include "original/tappable_sentence.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using Rows3 = std::vector<std::vector<QString>>;

// Each test builds the module it needs as a real SQLite file under modulesDir() and registers it
// with the manager, so the code under test opens it through the controller as it would an
// installed one. englishModule() and chineseModule() hold the shared data and can leave out the
// optional tables; tests with special needs call wordHelp() directly.
class WordHelpModules : public DictionaryModules {
 protected:
  // Writes a word-help module with the given tables (name → create statement and rows) and records it as installed.
  QString wordHelp(const QString& id, const std::vector<std::tuple<std::string, std::string, Rows3>>& tables) {
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(modulesDir() + QStringLiteral("/wordhelp"));
    const QString file = modulesDir() + QStringLiteral("/wordhelp/") + id + QStringLiteral(".sqlite");
    // CREATE TABLE would fail on tables left from an earlier call with the same id.
    QFile::remove(file);
    db::Database db = db::Database::open(file, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
    db.prepare("INSERT INTO module_info VALUES ('id', ?)").bind(1, id).run();
    for (const auto& [create, insert, rows] : tables) {
      db.exec(create);
      // One statement serves all rows of a table. It is destroyed at the end of each round, so
      // none is still open when the database is closed.
      auto st = db.prepare(insert);
      for (const auto& row : rows) {
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
          // The rows hold plain strings, so the text "<null>" stands for an SQL NULL. All other
          // values are bound as text, and the INTEGER affinity of the rank columns turns "0" into
          // the number 0. Parameters count from 1, hence i + 1.
          if (row[size_t(i)] == QLatin1String("<null>"))
            st.bind(i + 1, nullptr);
          else
            st.bind(i + 1, row[size_t(i)]);
        }
        st.run();
        // SQLite accepts new bindings on a statement that has run only after a reset.
        st.reset();
      }
    }
    db.close();
    InstalledModule record;
    record.id = id;
    record.version = QStringLiteral("1");
    record.type = QStringLiteral("wordhelp");
    // The record's path is relative to the modules folder, while the returned one includes it.
    record.file = QStringLiteral("wordhelp/") + id + QStringLiteral(".sqlite");
    manager->putInstalled(record);
    return file;
  }

  // The rows are chosen for their gaps. "alone" has no forms row, "jesus" and "god" have no
  // senses, "saw" has an empty part between its lemmas, and the ranks of "grace" differ from the
  // order of insertion. With withKo false the ko table does not exist at all, which is a different
  // case from an empty table.
  void englishModule(bool withKo = true) {
    std::vector<std::tuple<std::string, std::string, Rows3>> tables{
        {"CREATE TABLE forms (form TEXT, lemmas TEXT)", "INSERT INTO forms VALUES (?, ?)",
         {{"grace", "grace"}, {"ran", "run|ran"}, {"saw", "see||saw"}, {"god", "god"}, {"hath", "have"},
          {"jesus", "jesus"}, {"first", "one|two|three"}}},
        {"CREATE TABLE archaic (word TEXT, modern TEXT, ko TEXT)", "INSERT INTO archaic VALUES (?, ?, ?)",
         {{"hath", "has", "가지다 (3인칭 단수 현재)"}}},
        {"CREATE TABLE pron (word TEXT, ipa TEXT)", "INSERT INTO pron VALUES (?, ?)",
         {{"grace", "ɡreɪs"}, {"run", "rʌn"}, {"ran", "ræn"}, {"alone", "əˈloʊn"}}},
        {"CREATE TABLE senses (lemma TEXT, pos TEXT, gloss TEXT, rank INTEGER)",
         "INSERT INTO senses VALUES (?, ?, ?, ?)",
         {{"grace", "n", "elegance of movement", "1"},
          {"grace", "n", "(Christian theology) a state of sanctification by God", "0"},
          {"grace", "v", "a street name for something", "2"},
          {"run", "v", "move fast", "0"},
          {"ran", "v", "the past of run", "0"},
          {"alone", "a", "isolated", "0"},
          {"one", "n", "first", "0"},
          {"two", "n", "second", "0"},
          {"three", "n", "third", "0"},
          {"have", "v", "a street name for the drug", "0"}}}};
    if (withKo)
      tables.push_back({"CREATE TABLE ko (word TEXT, gloss TEXT)", "INSERT INTO ko VALUES (?, ?)",
                        {{"grace", "은혜"}, {"run", "달리다"}, {"alone", "홀로"}, {"have", "가지다"}}});
    wordHelp(QStringLiteral("wordhelp-en"), tables);
  }

  // The data covers the special cases of the lookups: 长 has two rows with different readings, 世
  // has two Hangul readings in one field, 人 has none, and the glosses of 爱 are filed under its
  // traditional form 愛. With the flag false, both the ko and the pos table are missing.
  void chineseModule(bool withKoAndPos = true) {
    std::vector<std::tuple<std::string, std::string, Rows3>> tables{
        {"CREATE TABLE words (word TEXT, simp TEXT, trad TEXT, pinyin TEXT, defs TEXT)",
         "INSERT INTO words VALUES (?, ?, ?, ?, ?)",
         {{"上帝", "上帝", "上帝", "Shàng dì", "God"},
          {"上帝的", "上帝的", "上帝的", "Shàng dì de", "God's"},
          {"爱", "爱", "愛", "ài", "to love/affection//to like"},
          {"世人", "世人", "世人", "shì rén", "people of the world"},
          {"长", "长", "長", "cháng", "long"},
          {"长", "长", "長", "zhǎng", "chief"},
          {"abc", "abc", "abc", "x", "not Chinese"}}},
        {"CREATE TABLE chars (ch TEXT, hangul TEXT)", "INSERT INTO chars VALUES (?, ?)",
         {{"上", "상"}, {"帝", "제"}, {"爱", "애"}, {"世", "세 대"}}}};
    if (withKoAndPos) {
      // The two glosses of 愛 go in against their rank, so reading them in insertion order would
      // show.
      tables.push_back({"CREATE TABLE ko (word TEXT, gloss TEXT, rank INTEGER)", "INSERT INTO ko VALUES (?, ?, ?)",
                        {{"愛", "사랑", "1"}, {"愛", "아낌", "0"}, {"上帝", "하나님", "0"}}});
      tables.push_back({"CREATE TABLE pos (word TEXT, pos TEXT)", "INSERT INTO pos VALUES (?, ?)",
                        {{"爱", "v"}, {"上帝", "nr"}}});
    }
    wordHelp(QStringLiteral("wordhelp-zh"), tables);
  }
};

TEST_F(WordHelpModules, EnglishLookupsTakeTheirCandidatesInOrder) {
  englishModule();
  auto help = openEnglishWordHelp(*controller);
  ASSERT_TRUE(help);
  // word is the form after cleaning: both the curly and the straight apostrophe with s are cut
  // off, and "'s" alone leaves an empty word. ipa and ko stay empty where no answer is expected.
  // senses is a count: "ran" gets 2, one from run and one from ran, while "first" gets 2 although
  // its three lemmas have one sense each.
  struct Case {
    QString asked, word;
    QStringList lemmas;
    std::optional<QString> ipa, ko;
    int senses;
  } cases[] = {
      {QStringLiteral("Jesus’s"), QStringLiteral("jesus"), {QStringLiteral("jesus")}, {}, {}, 0},
      {QStringLiteral("God's"), QStringLiteral("god"), {QStringLiteral("god")}, {}, {}, 0},
      {QStringLiteral("'s"), QString(), {}, {}, {}, 0},
      // Two forms with an empty part between them: just the two.
      {QStringLiteral("saw"), QStringLiteral("saw"), {QStringLiteral("see"), QStringLiteral("saw")}, {}, {}, 0},
      // The word itself first: ran's own IPA, then run's Korean gloss.
      {QStringLiteral("ran"), QStringLiteral("ran"), {QStringLiteral("run"), QStringLiteral("ran")},
       QStringLiteral("ræn"), QStringLiteral("달리다"), 2},
      // No forms row: no senses, but IPA and gloss under the word itself.
      {QStringLiteral("alone"), QStringLiteral("alone"), {}, QStringLiteral("əˈloʊn"), QStringLiteral("홀로"), 0},
      // Senses of the first two lemmas only.
      {QStringLiteral("first"), QStringLiteral("first"),
       {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}, {}, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.toStdString());
    const EnglishWordInfo info = buildEnglishWordInfo(*help, c.asked);
    EXPECT_EQ(info.word, c.word);
    EXPECT_EQ(info.lemmas, c.lemmas);
    EXPECT_EQ(info.ipa, c.ipa);
    EXPECT_EQ(info.koGloss, c.ko);
    EXPECT_EQ(static_cast<int>(info.senses.size()), c.senses);
  }
  // The capital letter does not matter to the search: "Grace" finds the rows of "grace".
  const EnglishWordInfo grace = lookupEnglishWord(*help, QStringLiteral("Grace"));
  ASSERT_EQ(grace.senses.size(), 3u);
  // This sense was inserted second but has rank 0, so it comes before the one with rank 1.
  EXPECT_EQ(grace.senses[0].gloss, QStringLiteral("(Christian theology) a state of sanctification by God"));
  // "alone" has no lemmas, so the word itself, in lower case, serves as head.
  EXPECT_EQ(headLemma(buildEnglishWordInfo(*help, QStringLiteral("Alone"))), QStringLiteral("alone"));
  EXPECT_TRUE(wordInfoIsEmpty(buildEnglishWordInfo(*help, QStringLiteral("zzz"))));
}

// The cache is followed by its size alone: it fills one entry past the limit, and the next lookup
// empties it before storing its own answer.
TEST_F(WordHelpModules, EnglishCacheKeysTheWordAsAskedAndEmptiesWhole) {
  englishModule(false);
  auto help = openEnglishWordHelp(*controller);
  ASSERT_TRUE(help);
  EXPECT_FALSE(help->hasKo());
  EXPECT_FALSE(lookupEnglishWord(*help, QStringLiteral("grace")).koGloss);
  lookupEnglishWord(*help, QStringLiteral("Word"));
  lookupEnglishWord(*help, QStringLiteral("word"));
  // "Word" and "word" give two entries, which with "grace" makes three: the key is the word as
  // asked, not its lower-case form.
  EXPECT_EQ(help->cacheSize(), 3u);
  // Each round asks a new word, so the size grows by one until it stands at kCacheLimit + 1. Being
  // over the limit does not empty the cache by itself.
  for (int i = 0; help->cacheSize() <= EnglishWordHelp::kCacheLimit; ++i)
    lookupEnglishWord(*help, QStringLiteral("w%1").arg(i));
  EXPECT_EQ(help->cacheSize(), EnglishWordHelp::kCacheLimit + 1);
  // "grace" was cached at the start, yet the size falls to 1. The limit is therefore tested before
  // the cache is searched, and the word is looked up and stored anew.
  lookupEnglishWord(*help, QStringLiteral("grace"));
  EXPECT_EQ(help->cacheSize(), 1u);
  // The same handle until the module goes; then none.
  EXPECT_EQ(openEnglishWordHelp(*controller), help);
  manager->removeInstalledModule(QStringLiteral("wordhelp-en"));
  EXPECT_FALSE(openEnglishWordHelp(*controller));
}

TEST_F(WordHelpModules, MalformedModulesFailWithTheirMessage) {
  // The tables the English help reads are all there, so opening succeeds; the fault is the NULL in
  // the lemmas of "grace", which shows only when that row is read.
  wordHelp(QStringLiteral("wordhelp-en"), {{"CREATE TABLE forms (form TEXT, lemmas TEXT)",
                                            "INSERT INTO forms VALUES (?, ?)", {{"grace", "<null>"}}},
                                           {"CREATE TABLE archaic (word TEXT, modern TEXT, ko TEXT)",
                                            "INSERT INTO archaic VALUES (?, ?, ?)", {}},
                                           {"CREATE TABLE pron (word TEXT, ipa TEXT)", "INSERT INTO pron VALUES (?, ?)", {}},
                                           {"CREATE TABLE senses (lemma TEXT, pos TEXT, gloss TEXT, rank INTEGER)",
                                            "INSERT INTO senses VALUES (?, ?, ?, ?)", {}}});
  auto help = openEnglishWordHelp(*controller);
  ASSERT_TRUE(help);
  // A NULL where text is required is reported as an error and not treated as a word without
  // lemmas.
  EXPECT_THROW(buildEnglishWordInfo(*help, QStringLiteral("grace")), LocalizedError);
  // The statement was reset: the next word is looked up as usual.
  EXPECT_TRUE(wordInfoIsEmpty(buildEnglishWordInfo(*help, QStringLiteral("other"))));
}

TEST_F(WordHelpModules, ChineseTextSegmentsByLongestListedWord) {
  chineseModule();
  auto help = openChineseWordHelp(*controller);
  ASSERT_TRUE(help);
  // 上帝的 is the longest Chinese entry, and its three characters bound the lengths tried at each
  // position.
  EXPECT_EQ(help->maxWordLength(), 3);
  // At the start of 上帝的爱 the length 3 matches 上帝的, so the shorter 上帝 is not taken. In 爱上帝 the
  // search at index 1 passes over length 3, which would end at 4 in a text of 3, and finds 上帝 with
  // length 2. Text outside Chinese characters stays together with its spaces, so " abc " is one
  // piece even though the module lists abc. An empty text gives no pieces.
  struct Case {
    QString text;
    QStringList pieces;
  } cases[] = {
      {QString(), {}},
      {QStringLiteral("Hello, world!"), {QStringLiteral("Hello, world!")}},
      {QStringLiteral("上帝的爱"), {QStringLiteral("上帝的"), QStringLiteral("爱")}},
      {QStringLiteral("爱 abc 世人。"), {QStringLiteral("爱"), QStringLiteral(" abc "), QStringLiteral("世人"),
                                         QStringLiteral("。")}},
      // Near the end a length that would run past it is skipped.
      {QStringLiteral("爱上帝"), {QStringLiteral("爱"), QStringLiteral("上帝")}},
      {QStringLiteral("世"), {QStringLiteral("世")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(segmentChineseText(*help, c.text), c.pieces);
  }
}

TEST_F(WordHelpModules, ChineseWordWithoutItsLongerFormSplitsFurther) {
  // With 上帝 as the only entry, the longest match at the start has two characters. 的 and 爱 are not
  // listed, and each becomes a piece of its own, so no text is lost.
  wordHelp(QStringLiteral("wordhelp-zh"), {{"CREATE TABLE words (word TEXT, simp TEXT, trad TEXT, pinyin TEXT, defs TEXT)",
                                            "INSERT INTO words VALUES (?, ?, ?, ?, ?)",
                                            {{"上帝", "上帝", "上帝", "Shàng dì", "God"}}},
                                           {"CREATE TABLE chars (ch TEXT, hangul TEXT)", "INSERT INTO chars VALUES (?, ?)", {}}});
  auto help = openChineseWordHelp(*controller);
  ASSERT_TRUE(help);
  EXPECT_EQ(segmentChineseText(*help, QStringLiteral("上帝的爱")),
            (QStringList{QStringLiteral("上帝"), QStringLiteral("的"), QStringLiteral("爱")}));
  // Without ko and pos tables neither is asked.
  const ChineseWordInfo info = lookupChineseWord(*help, QStringLiteral("上帝"));
  EXPECT_TRUE(info.koGlosses.isEmpty());
  EXPECT_FALSE(info.pos);
  // The chars table is empty, so each character stands in for its own reading.
  EXPECT_EQ(info.hanjaReading, QStringLiteral("上帝"));
  // A word without entries has no pinyin, and the result is empty and not an error.
  EXPECT_FALSE(firstPinyin(lookupChineseWord(*help, QStringLiteral("爱"))));
}

TEST_F(WordHelpModules, ChineseLookupReadsEntriesReadingsGlossesAndPartOfSpeech) {
  chineseModule();
  auto help = openChineseWordHelp(*controller);
  ASSERT_TRUE(help);
  const ChineseWordInfo love = lookupChineseWord(*help, QStringLiteral("爱"));
  ASSERT_EQ(love.entries.size(), 1u);
  // The definitions are split at each slash and an empty part is kept, so "to love/affection//to
  // like" gives four items, the third of them empty. The lemmas of the English forms drop such
  // parts.
  EXPECT_EQ(love.entries[0].defs,
            (QStringList{QStringLiteral("to love"), QStringLiteral("affection"), QString(), QStringLiteral("to like")}));
  // Found through the traditional form, in rank order.
  EXPECT_EQ(love.koGlosses, (QStringList{QStringLiteral("아낌"), QStringLiteral("사랑")}));
  EXPECT_EQ(love.pos, QStringLiteral("v"));
  EXPECT_EQ(firstPinyin(love), QStringLiteral("ài"));
  // 世 has two readings (the first counts); 人 has none and shows itself.
  EXPECT_EQ(lookupChineseWord(*help, QStringLiteral("世人")).hanjaReading, QStringLiteral("세人"));
  // Both rows of 长 are kept, one for each pronunciation.
  EXPECT_EQ(lookupChineseWord(*help, QStringLiteral("长")).entries.size(), 2u);
}

// A group is the index of its first segment and the number of segments in it. A segment belongs to
// the piece in which it begins, even if it runs on past the end of that piece.
TEST(RubyWordGroups, ConsumeSegmentsByTheirOffsetsInTheJoinedText) {
  // The first segment is longer than the first piece: the words after it
  // still start where their pieces do.
  const QStringList bases{QStringLiteral("上帝的"), QStringLiteral("爱"), QStringLiteral("世"), QStringLiteral("人")};
  const QStringList pieces{QStringLiteral("上帝"), QStringLiteral("的爱"), QStringLiteral("世人")};
  // The segments begin at 0, 3, 4 and 5, and the pieces end at 2, 4 and 6. The first piece takes
  // segment 0, the second takes segment 1 at offset 3, and the third takes the two segments at 4
  // and 5.
  const std::vector<std::pair<int, int>> expected{{0, 1}, {1, 1}, {2, 2}};
  EXPECT_EQ(rubyWordGroups(bases, pieces), expected);
  // Without pieces every segment stands alone.
  const std::vector<std::pair<int, int>> alone{{0, 1}, {1, 1}, {2, 1}, {3, 1}};
  EXPECT_EQ(rubyWordGroups(bases, {}), alone);
}

TEST_F(WordHelpModules, RubyVerseAndTappableSentenceUseTheWords) {
  chineseModule();
  auto help = openChineseWordHelp(*controller);
  ASSERT_TRUE(help);
  const std::vector<RubySegment> segments{{QStringLiteral("上"), QStringLiteral("shàng")},
                                          {QStringLiteral("帝"), QStringLiteral("dì")},
                                          {QStringLiteral("，"), QString()},
                                          {QStringLiteral("世"), QStringLiteral("shì")}};
  QFont font;
  font.setPixelSize(18);
  // With the help, the four segments become three words: 上 and 帝 join to 上帝, while the comma and 世
  // stand alone. Of the first two, only 上帝 can be tapped.
  RubyVerseText grouped(segments, RubyKind::pinyin, font, std::nullopt, {}, help.get());
  ASSERT_EQ(grouped.words().size(), 3u);
  EXPECT_EQ(grouped.words()[0].text, QStringLiteral("上帝"));
  EXPECT_TRUE(grouped.words()[0].interactive);
  EXPECT_FALSE(grouped.words()[1].interactive);
  // Without the help there is nothing to group by, so each segment is a word.
  RubyVerseText alone(segments, RubyKind::pinyin, font);
  EXPECT_EQ(alone.words().size(), 4u);
  // The Chinese help is passed here too but has no effect on furigana: nothing is grouped, and the
  // first word takes no tap.
  RubyVerseText furigana(segments, RubyKind::furigana, font, std::nullopt, {}, help.get());
  EXPECT_EQ(furigana.words().size(), 4u);
  EXPECT_FALSE(furigana.words()[0].interactive);

  const QString text = QStringLiteral("上帝的爱，abc");
  // A run is a start, a length and whether it can be tapped. 上帝的 covers 0 to 2 and 爱 is at 3; the
  // comma and abc together form one run of four characters from 4 that cannot be tapped.
  const std::vector<SentenceRun> runs{{0, 3, true}, {3, 1, true}, {4, 4, false}};
  EXPECT_EQ(tappableSentenceRuns(text, QStringLiteral("zh"), help.get()), runs);
}

TEST_F(WordHelpModules, PopupShowsTheNotFoundLineOnlyWhenNothingWasFound) {
  englishModule();
  // An empty meaning goes with a word that is not found. For "hath" the line is put together from
  // the archaic table's Korean text, its modern form "has" in brackets, and, after a semicolon,
  // the Korean gloss of the lemma "have".
  struct Case {
    QString word;
    bool notFound;
    QString meaning;
  } cases[] = {
      {QStringLiteral("zzz"), true, QString()},
      // Only a Korean gloss and an IPA: an answer, no not-found line.
      {QStringLiteral("alone"), false, QStringLiteral("홀로")},
      // The archaic entry and the Korean gloss make the meaning; the street-name sense is left out.
      {QStringLiteral("hath"), false, QStringLiteral("가지다 (3인칭 단수 현재) (= has); 가지다")},
      {QStringLiteral("grace"), false, QStringLiteral("은혜")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word.toStdString());
    const WordPopupModel m = buildWordPopupModel(*controller, c.word, QStringLiteral("en"), true);
    EXPECT_TRUE(m.moduleInstalled);
    EXPECT_FALSE(m.downloadOffer);
    EXPECT_EQ(m.notFound.has_value(), c.notFound);
    EXPECT_EQ(m.meaning, c.meaning);
  }
  const WordPopupModel hath = buildWordPopupModel(*controller, QStringLiteral("hath"), QStringLiteral("en"), true);
  // The headline shows the form asked and then its lemma, since the two differ.
  EXPECT_EQ(hath.headline, QStringLiteral("hath → have"));
  EXPECT_TRUE(hath.archaicLine);
  // The only sense of "have" is a street-name one. Once it is left out there is nothing to show,
  // so the section "en" must be missing and not merely empty.
  for (const WordPopupSection& s : hath.sections) EXPECT_NE(s.key, QStringLiteral("en"));
  const WordPopupModel grace = buildWordPopupModel(*controller, QStringLiteral("grace"), QStringLiteral("en"), true);
  EXPECT_EQ(grace.readingLine, QStringLiteral("[ɡreɪs]"));
  EXPECT_EQ(grace.vocabWord, QStringLiteral("grace"));
}

TEST_F(WordHelpModules, PopupWithoutTheModuleOffersItAndKeepsTheWord) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh")}) {
    const WordPopupModel m = buildWordPopupModel(*controller, QStringLiteral("Grace"), language, false);
    EXPECT_FALSE(m.moduleInstalled);
    EXPECT_TRUE(m.downloadOffer);
    // Without the module nothing was searched, so the popup must not claim that the word does not
    // exist.
    EXPECT_FALSE(m.notFound);
  }
  // The word for the vocabulary is put in lower case even with no module to look it up in.
  EXPECT_EQ(buildWordPopupModel(*controller, QStringLiteral("Grace"), QStringLiteral("en"), true).vocabWord,
            QStringLiteral("grace"));
}

TEST_F(WordHelpModules, ChinesePopupNamesItsEntriesAndPartOfSpeech) {
  chineseModule();
  const WordPopupModel love = buildWordPopupModel(*controller, QStringLiteral("爱"), QStringLiteral("zh"), true);
  // The reading line joins the pinyin and the Hangul reading of the character, which come from the
  // words and the chars table.
  EXPECT_EQ(love.readingLine, QStringLiteral("ài   한자음 애"));
  EXPECT_EQ(love.posChip, QStringLiteral("동사"));
  // Only the gloss with the best rank follows the reading: 아낌 has rank 0, and 사랑 with rank 1 is
  // left out.
  EXPECT_EQ(love.meaning, QStringLiteral("애 · 아낌"));
  EXPECT_FALSE(love.koNote);
  // Two entries: each block starts with its pinyin; equal forms show no "simp / trad".
  const WordPopupModel chief = buildWordPopupModel(*controller, QStringLiteral("长"), QStringLiteral("zh"), true);
  ASSERT_FALSE(chief.sections.empty());
  // The last section holds the dictionary entries, and its first line belongs to the first row,
  // cháng. The two forms appear because 长 and 長 differ.
  EXPECT_EQ(chief.sections.back().lines.front().text, QStringLiteral("cháng  长 / 長"));
  // The note appears for a word without a Korean gloss: 长 has no row in the ko table, while 爱
  // above has two and shows no note.
  EXPECT_TRUE(chief.koNote);
  EXPECT_TRUE(buildWordPopupModel(*controller, QStringLiteral("无"), QStringLiteral("zh"), true).notFound);
}

TEST(OutsideDictionaryLinks, FollowTheUiLanguage) {
  // names is compared as a list, so the order of the links counts as well. translator is the part
  // of a link that carries the languages: sl follows the word's language and tl the language of
  // the interface.
  struct Case {
    UiLang ui;
    QString language;
    QStringList names;
    QString translator;
  } cases[] = {
      {UiLang::ko, QStringLiteral("zh"),
       {QStringLiteral("네이버 중국어사전"), QStringLiteral("구글 번역"), QStringLiteral("MDBG"),
        QStringLiteral("다음 중국어사전")},
       QStringLiteral("sl=zh-CN&tl=ko&text=%E7%88%B1")},
      {UiLang::en, QStringLiteral("zh"), {QStringLiteral("Google Translate"), QStringLiteral("MDBG"), QStringLiteral("Wiktionary")},
       QStringLiteral("sl=zh-CN&tl=en&text=%E7%88%B1")},
      {UiLang::zh, QStringLiteral("en"), {QStringLiteral("谷歌翻译"), QStringLiteral("Cambridge"), QStringLiteral("Merriam-Webster")},
       QStringLiteral("sl=en&tl=zh-CN&text=%E7%88%B1")},
  };
  for (const Case& c : cases) {
    // The language is set anew for each case and given back at the end of the round.
    test::ScopedUiLang lang(c.ui);
    const auto links = outsideDictionaryLinks(QStringLiteral("爱"), c.language);
    QStringList names;
    for (const OutsideLink& l : links) names << l.name;
    EXPECT_EQ(names, c.names);
    bool found = false;
    // FullyEncoded keeps the percent signs. 爱 is E7 88 B1 in UTF-8, which has to appear as
    // %E7%88%B1 in the address.
    for (const OutsideLink& l : links) found = found || l.url.toString(QUrl::FullyEncoded).contains(c.translator);
    EXPECT_TRUE(found) << c.translator.toStdString();
  }
}

TEST_F(WordHelpModules, ShownCardBuildsAgainWhenTheModuleArrives) {
  // The card is on screen before the module is installed; the controller's
  // notice brings the senses into view in place.
  WordCardRequest request;
  request.word = QStringLiteral("grace");
  request.language = QStringLiteral("en");
  WordPopupView card(*controller, request, false);
  card.show();
  QApplication::processEvents();
  auto* offer = card.findChild<QLabel*>(QStringLiteral("wordhelp-missing"));
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->isVisible());
  // The fixture records the module with the manager, and the test then sends the controller's
  // notice itself, since that is what the card reacts to.
  englishModule();
  controller->notifyListeners();
  QApplication::processEvents();
  // The label is searched for afresh, and the earlier pointer is not used again, because building
  // the content anew may delete the old labels.
  auto* senses = card.findChild<QLabel*>(QStringLiteral("word-section-en"));
  ASSERT_NE(senses, nullptr);
  // In Qt a child added to a parent that is already visible stays hidden until it is shown, so
  // finding the label would not be enough.
  EXPECT_TRUE(senses->isVisible()) << "the new content is shown, not left hidden";
  EXPECT_GT(card.sizeHint().height(), 60);
}

TEST_F(WordHelpModules, CardWithTheDownloadOfferFitsWithoutScrolling) {
  test::ScopedUiLang english(UiLang::en);
  QWidget window;
  window.resize(1280, 800);
  window.show();
  WordCardRequest request;
  request.word = QStringLiteral("light");
  request.language = QStringLiteral("en");
  // The card is built by a callback that the host runs. It captures a plain controller pointer and
  // its own copy of the request, so it does not refer to the test's local request.
  AppController* c = controller.get();
  HoverCardHost::instance().show(&window, QPoint(300, 200), [c, request] { return new WordPopupView(*c, request, false); },
                                 true);
  test::settle();
  QWidget* card = HoverCardHost::instance().card();
  ASSERT_NE(card, nullptr);
  auto* scroll = card->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // A visible scroll bar would mean that the card was given less height than its content needs.
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the card is measured for its whole content";
  // The host is shared by the whole process, so the card is taken down before the window it was
  // shown over is destroyed.
  HoverCardHost::instance().hide();
  QApplication::processEvents();
}

TEST_F(WordHelpModules, DownloadOfferSaysSoWhenTheServerHasNoWordHelp) {
  // A catalogue without the module: the press explains itself and the offer stays.
  QWidget page;
  page.resize(480, 700);
  page.show();
  appMessenger().attach(&page);
  // The messenger is shared between tests, and a message left from another one would satisfy the
  // wait below at once.
  appMessenger().hideCurrent();
  // An empty catalogue makes the module impossible to find, so the press ends in a message and not
  // in a download.
  manager->setCatalogue(ModuleCatalogue{});
  auto* button = new WordHelpDownloadButton(*controller, QStringLiteral("en"), &page);
  button->show();
  auto* get = button->findChild<QPushButton*>(QStringLiteral("wordhelp-download-button"));
  ASSERT_NE(get, nullptr);
  get->click();
  // The answer may arrive through the event loop, so the test waits for it and does not read the
  // message straight after the click.
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(), QStringLiteral("이 자료 서버에는 낱말 도우미가 없어 받을 수 없습니다."));
  EXPECT_FALSE(button->busy());
  // The inner button is looked up again on each try, since the widget may replace it when it
  // changes state; the pointer from before the click is not used any more.
  EXPECT_TRUE(test::waitUntil([&] {
    auto* again = button->findChild<QPushButton*>(QStringLiteral("wordhelp-download-button"));
    return again && again->isVisible();
  }));
  // The message is taken away while the page it is attached to still exists.
  appMessenger().hideCurrent();
}

TEST_F(WordHelpModules, VocabularyChipThatCannotWriteStaysEnabled) {
  // No user database: the add fails, says so, and the chip can be pressed again.
  VocabularyChip chip(*controller, false, [] {
    return initVocabEntry(QStringLiteral("en"), QStringLiteral("grace"), std::nullopt, QStringLiteral("은혜"));
  });
  // The press runs the whole attempt at once, so the state can be read on the next line. A failed
  // write must leave the chip as it was, with the text that offers to add the word.
  chip.click();
  EXPECT_FALSE(chip.added());
  EXPECT_TRUE(chip.isEnabled());
  EXPECT_EQ(chip.text(), QStringLiteral("단어장에 넣기"));
  // The second argument says that the word is already in the vocabulary. Such a chip starts out
  // disabled, and since it is not pressed here, an empty entry is enough for the callback.
  VocabularyChip known(*controller, true, [] { return VocabEntry{}; });
  EXPECT_FALSE(known.isEnabled());
  EXPECT_EQ(known.text(), QStringLiteral("단어장에 있음"));
}

}  // namespace
}  // namespace tarvene

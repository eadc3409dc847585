// The chapter word extraction without a window: the suffix rules, the stop
// words, counts and first verses, the ranking and its ties, the Chinese
// four-to-two rule, the bank's index, the level filter against the ticks, the
// printed table, and collecting twice into a user database.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>

#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "learning_ui/chapter_word_extraction.h"
#include "support/test_support.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// One bank entry in short form. A frequency of 0 gives the highest score for one occurrence,
// because the frequency divides inside the logarithm.
struct ExtractionBankWord {
  const char* word;
  int difficulty;
  int frequency;
};

// Reading and meaning are built from the word itself, so "water" gets "r-water" and "m-water", and
// a test can tell that both fields came from the right entry.
QJsonArray extractionWordsJson(std::initializer_list<ExtractionBankWord> words) {
  QJsonArray list;
  for (const auto& w : words)
    list.append(QJsonObject{{"word", QString::fromUtf8(w.word)},
                            {"reading", QStringLiteral("r-") + QString::fromUtf8(w.word)},
                            {"meaning", QStringLiteral("m-") + QString::fromUtf8(w.word)},
                            {"difficulty", w.difficulty},
                            {"frequency", w.frequency}});
  return list;
}

// Both languages are present even when one list is empty, because buildWordBankIndex throws when a
// language is missing.
QJsonObject extractionBank(std::initializer_list<ExtractionBankWord> en, std::initializer_list<ExtractionBankWord> zh) {
  return QJsonObject{{"version", 3},
                     {"en", QJsonObject{{"words", extractionWordsJson(en)}, {"sentences", QJsonArray{}}}},
                     {"zh", QJsonObject{{"words", extractionWordsJson(zh)}, {"sentences", QJsonArray{}}}}};
}

// Verses are numbered from 1 in the order of the texts, so the third text is verse 3.
std::vector<VerseRow> extractionRows(std::initializer_list<const char*> texts) {
  std::vector<VerseRow> rows;
  int verse = 0;
  for (const char* t : texts) rows.push_back({++verse, QString::fromUtf8(t), std::nullopt});
  return rows;
}

// Keeps the order of the stats, so comparing the list checks the ranking as well as the words
// found.
QStringList extractedWords(const std::vector<VocabWordStat>& stats) {
  QStringList words;
  for (const auto& s : stats) words << s.word.word;
  return words;
}

TEST(ChapterWordExtraction, EnglishWordsReachTheBankAsWrittenOrThroughTheirEndings) {
  // Some entries are there to be wrongly hit: "go" if "ing" were cut from "going", "ly" if "ies"
  // became "y" in "lies", and "the" and "shall" if the stop list were not applied.
  const WordBankIndex index = buildWordBankIndex(extractionBank({{"city", 1, 0},
                                                                 {"love", 1, 0},
                                                                 {"box", 1, 0},
                                                                 {"go", 1, 0},
                                                                 {"lie", 1, 0},
                                                                 {"ly", 1, 0},
                                                                 {"the", 1, 0},
                                                                 {"shall", 1, 0},
                                                                 {"water", 1, 0}},
                                                                {}));
  const struct {
    const char* verse;
    QStringList counted;
  } cases[] = {
      {"the cities", {"city"}},
      {"loved", {"love"}},  // the bank has love, not lov
      {"Boxes", {"box"}},
      {"going", {}},      // two letters would stay
      {"lies", {"lie"}},  // four letters: only "s" applies, never "ies" (ly)
      {"The water shall", {"water"}},
      {"waters’s", {}},  // the curly apostrophe joins the match; no rule makes it a bank word
  };
  // Each text is extracted as a chapter of one verse, so no case can add to the count of another.
  for (const auto& c : cases)
    EXPECT_EQ(extractedWords(extractChapterWords(index, extractionRows({c.verse}), "en", nullptr, nullptr)), c.counted)
        << c.verse;
}

TEST(ChapterWordExtraction, StopWordsAreNeverCounted) {
  EXPECT_EQ(extractionStopWords().size(), 69);
  EXPECT_EQ(extractionStopWords().front(), "the");
  EXPECT_EQ(extractionStopWords().back(), QString::fromUtf8("时候"));
  // The stop words are put into the bank on purpose: if they were absent, an empty result would
  // say nothing about the stop list.
  const WordBankIndex index =
      buildWordBankIndex(extractionBank({{"the", 1, 0}, {"shall", 1, 0}}, {{"我们", 1, 0}, {"世人", 1, 0}}));
  EXPECT_TRUE(extractChapterWords(index, extractionRows({"The Lord shall"}), "en", nullptr, nullptr).empty());
  // 我们 is found first as a two-character bank word but is a stop word, which must not keep 世人
  // right after it from being counted.
  EXPECT_EQ(extractedWords(extractChapterWords(index, extractionRows({"我们世人"}), "zh-Hans", nullptr, nullptr)),
            QStringList{QString::fromUtf8("世人")});
}

TEST(ChapterWordExtraction, AWordKeepsItsFirstVerseAndCountsEveryOccurrence) {
  // Both words have the same frequency, so the count decides: water scores 2·ln(1000000/11) ≈ 22.8
  // and spirit about 11.4.
  const WordBankIndex index = buildWordBankIndex(extractionBank({{"water", 2, 10}, {"spirit", 3, 10}}, {}));
  // The single letters are fillers that put "water" into verses 3 and 7 and "spirit" into verse 7.
  const auto rows = extractionRows({"a", "b", "born of water", "d", "e", "f", "water and the spirit"});
  const auto stats = extractChapterWords(index, rows, "en", nullptr, nullptr);
  // ASSERT ends the test here on a wrong size, since the lines below index into the vector.
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].word.word, "water");
  EXPECT_EQ(stats[0].count, 2);
  EXPECT_EQ(stats[0].verse, 3);
  EXPECT_EQ(stats[0].verseText, "born of water");
  EXPECT_EQ(stats[0].word.reading, "r-water");
  EXPECT_EQ(stats[0].word.meaning, "m-water");
  EXPECT_EQ(stats[0].difficulty, 2);
  EXPECT_EQ(stats[1].verse, 7);
}

TEST(ChapterWordExtraction, RankedByScoreWithTiesInTheWordsOrder) {
  // zeal stands before amen both here and in the verse, so amen can come first only through the
  // tie rule. Difficulty has no part in the score: rare has level 3 and still ranks last.
  const WordBankIndex index = buildWordBankIndex(
      extractionBank({{"zeal", 2, 0}, {"amen", 2, 0}, {"light", 1, 999}, {"rare", 3, 99999}, {"mercy", 2, 0}}, {}));
  const auto stats = extractChapterWords(index, extractionRows({"light light light rare zeal amen", "mercy mercy"}),
                                         "en", nullptr, nullptr);
  // mercy 2·ln(1e6) ≈ 27.6; light 3·ln(1000) ≈ 20.7; amen = zeal = ln(1e6) ≈ 13.8; rare ln(10) ≈ 2.3.
  EXPECT_EQ(extractedWords(stats), (QStringList{"mercy", "light", "amen", "zeal", "rare"}));
  // The rows fit count · ln(1000000 / (frequency + 1)). For 3 and 999 that is 3·ln(1000) ≈ 20.7,
  // and a frequency of 999999 brings the score down to 0.
  const struct {
    int count, frequency;
    double score;
  } scores[] = {
      {1, 0, std::log(1000000.0)}, {2, 0, 2 * std::log(1000000.0)}, {3, 999, 3 * std::log(1000.0)}, {1, 999999, 0.0}};
  for (const auto& s : scores) {
    VocabWordStat stat;
    stat.count = s.count;
    stat.frequency = s.frequency;
    EXPECT_NEAR(wordScore(stat), s.score, 1e-9) << s.count << " " << s.frequency;
  }
}

TEST(ChapterWordExtraction, ChineseWithoutWordHelpTakesTheLongestBankWordOfFourToTwo) {
  // All frequencies are 0 and each counted word occurs once, so the scores tie at ln(1000000).
  const WordBankIndex index = buildWordBankIndex(extractionBank(
      {}, {{"世人", 1, 0}, {"独生子", 2, 0}, {"生子", 2, 0}, {"爱", 1, 0}, {"永生", 2, 0}, {"他们", 1, 0}}));
  const auto stats = extractChapterWords(
      index, extractionRows({"神爱 世人，甚至将他的独生子赐给他们", "叫一切信他的，不至灭亡，反得永生。"}), "zh",
      nullptr, nullptr);
  // 独生子 is taken whole, so 生子 is not counted inside it; 爱 is a single character; 他们 a stop word.
  // All three score alike: in the order of their texts.
  EXPECT_EQ(extractedWords(stats),
            (QStringList{QString::fromUtf8("世人"), QString::fromUtf8("永生"), QString::fromUtf8("独生子")}));
  // 永生 comes from the second verse yet ranks before 独生子 from the first: ties follow the text of
  // the word, not its place in the chapter.
  EXPECT_EQ(stats[1].verse, 2);
}

TEST(ChapterWordExtraction, TheIndexWantsBothLanguagesAndTakesTheLaterOfTwoEqualWords) {
  QJsonObject bank = extractionBank({{"water", 1, 0}}, {{"世人", 1, 0}});
  // QJsonObject::value returns a copy, so the changed array has to be put back into "en", and "en"
  // back into the bank, before the index is built.
  QJsonObject en = bank.value("en").toObject();
  QJsonArray words = en.value("words").toArray();
  // This second "water" leaves out difficulty and frequency to bring out their defaults.
  words.append(QJsonObject{{"word", "water"}, {"reading", "w2"}, {"meaning", "물"}});
  en.insert("words", words);
  bank.insert("en", en);
  const WordBankIndex index = buildWordBankIndex(bank);
  ASSERT_TRUE(index.en.contains("water"));
  EXPECT_EQ(index.en.value("water").reading, "w2");
  // The first "water" had difficulty 1. Getting 2 shows that the later entry replaces the earlier
  // one whole, with no missing fields filled in from it.
  EXPECT_EQ(index.en.value("water").difficulty, 2) << "2 when the key is absent";
  EXPECT_EQ(index.en.value("water").frequency, 0);

  // Each broken bank starts from a copy of the good one, so each throw has a single cause.
  QJsonObject noChinese = bank;
  noChinese.remove("zh");
  EXPECT_THROW(buildWordBankIndex(noChinese), WordBankError);
  QJsonObject noWords = bank;
  // Here "en" exists but has no "words" list, which is refused just like a missing language.
  noWords.insert("en", QJsonObject{{"sentences", QJsonArray{}}});
  EXPECT_THROW(buildWordBankIndex(noWords), WordBankError);
}

TEST(ChapterWordExtraction, TheExtraFileReplacesALanguageAndAMissingBaseFileFails) {
  QTemporaryDir dir;
  // The directory is still empty, so the base file cannot be read.
  EXPECT_THROW(loadWordBankIndex(dir.path()), WordBankError);
  test::writeFile(dir.filePath("daily_bank.json"),
                  QJsonDocument(extractionBank({{"water", 1, 0}, {"spirit", 1, 0}}, {{"世人", 1, 0}})).toJson());
  EXPECT_EQ(loadWordBankIndex(dir.path()).en.size(), 2);
  // The extra file needs neither a version, nor sentences, nor both languages; what it lacks is
  // taken from the base file.
  test::writeFile(
      dir.filePath("daily_bank_extra.json"),
      QJsonDocument(QJsonObject{{"en", QJsonObject{{"words", extractionWordsJson({{"light", 1, 0}})}}}}).toJson());
  const WordBankIndex index = loadWordBankIndex(dir.path());
  // The English list is replaced, not merged: water and spirit are gone, while the one Chinese
  // word of the base stays.
  EXPECT_EQ(index.en.keys(), QStringList{"light"});
  EXPECT_EQ(index.zh.size(), 1);
  // Two words again instead of one also shows that the files are read anew at each call, with
  // nothing kept from the extra file that parsed.
  test::writeFile(dir.filePath("daily_bank_extra.json"), "{ broken");
  EXPECT_EQ(loadWordBankIndex(dir.path()).en.size(), 2) << "a broken extra file is left aside";
}

// One word for each level, with scores well apart: world 2·ln(1000000/51) ≈ 19.8, condemn
// ln(1000000) ≈ 13.8, and love, reached through "loved", ln(1000000/101) ≈ 9.2.
std::vector<VocabWordStat> extractionStats() {
  const WordBankIndex index =
      buildWordBankIndex(extractionBank({{"love", 1, 100}, {"world", 2, 50}, {"condemn", 3, 0}}, {}));
  return extractChapterWords(index, extractionRows({"God so loved the world", "not to condemn the world"}), "en",
                             nullptr, nullptr);
}

TEST(ChapterWordExtraction, LevelsFilterWhatIsShownPrintedAndCollectedButKeepTheTicks) {
  ChapterWordSelection selection;
  // The key joins version, book and chapter with colons.
  selection.setExtracted(ChapterWordSelection::extractionKey("en-kjv", 43, 3), extractionStats());
  EXPECT_EQ(selection.key(), "en-kjv:43:3");
  EXPECT_EQ(extractedWords(selection.chosen()), (QStringList{"world", "condemn", "love"})) << "all ticked";
  // All three levels start switched on. Turning off 2 and 3 leaves level 1, whose one word is
  // love.
  selection.toggleLevel(2);
  selection.toggleLevel(3);
  EXPECT_EQ(extractedWords(selection.shown()), QStringList{"love"});
  EXPECT_EQ(extractedWords(selection.chosen()), QStringList{"love"});
  EXPECT_TRUE(selection.isSelected("world")) << "filtered out, still ticked";
  // love was the last word both shown and ticked. world and condemn keep their ticks but are
  // hidden, so nothing is chosen.
  selection.toggleWord("love");
  EXPECT_TRUE(selection.chosen().empty());
  selection.toggleLevel(3);
  selection.toggleLevel(2);
  // A level switched on again goes to the end of the list. 1 was never switched off, then came 3
  // and then 2, and the list is not sorted.
  EXPECT_EQ(selection.levels(), (std::vector<int>{1, 3, 2}));
  // love stays unticked while the other levels come and go.
  EXPECT_EQ(extractedWords(selection.chosen()), (QStringList{"world", "condemn"}));
  selection.clearSelection();
  EXPECT_TRUE(selection.chosen().empty());
  selection.selectAllShown();
  EXPECT_EQ(selection.chosen().size(), 3u);
  // A new extraction ticks all of its words again; levels stay.
  selection.toggleLevel(1);
  selection.setExtracted("en-kjv:43:4", extractionStats());
  EXPECT_EQ(selection.levels(), (std::vector<int>{3, 2}));
  // The tick is there although level 1 is switched off, because isSelected does not look at the
  // levels.
  EXPECT_TRUE(selection.isSelected("love"));
}

TEST(ChapterWordExtraction, ThePrintedTableNamesTheChapterVersionAndLevelsInTheirOrder) {
  // The expected title, headers and footer are Korean, so the language is set before the table is
  // made.
  setUiLang(UiLang::ko);
  ChapterWordSelection selection;
  selection.setExtracted("en-kjv:43:3", extractionStats());
  // Switching level 1 off and on moves it behind 2 and 3, which gives the star order in the
  // description.
  selection.toggleLevel(1);
  selection.toggleLevel(1);
  PrintTable table = chapterWordsTable(selection, QString::fromUtf8("요한복음 3장"), "KJV");
  EXPECT_EQ(table.title, QString::fromUtf8("성경 단어장"));
  EXPECT_EQ(table.description, QString::fromUtf8("요한복음 3장 · KJV · ★★ / ★★★ / ★"));
  EXPECT_EQ(table.headers, (QStringList{"단어", "발음", "뜻"}));
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(table.rows[0], (QStringList{"world", "r-world", "m-world"}));
  EXPECT_TRUE(table.footer.startsWith(QString::fromUtf8("BSB / CUV · 난이도는 성경 속 사용 빈도로 추정합니다.\n")));
  // Without meanings the reading column goes too, and the word is left alone in its row.
  selection.setPrintMeaning(false);
  table = chapterWordsTable(selection, QString::fromUtf8("요한복음 3장"), "KJV");
  EXPECT_EQ(table.headers, QStringList{"단어"});
  EXPECT_EQ(table.rows[0], QStringList{"world"});
}

TEST(ChapterWordExtraction, CollectingTwiceAddsNothingTheSecondTimeAndLeavesEntriesAsTheyAre) {
  AppController controller;
  controller.settingsStore = SettingsStore::inMemory();
  // One fixed time serves as the database's clock and as the collection time, so due and created
  // can be compared exactly.
  const QDateTime now(QDate(2026, 3, 2), QTime(8, 30));
  controller.userDatabase = UserDatabase::init(db::Database::openMemory(), [now] { return now; });
  const auto stats = extractionStats();
  ASSERT_EQ(collectChapterWords(controller, stats, "en", 43, 3, now), 3);
  const auto world = vocabStore(controller).find("en", "world");
  ASSERT_TRUE(world);
  EXPECT_EQ(world->reading, "r-world");
  EXPECT_EQ(world->meaning, "m-world");
  EXPECT_EQ(world->book, 43);
  EXPECT_EQ(world->chapter, 3);
  // world occurs in both verses; the entry takes the number and sentence of the first.
  EXPECT_EQ(world->verse, 1);
  EXPECT_EQ(world->sentence, "God so loved the world");
  // A new entry starts in box 0 and is due at the moment it is collected.
  EXPECT_EQ(world->box, 0);
  EXPECT_EQ(world->due, now);
  EXPECT_EQ(world->created, now);
  // Reviewed meanwhile: a second collection keeps its progress.
  VocabEntry reviewed = *world;
  reviewed.box = 2;
  vocabStore(controller).update(reviewed);
  // Chapter and time differ from the first call, so an overwrite would show in the stored entry.
  // The result counts new entries, hence 0.
  EXPECT_EQ(collectChapterWords(controller, stats, "en", 43, 4, now.addDays(1)), 0);
  EXPECT_EQ(vocabStore(controller).find("en", "world")->box, 2);
  EXPECT_EQ(vocabStore(controller).find("en", "world")->chapter, 3);
}

}  // namespace
}  // namespace tarvene

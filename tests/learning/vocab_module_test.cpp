// The vocabulary module reader on a small module written here, in each of the
// shapes a module file may have.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <set>

#include "core/db/sqlite.h"
#include "learning/vocab_module.h"
#include "learning/vocab_quiz.h"
#include "vocab_fixture.h"

namespace tarvene {
namespace {

// Gives each test its own temporary module file. The usual order is write, then exec for changes
// to the rows, then open; a test that changes the file after opening it closes the module first.
class VocabModuleFile : public ::testing::Test {
 protected:
  QString write(const test::VocabFixtureShape& shape = {}) {
    test::writeVocabFixture(path, shape);
    return path;
  }
  // Uses a connection of its own that lives only for this call, and may be given several
  // statements separated by semicolons.
  void exec(const char* sql) {
    auto db = db::Database::open(path, db::OpenMode::ReadWrite);
    db.exec(sql);
  }
  // Call this once per test: a module refuses a second load, even after it was closed.
  VocabModule& open() {
    loadVocabModule(module, path);
    return module;
  }
  // Tests that closed the module themselves still come through here, which relies on a second
  // close doing nothing.
  void TearDown() override { closeVocabModule(module); }

  // dir must stay declared before path, since path is built from it and members are initialised in
  // the order of declaration.
  QTemporaryDir dir;
  QString path = dir.path() + QStringLiteral("/vocab.sqlite");
  VocabModule module;
};

// Keeps the order of the items, so comparing the result also checks the sorting.
QStringList termsOf(const std::vector<ChapterVocabItem>& items) {
  QStringList terms;
  for (const auto& i : items) terms << i.term;
  return terms;
}

TEST_F(VocabModuleFile, ReadsItsInformationAndTheChapterItemsInOrder) {
  write();
  VocabModule& m = open();
  EXPECT_EQ(m.id(), "vocab-test");
  EXPECT_EQ(m.titles().at("ko"), "시험 단어장");
  EXPECT_EQ(m.attribution(), "Written for the tests.");
  EXPECT_EQ(m.language(), "en");
  EXPECT_TRUE(m.hasHighlightRange());
  EXPECT_TRUE(m.hasIdiomIpa());
  EXPECT_FALSE(m.hasWordTrad());

  // The rows of a chapter come back by ord, so items[n] is the fixture row with ord n + 1: the two
  // idioms first, then four words.
  const auto items = vocabChapterItems(m, 43, 3);
  EXPECT_EQ(termsOf(items), QStringList({"born again", "lift up", "love", "world", "believe", "condemn"}));
  const ChapterVocabItem& idiom = items[0];
  EXPECT_EQ(idiom.kind, "i");
  EXPECT_EQ(idiom.ko, "거듭나다");
  EXPECT_EQ(idiom.kindLabel, "관용구");
  EXPECT_EQ(idiom.ipa, "bɔːrn əˈɡɛn");
  EXPECT_EQ(idiom.en, "to be born anew");
  EXPECT_EQ(idiom.verse, 3);
  EXPECT_EQ(idiom.hlStart, 16);
  EXPECT_EQ(idiom.hlEnd, 26);
  EXPECT_EQ(idiom.language, "en");
  // A stored null range stays absent; an empty English gloss is no gloss.
  EXPECT_FALSE(items[1].hlStart);
  // "lift up" is stored with an empty string as its gloss, which must read the same as no gloss.
  EXPECT_FALSE(items[1].en);
  EXPECT_FALSE(items[2].en);  // "love": ""
  EXPECT_EQ(items[4].en, "to believe");
  EXPECT_FALSE(items[3].level);  // "world" has none
  EXPECT_FALSE(items[3].ipa);
  // Words have no kind column, so the label is absent for them and set only for idioms.
  EXPECT_EQ(items[3].kindLabel, std::nullopt);
  EXPECT_EQ(termsOf(vocabChapterItems(m, 43, 4)), QStringList({"water", "believe"}));
}

TEST_F(VocabModuleFile, OptionalColumnsMayBeMissing) {
  // C++ requires designated initialisers in the order the members are declared, so a field added
  // here has to keep that order.
  write({.highlightColumns = false, .idiomIpa = false, .tradColumns = true, .language = false});
  VocabModule& m = open();
  EXPECT_FALSE(m.hasHighlightRange());
  EXPECT_FALSE(m.hasIdiomIpa());
  EXPECT_TRUE(m.hasWordTrad());
  // The fixture's idioms table never gets a trad column, so this stays false although tradColumns
  // is set.
  EXPECT_FALSE(m.hasIdiomTrad());
  EXPECT_EQ(m.language(), "en");  // absent: English
  const auto items = vocabChapterItems(m, 43, 3);
  ASSERT_EQ(items.size(), 6u);
  for (const auto& item : items) {
    EXPECT_FALSE(item.hlStart) << item.term.toStdString();
    EXPECT_FALSE(item.hlEnd);
    // Here the words table does have the column, but holds NULL in it, while idioms lack it; both
    // read as absent.
    EXPECT_FALSE(item.trad);
  }
  EXPECT_FALSE(items[0].ipa);  // idioms without the column
  EXPECT_EQ(items[2].ipa, "lʌv");
  // A missing column is selected as NULL under its usual name, so the rows have the same columns
  // whatever the file's shape.
  EXPECT_NE(chapterItemsQuery(m).find("NULL AS hl_start"), std::string::npos);
}

TEST_F(VocabModuleFile, AChapterWithoutItemsAndCountsByBook) {
  write();
  VocabModule& m = open();
  EXPECT_TRUE(vocabChapterItems(m, 43, 5).empty());
  EXPECT_TRUE(vocabChapterItems(m, 1, 1).empty());
  // The count is of chapters, not rows: eight rows in chapters 3 and 4 of book 43 give 2.
  EXPECT_EQ(vocabChapterCounts(m), (std::map<int, int>{{43, 2}}));
  // Word 1 is listed in both chapters, and each listing gives its book, chapter and verse. The
  // count column (4 and 1) does not multiply the entries.
  const std::vector<VocabOccurrence> believe = vocabChapterOccurrences(m, "w", 1);
  EXPECT_EQ(believe, (std::vector<VocabOccurrence>{{43, 3, 18}, {43, 4, 41}}));
  closeVocabModule(m);
  exec("DELETE FROM chapter_items");
  // A new module object is needed because the closed one cannot be loaded again.
  VocabModule empty;
  loadVocabModule(empty, path);
  EXPECT_TRUE(vocabChapterCounts(empty).empty());
  closeVocabModule(empty);
  closeVocabModule(empty);  // closing twice does nothing
}

TEST_F(VocabModuleFile, RefusesFilesWithoutTheirInformationAndRowsOfTheWrongType) {
  struct Case {
    const char* name;
    const char* sql;
  };
  // Each statement spoils one thing in an otherwise valid file. The two altered titles are still
  // valid JSON, so the reader must check that it is an object and that its values are strings.
  // X'01' is a blob, refused even under a key the reader does not otherwise need here.
  const Case refused[] = {
      {"no id", "DELETE FROM module_info WHERE key = 'id'"},
      {"no title", "DELETE FROM module_info WHERE key = 'title'"},
      {"title not an object", "UPDATE module_info SET value = '[\"x\"]' WHERE key = 'title'"},
      {"title of a number", "UPDATE module_info SET value = '{\"ko\": 3}' WHERE key = 'title'"},
      {"a value not text", "INSERT INTO module_info VALUES ('version', X'01')"},
  };
  for (const Case& c : refused) {
    // Rewriting the file each time keeps one case's damage out of the next.
    write();
    exec(c.sql);
    VocabModule m;
    EXPECT_THROW(loadVocabModule(m, path), VocabModuleError) << c.name;
    // Closing after a failed load must be harmless.
    closeVocabModule(m);
  }
  VocabModule missing;
  // A file that does not exist is reported with the same error type as a malformed one.
  EXPECT_THROW(loadVocabModule(missing, dir.path() + "/none.sqlite"), VocabModuleError);

  // An item that names no word has no term: the chapter cannot be read.
  write();
  // Loading still succeeds, because the fault lies in a chapter row: chapter 3 throws when it is
  // read, while chapter 4 of the same module stays readable.
  exec("INSERT INTO chapter_items VALUES (43, 3, 7, 'w', 99, 1, 1, 'x', NULL, NULL)");
  VocabModule& m = open();
  EXPECT_THROW(vocabChapterItems(m, 43, 3), VocabModuleError);
  EXPECT_EQ(vocabChapterItems(m, 43, 4).size(), 2u);
  closeVocabModule(m);
  // The row for word 99 goes first, so that only the wrong type can cause the next error. SQLite
  // keeps 'three' as text in an INTEGER column because it cannot be converted to a number.
  exec("DELETE FROM chapter_items WHERE item = 99; UPDATE chapter_items SET verse = 'three' WHERE ord = 1");
  VocabModule typed;
  loadVocabModule(typed, path);
  EXPECT_THROW(vocabChapterItems(typed, 43, 3), VocabModuleError);
  closeVocabModule(typed);
  // Loading the same module twice is a programming error.
  EXPECT_THROW(loadVocabModule(typed, path), std::logic_error);
}

// Wrong answers never repeat the answer or each other, even where several
// words of the module share a meaning.
TEST_F(VocabModuleFile, DistractorsDifferFromTheAnswerAndFromEachOther) {
  write();
  // Outside the chapter there are now eleven words, but two of them mean "세상" like the answer and
  // four share "빛". Picking by row rather than by meaning would soon repeat one.
  exec("INSERT INTO words (id, lemma, ipa, ko, level, en) VALUES (11, 'globe', NULL, '세상', NULL, NULL),"
       "(12, 'earth', NULL, '세상', NULL, NULL), (13, 'lamp', NULL, '빛', NULL, NULL),"
       "(14, 'shine', NULL, '빛', NULL, NULL), (15, 'glow', NULL, '빛', NULL, NULL)");
  VocabModule& m = open();
  // Ids of the words the chapter lists; none of them may be offered as a wrong answer.
  const std::vector<int> chapterWords = {2, 3, 1, 4};
  // The fixed seed makes the forty runs repeatable.
  QRandomGenerator random(3);
  for (int run = 0; run < 40; ++run) {
    const auto meanings = pickQuizDistractors(m, "w", chapterWords, false, "세상", random);
    ASSERT_EQ(meanings.size(), 3u);
    const std::set<QString> distinct(meanings.begin(), meanings.end());
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_FALSE(distinct.count("세상"));
    for (const QString& ko : meanings) EXPECT_NE(ko, "믿다");  // the chapter's own
    // The flag asks for lemmas instead of meanings. The answer is given as "Water" while the
    // module stores "water", so the comparison has to ignore case.
    const auto lemmas = pickQuizDistractors(m, "w", chapterWords, true, "Water", random);
    for (const QString& l : lemmas) {
      EXPECT_NE(l.toLower(), "water");
      EXPECT_FALSE(l == "love" || l == "world" || l == "believe" || l == "condemn");
    }
  }
  // Idioms: the module holds only the chapter's own, so there is nothing to offer.
  EXPECT_TRUE(pickQuizDistractors(m, "i", {1, 2}, false, "거듭나다", random).empty());
  // With nothing excluded both idioms are offered. When fewer than three candidates exist the
  // result is simply shorter.
  EXPECT_EQ(pickQuizDistractors(m, "i", {}, true, "", random).size(), 2u);
}

// A wrong meaning that lists one of the answer's meanings is no wrong answer:
// "~와 함께, ~후에" is never offered beside "~와 함께".
TEST_F(VocabModuleFile, NoWrongMeaningSharesAMeaningWithTheAnswer) {
  write();
  // Word 11 separates its meanings with a comma and word 12 with a semicolon, and neither string
  // equals the answer as a whole. Only comparing piece by piece rules them out.
  exec("INSERT INTO words (id, lemma, ipa, ko, level, en) VALUES (11, 'with', NULL, '~와 함께, ~후에', NULL, NULL),"
       "(12, 'along', NULL, '함께; ~와 함께', NULL, NULL), (13, 'lamp', NULL, '등불', NULL, NULL),"
       "(14, 'shine', NULL, '빛나다', NULL, NULL), (15, 'glow', NULL, '타오르다', NULL, NULL)");
  VocabModule& m = open();
  QRandomGenerator random(5);
  for (int run = 0; run < 40; ++run) {
    const auto meanings = pickQuizDistractors(m, "w", {2, 3, 1, 4}, false, QStringLiteral("~와 함께"), random);
    ASSERT_EQ(meanings.size(), 3u);
    for (const QString& ko : meanings) {
      EXPECT_NE(ko, QStringLiteral("~와 함께, ~후에"));
      EXPECT_NE(ko, QStringLiteral("함께; ~와 함께"));
    }
  }
}

TEST_F(VocabModuleFile, AQuizAsksAtMostTenQuestionsWithTheAnswerOnceAmongFour) {
  write();
  VocabModule& m = open();
  QRandomGenerator random(7);
  auto items = vocabChapterItems(m, 43, 3);
  int blanks = 0;
  for (int run = 0; run < 30; ++run) {
    const auto questions = buildQuizQuestions(m, items, random);
    // The two idioms find no other idioms to offer and are left out.
    ASSERT_EQ(questions.size(), 4u);
    for (const QuizQuestion& q : questions) {
      EXPECT_EQ(q.item.kind, "w");
      ASSERT_EQ(q.options.size(), 4);
      EXPECT_EQ(std::set<QString>(q.options.begin(), q.options.end()).size(), 4u);
      // correctIndex has to point at the answer after the options were mixed.
      const QString answer = q.options[q.correctIndex];
      if (q.isBlank) {
        ++blanks;
        EXPECT_TRUE(q.prompt.contains("_____"));
        // Putting the right option into the gap must restore the example exactly, so that option
        // is the very text that was cut out.
        EXPECT_EQ(QString(q.prompt).replace("_____", answer), q.item.text);
      } else {
        EXPECT_EQ(q.prompt, q.item.term);
        EXPECT_EQ(answer, q.item.ko);
      }
    }
  }
  // Thirty runs of four questions make 120. The wide bounds only show that both kinds of question
  // occur often.
  EXPECT_GT(blanks, 20);
  EXPECT_LT(blanks, 100);
  // Twenty-five items give ten questions.
  std::vector<ChapterVocabItem> many;
  // The index runs through 2, 3, 4 and 5 and so skips the two idioms. Ten questions from four
  // different words also show that repeated items are not merged.
  for (int i = 0; i < 25; ++i) many.push_back(items[2 + i % 4]);
  EXPECT_EQ(buildQuizQuestions(m, many, random).size(), 10u);
  EXPECT_TRUE(buildQuizQuestions(m, {}, random).empty());
}

// The quiz's order, blanks and wrong answers come from the random source only:
// two generators of one seed ask the same quiz, question for question.
TEST_F(VocabModuleFile, AQuizFromOneSeedIsTheSameQuiz) {
  write();
  // More words outside the chapter give the random choice more wrong answers to differ in.
  exec(
      "INSERT INTO words (id, lemma, ipa, ko, level, en) VALUES (11, 'globe', NULL, '지구', NULL, NULL),"
      "(12, 'earth', NULL, '땅', NULL, NULL), (13, 'lamp', NULL, '등불', NULL, NULL),"
      "(14, 'shine', NULL, '비추다', NULL, NULL), (15, 'glow', NULL, '빛나다', NULL, NULL)");
  VocabModule& m = open();
  const auto items = vocabChapterItems(m, 43, 3);
  // Each call starts a new generator but shares the module, so nothing an earlier quiz did to the
  // module may change a later one. Five quizzes in a row from one generator also compare how much
  // randomness each uses up, and joining the options keeps their order in the comparison.
  const auto ask = [&](quint32 seed) {
    QRandomGenerator random(seed);
    QStringList asked;
    for (int run = 0; run < 5; ++run)
      for (const QuizQuestion& q : buildQuizQuestions(m, items, random))
        asked << q.prompt + QLatin1Char('|') + q.options.join(QLatin1Char('/'));
    return asked;
  };
  EXPECT_EQ(ask(42), ask(42));
  EXPECT_NE(ask(42), ask(43));
}

TEST(VocabQuiz, PercentRoundsHalvesUp) {
  // 5 of 8 is 62.5 and becomes 63, while 1 of 3 is 33.3 and becomes 33. No questions at all gives
  // 0 instead of a division by zero.
  const std::tuple<int, int, int> cases[] = {{7, 9, 78}, {5, 8, 63}, {0, 4, 0}, {10, 10, 100}, {1, 3, 33}, {2, 3, 67},
                                             {0, 0, 0}};
  for (const auto& [right, asked, percent] : cases) EXPECT_EQ(quizPercent(right, asked), percent) << right << "/" << asked;
}

// next gives a value only on the step that ends the run. A refused step and an ordinary step both
// return nothing, and index tells them apart.
TEST(VocabQuiz, ARunTakesTheFirstAnswerAndScoresOnceAtTheEnd) {
  std::vector<QuizQuestion> questions(3);
  for (int i = 0; i < 3; ++i) {
    questions[i].item.term = QStringLiteral("w%1").arg(i);
    questions[i].options = QStringList{"a", "b", "c", "d"};
    questions[i].correctIndex = 1;
  }
  QuizRun run(questions);
  EXPECT_FALSE(run.next());  // nothing answered yet: no step
  EXPECT_EQ(run.index(), 0);
  EXPECT_TRUE(run.answer(2));  // wrong
  EXPECT_FALSE(run.answer(1));  // a second tap changes nothing
  EXPECT_EQ(run.correct(), 0);
  ASSERT_EQ(run.wrong().size(), 1u);
  EXPECT_EQ(run.wrong().front().term, "w0");
  EXPECT_FALSE(run.next());
  EXPECT_TRUE(run.answer(1));
  EXPECT_FALSE(run.next());
  // An index outside the options is refused without using up the question, so the right answer
  // after it still counts.
  EXPECT_FALSE(run.answer(7));  // no such option
  EXPECT_TRUE(run.answer(1));
  EXPECT_EQ(run.next(), 67);  // 2 of 3, once
  EXPECT_TRUE(run.finished());
  // Once finished, the run gives no second score and takes no more answers.
  EXPECT_FALSE(run.next());
  EXPECT_FALSE(run.answer(1));
  // A run without questions never gives a score.
  EXPECT_FALSE(QuizRun({}).next());
}

}  // namespace
}  // namespace tarvene

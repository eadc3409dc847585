// Learning items into the vocabulary book and the quiz scores of a chapter,
// on an in-memory user database and settings.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "learning/vocab_book.h"
#include "learning/vocab_module.h"
#include "support/test_support.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"
#include "vocab_fixture.h"

namespace tarvene {
namespace {

// Takes items of one chapter from a small vocabulary module, turns them into entries and adds them
// to the book, then reads the database back to see what was kept. The quiz tests use the same
// controller but go through its settings, where best scores lie under keys made of module, book
// and chapter. SetUp has to put the settings store and the database into the controller first,
// because every call under test works through them. Signal spies count the announcements, which
// come only when something changed.
class VocabBook : public ::testing::Test {
 protected:
  void SetUp() override {
    controller.settingsStore = SettingsStore::inMemory();
    // The database reads its time from the fake clock, so moving the clock moves the times it
    // writes. The lambda captures its own copy and does not refer to the fixture.
    auto fake = clock.clock;
    controller.userDatabase = UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
    test::writeVocabFixture(path);
    loadVocabModule(module, path);
    items = vocabChapterItems(module, 43, 3);
  }
  // Closes the module while the temporary folder still exists; the folder is removed later, when
  // the fixture's members are destroyed.
  void TearDown() override { closeVocabModule(module); }

  test::UseFakeClock clock;
  AppController controller;
  QTemporaryDir dir;
  // Built from dir, so it must stay declared below it: members are initialized in the order of
  // their declaration.
  QString path = dir.path() + QStringLiteral("/vocab.sqlite");
  VocabModule module;
  std::vector<ChapterVocabItem> items;
};

TEST_F(VocabBook, AnEntryFromAnItemCarriesTheTermAndWhereItWasMet) {
  const VocabEntry e = vocabEntryFromItem(items[2], 43, 3);  // "love" in John 3:16
  EXPECT_EQ(e.lang, "en");
  EXPECT_EQ(e.word, "love");
  EXPECT_EQ(e.reading, "lʌv");  // without brackets
  EXPECT_EQ(e.meaning, "사랑하다");
  EXPECT_EQ(e.book, 43);
  EXPECT_EQ(e.chapter, 3);
  EXPECT_EQ(e.verse, 16);
  EXPECT_EQ(e.sentence, items[2].text);
  EXPECT_EQ(e.box, 0);
  EXPECT_EQ(e.uid.size(), 16);
}

TEST_F(VocabBook, AddingAWordAgainKeepsItsReviewStateAndTakesTheNewMeaning) {
  QSignalSpy changed(&vocabStore(controller), &VocabStore::vocabChanged);
  addToVocabulary(controller, vocabEntryFromItem(items[2], 43, 3));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toString(), "en");
  EXPECT_EQ(changed[0][1].toStringList(), QStringList{"love"});
  VocabEntry stored = *controller.userDatabase->findVocab("en", "love");
  // Reviewed up to box 3, due in a week.
  const QDateTime due = clock->now().addDays(7);
  // Writes box and due date straight to the database in place of a real review. The empty argument
  // leaves that field as it was.
  controller.userDatabase->upsertVocab(vocabCopyWith(stored, std::nullopt, 3, due));

  // Without this hour both writes would carry the same fake time, and the later check that updated
  // has grown would fail.
  clock->advance(std::chrono::hours(1));
  ChapterVocabItem again = items[2];
  again.ko = QStringLiteral("사랑");
  again.verse = 35;
  again.text = QStringLiteral("The Father loveth the Son");
  addToVocabulary(controller, vocabEntryFromItem(again, 43, 3));
  const VocabEntry after = *controller.userDatabase->findVocab("en", "love");
  EXPECT_EQ(after.box, 3);
  EXPECT_EQ(after.due, due);
  EXPECT_EQ(after.uid, stored.uid);
  EXPECT_EQ(after.created, stored.created);
  EXPECT_EQ(after.meaning, "사랑");
  EXPECT_EQ(after.verse, 35);
  EXPECT_EQ(after.sentence, "The Father loveth the Son");
  EXPECT_GT(after.updated, stored.updated);
  // The second add must change the existing row, not put a second one beside it.
  EXPECT_EQ(controller.userDatabase->listVocab().size(), 1u);
}

TEST_F(VocabBook, AddingAChaptersItemsAddsOnlyTheMissingOnes) {
  std::vector<ChapterVocabItem> words;
  for (const auto& i : items)
    if (i.kind == "w") words.push_back(i);
  addToVocabulary(controller, vocabEntryFromItem(words[0], 43, 3));
  VocabEntry first = *controller.userDatabase->findVocab("en", words[0].term);
  // Box 2 marks the entry, so an add that overwrote it with a fresh one at box 0 would be noticed.
  controller.userDatabase->upsertVocab(vocabCopyWith(first, std::nullopt, 2));

  // Created after the first add, so it counts only what the batch announces: one signal with all
  // three new words, not one for each word.
  QSignalSpy changed(&vocabStore(controller), &VocabStore::vocabChanged);
  EXPECT_EQ(addItemsToVocabulary(controller, words, 43, 3), 3);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][1].toStringList(), QStringList({"world", "believe", "condemn"}));
  EXPECT_EQ(controller.userDatabase->findVocab("en", words[0].term)->box, 2);  // untouched
  for (const auto& w : words) EXPECT_TRUE(isInVocabulary(controller, w)) << w.term.toStdString();
  // Twice: nothing is left to add, nothing is announced.
  EXPECT_EQ(addItemsToVocabulary(controller, words, 43, 3), 0);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(controller.userDatabase->listVocab().size(), 4u);
}

// The page asks the book about all its cards at once; the answer must be the
// one each card would get alone, in the items' order, and keep the languages
// apart (a term stored for another language is not this one's).
TEST_F(VocabBook, AskingForManyItemsAnswersAsEachAlone) {
  EXPECT_TRUE(areInVocabulary(controller, {}).empty());
  std::vector<ChapterVocabItem> asked = items;
  // The same term under another language. It is added to the question but never to the book, so a
  // lookup by term alone would wrongly find it.
  ChapterVocabItem greek = items[1];
  greek.language = QStringLiteral("grc");
  asked.push_back(greek);
  ChapterVocabItem quoted = items[0];
  quoted.term = QStringLiteral("it's \"so\"");  // carried through the JSON list as it is
  asked.push_back(quoted);
  addToVocabulary(controller, vocabEntryFromItem(items[1], 43, 3));
  addToVocabulary(controller, vocabEntryFromItem(quoted, 43, 3));
  const std::vector<bool> in = areInVocabulary(controller, asked);
  // The loop and the checks below use positions, so the sizes must agree first. The Greek copy is
  // the last but one and the quoted term the last.
  ASSERT_EQ(in.size(), asked.size());
  for (size_t i = 0; i < asked.size(); ++i)
    EXPECT_EQ(in[i], isInVocabulary(controller, asked[i])) << asked[i].term.toStdString();
  EXPECT_TRUE(in[1]);
  EXPECT_FALSE(in[asked.size() - 2]) << "stored for English only";
  EXPECT_TRUE(in.back());
}

TEST_F(VocabBook, TheBestScoreIsKeptPerModuleChapter) {
  QSignalSpy scored(&vocabStore(controller), &VocabStore::quizScoreChanged);
  EXPECT_FALSE(vocabQuizBestScore(controller, "vocab-test", 43, 3));
  EXPECT_TRUE(saveQuizBestScore(controller, "vocab-test", 43, 3, 90));
  EXPECT_EQ(controller.settings().getInt("vocabQuiz:vocab-test:43:3"), 90);
  // Neither a lower nor an equal score replaces the best one, and neither is announced; the two
  // signals counted below belong to 90 and 100.
  EXPECT_FALSE(saveQuizBestScore(controller, "vocab-test", 43, 3, 80));
  EXPECT_FALSE(saveQuizBestScore(controller, "vocab-test", 43, 3, 90));
  EXPECT_EQ(vocabQuizBestScore(controller, "vocab-test", 43, 3), 90);
  EXPECT_TRUE(saveQuizBestScore(controller, "vocab-test", 43, 3, 100));
  EXPECT_EQ(vocabQuizBestScore(controller, "vocab-test", 43, 3), 100);
  EXPECT_EQ(scored.count(), 2);
  EXPECT_TRUE(saveQuizBestScore(controller, "vocab-test", 43, 4, 0));  // a first score of 0 counts
  EXPECT_EQ(countQuizzedChapters(controller, "vocab-test"), 2);
  // The id is the beginning of a real one, so keys must be matched on the whole module id and not
  // on a prefix.
  EXPECT_EQ(countQuizzedChapters(controller, "vocab-tes"), 0);
}

TEST_F(VocabBook, TheOlderKeyFormCountsOnlyForItsModule) {
  auto& settings = controller.settings();
  // Chapter 1:1 has both key forms, and the module's own key wins with 70 over 40. It also counts
  // as one chapter, so together with 1:2 the total is 2 and not 3.
  settings.setInt("vocabQuiz:vocab-bsb:1:1", 70);
  settings.setInt("vocabQuiz:1:1", 40);  // the same chapter under the older key
  settings.setInt("vocabQuiz:1:2", 55);
  EXPECT_EQ(vocabQuizBestScore(controller, "vocab-bsb", 1, 1), 70);
  EXPECT_EQ(vocabQuizBestScore(controller, "vocab-bsb", 1, 2), 55);
  EXPECT_EQ(countQuizzedChapters(controller, "vocab-bsb"), 2);
  // The score of 55 lies under a key that names no module, and only vocab-bsb may claim it.
  EXPECT_FALSE(vocabQuizBestScore(controller, "vocab-test", 1, 2));
  EXPECT_EQ(countQuizzedChapters(controller, "vocab-test"), 0);
  // A better run is written under the module's own key only.
  EXPECT_TRUE(saveQuizBestScore(controller, "vocab-bsb", 1, 2, 60));
  EXPECT_EQ(settings.getInt("vocabQuiz:vocab-bsb:1:2"), 60);
  // The 60 was accepted because it beats the 55 under the older key, yet that older value stays
  // unchanged.
  EXPECT_EQ(settings.getInt("vocabQuiz:1:2"), 55);
  // 50 is above the 40 under the older key but below the module's own 70, which is the score that
  // decides.
  EXPECT_FALSE(saveQuizBestScore(controller, "vocab-bsb", 1, 1, 50));
}

}  // namespace
}  // namespace tarvene

// The vocabulary screens on the bundled King James vocabulary: the word card
// and its add button, the chapter page's filter and "모두 내 단어장에", the
// quiz with its best score and wrong answers, the word extraction with its
// print, and the switch to the Greek vocabulary.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/ui/print_service.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "learning/learning_random.h"
#include "learning/vocab_book.h"
#include "learning/vocab_quiz.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/extracted_words_dialog.h"
#include "learning_ui/vocab_quiz_view.h"
#include "learning_ui/vocab_word_card.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "speech/speak_text.h"
#include "support/bundled_library.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// Opens the chapter vocabulary page on John 3 and works its word cards, level filter, quiz and
// extraction dialog, then checks the labels and what reached the user's vocabulary. prepare
// installs an empty in-memory database, so a word is in the book only if the test or one of its
// clicks put it there. Most tests start with johnThree, act through the page's methods or buttons,
// and read the result back from the vocabulary store or the settings. Many expected counts are
// taken from the page's own lists, so they follow the installed module.
class VocabScreens : public test::BundledSuite<VocabScreens> {
 public:
  // The Greek vocabulary is here for the last test, which switches an open page from the King
  // James words to it.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"core", "en-kjv", "vocab-en-kjv", "vocab-grc-sblgnt"});
  }

 protected:
  void prepare() override {
    setUiLang(UiLang::ko);
    attachReader(*controller);
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    controller->userDatabase = UserDatabase::init(db::Database::openMemory());
  }
  void TearDown() override { setUiLang(UiLang::ko); }

  // The tab numbers are 0 for words, 1 for idioms and 2 for the quiz. The module is named
  // outright, so a vocabulary chosen earlier in the settings doesn't change which one opens.
  std::unique_ptr<ChapterVocabPage> johnThree(int tab = 0) {
    auto page =
        std::make_unique<ChapterVocabPage>(controller, 43, 3, tab, QStringLiteral("vocab-en-kjv"), std::nullopt);
    page->resize(760, 900);
    page->show();
    test::settle();
    return page;
  }
  // The label includes the count, as in "숙어 0". A value without a tab gives an empty string, which
  // then fails the comparison.
  QString tabLabel(ChapterVocabPage& page, int value) {
    for (const auto& [v, label] : page.findChild<SegmentedPicker*>("chapter-vocab-tabs")->options())
      if (v.toInt() == value) return label;
    return {};
  }
  // The reference points into the page's list, so a test that needs the item for longer copies it.
  // A missing term throws, because a fatal gtest assertion can't be used in a function that
  // returns a value.
  const ChapterVocabItem& item(ChapterVocabPage& page, const QString& term) {
    for (const ChapterVocabItem& i : page.items())
      if (i.term == term) return i;
    throw std::runtime_error("no such item");
  }
};

TEST_F(VocabScreens, TheWordCardShowsItsWordAndAddsItOnce) {
  auto page = johnThree();
  const ChapterVocabItem love = item(*page, QStringLiteral("love"));
  VocabWordCard card(*controller, love, 43, 3, {}, {});
  card.resize(600, 160);
  card.show();
  EXPECT_EQ(card.findChild<QLabel*>("vocab-term")->text(), "love");
  EXPECT_FALSE(card.findChild<QLabel*>("vocab-ipa")) << "the module gives no pronunciation";
  // The vocabulary has no pronunciation for this word, so one is put into a copy. The card adds
  // the brackets itself: lʌv becomes [lʌv].
  ChapterVocabItem withIpa = love;
  withIpa.ipa = QStringLiteral("lʌv");
  VocabWordCard spoken(*controller, withIpa, 43, 3, {}, {});
  ASSERT_TRUE(spoken.findChild<QLabel*>("vocab-ipa"));
  EXPECT_EQ(spoken.findChild<QLabel*>("vocab-ipa")->text(), QStringLiteral("[lʌv]"));
  ASSERT_TRUE(spoken.findChild<QLabel*>("vocab-level"));
  EXPECT_EQ(spoken.findChild<QLabel*>("vocab-level")->text(), localize(*love.level));
  EXPECT_EQ(card.findChild<QLabel*>("vocab-meaning")->text(), love.ko);
  // The example stands with its verse number and the form the verse uses in bold.
  const QString example = card.findChild<QLabel*>("vocab-example")->text();
  // The entry is "love", but John 3:16 has "loved", so the bold part must be the form in the verse
  // and not the dictionary form.
  EXPECT_TRUE(example.contains(QStringLiteral(">16&nbsp;&nbsp;<")));
  EXPECT_TRUE(example.contains(QStringLiteral("font-weight:700")));
  EXPECT_TRUE(example.contains(QStringLiteral(">loved</span>")));

  ASSERT_TRUE(card.addButton()->isEnabled());
  EXPECT_EQ(card.addButton()->toolTip(), "단어장에 넣기");
  test::grabScreenshot(card, QStringLiteral("vocab-word-card-ko"));
  card.addButton()->click();
  // Entries are looked up by language and word. A new one starts in box 0 and keeps the place of
  // its example, here book 43, verse 16.
  const auto stored = vocabStore(*controller).find("en", "love");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->box, 0);
  EXPECT_EQ(stored->book, 43);
  EXPECT_EQ(stored->verse, 16);
  EXPECT_FALSE(card.addButton()->isEnabled());
  EXPECT_EQ(card.addButton()->toolTip(), "단어장에 있음");
  // A card made afterwards, and the page's own card, know it too.
  VocabWordCard again(*controller, love, 43, 3, {}, {});
  // A new card asks the store when it is built, so its button is disabled from the start.
  EXPECT_FALSE(again.addButton()->isEnabled());
  // This card was built before the click on the other one, so it has to follow the change in the
  // store by itself.
  bool pageCardChecked = false;
  for (VocabWordCard* c : page->findChildren<VocabWordCard*>())
    if (c->item().term == "love") pageCardChecked = !c->addButton()->isEnabled();
  EXPECT_TRUE(pageCardChecked);

  // Listening has no voice in this build: the error says so rather than nothing happening.
  try {
    // await passes the failure on as an exception. If none comes, the next line fails the test, so
    // silence can't pass for success.
    test::await(speakText(*controller, love.term, QStringLiteral("en")));
    ADD_FAILURE() << "spoke without a voice";
  } catch (const SpeechError& error) {
    EXPECT_EQ(error.text(), "영어 음성이 아직 없어 소리 내어 읽을 수 없습니다.");
  }
}

TEST_F(VocabScreens, TheStarFilterAndCollectingAllKeepAWordsBox) {
  auto page = johnThree();
  const auto all = page->shownWords();
  // Every level is shown at first. John 3 has no idioms in this vocabulary, so the words alone
  // make up all the items.
  ASSERT_EQ(all.size(), page->items().size());
  EXPECT_EQ(tabLabel(*page, 0), QStringLiteral("단어 %1").arg(all.size()));
  EXPECT_EQ(tabLabel(*page, 1), "숙어 0");
  EXPECT_EQ(page->findChildren<VocabWordCard*>().size(), all.size());
  test::grabScreenshot(*page, QStringLiteral("chapter-vocab-john-3-ko"));

  // ★ off: the basic and intermediate words go, and so does their count.
  page->toggleLevel(1);
  test::settle();
  const auto hard = page->shownWords();
  ASSERT_LT(hard.size(), all.size());
  for (const ChapterVocabItem& w : hard) EXPECT_TRUE(w.level == "고급" || w.level == "심화") << w.term.toStdString();
  EXPECT_EQ(tabLabel(*page, 0), QStringLiteral("단어 %1").arg(hard.size()));

  // One word is already in the book, three boxes along.
  const ChapterVocabItem& first = hard.front();
  // The word is entered from another chapter (40, 1) and moved to box 3. It must count as
  // collected here too, and collecting the rest must not put it back to box 0.
  VocabEntry known = vocabEntryFromItem(first, 40, 1);
  known.box = 3;
  vocabStore(*controller).add(known);
  const auto missing = page->notYetCollected();
  // One of the shown words is in the book already, so 20 shown words would leave 19 missing. Words
  // hidden by the filter are not counted.
  EXPECT_EQ(missing.size(), hard.size() - 1);
  auto* collect = page->findChild<QPushButton*>("chapter-vocab-collect-all");
  ASSERT_TRUE(collect && collect->isVisible());
  EXPECT_EQ(collect->text(), QStringLiteral("모두 내 단어장에 (%1)").arg(missing.size()));
  collect->click();
  EXPECT_TRUE(page->notYetCollected().empty());
  EXPECT_FALSE(collect->isVisible());
  // A second run finds nothing missing and adds 0, so collecting can be repeated without harm to
  // the stored boxes.
  EXPECT_EQ(page->collectAll(), 0);
  EXPECT_EQ(vocabStore(*controller).find(first.language, first.term)->box, 3);
  // A word collected by the button takes the page's place, chapter 3, unlike the one entered by
  // hand from chapter 1.
  EXPECT_EQ(vocabStore(*controller).find(missing.back().language, missing.back().term)->chapter, 3);
  // The easy words are still missing, and show again with the chip.
  page->toggleLevel(1);
  EXPECT_EQ(page->notYetCollected().size(), all.size() - hard.size());
}

TEST_F(VocabScreens, TheQuizKeepsItsBestScoreAndPutsTheWrongAnswersIntoTheBook) {
  auto page = johnThree(2);
  VocabQuizView* quiz = page->quiz();
  ASSERT_TRUE(quiz);
  const size_t asked = quiz->run().questions().size();
  ASSERT_EQ(asked, 10u);
  test::grabScreenshot(*page, QStringLiteral("chapter-vocab-quiz-question-ko"));
  // Every answer wrong.
  while (!quiz->run().finished()) {
    const QuizQuestion* q = quiz->run().current();
    // The next option, counted round the four, is sure to be wrong: a correct index of 3 gives 0.
    quiz->answer((q->correctIndex + 1) % 4);
    // Only the first answer to a question counts. If this one did too, correct() would not be 0 at
    // the end.
    quiz->answer(q->correctIndex);  // ignored
    quiz->next();
  }
  EXPECT_EQ(quiz->run().correct(), 0);
  EXPECT_EQ(vocabQuizBestScore(*controller, "vocab-en-kjv", 43, 3), 0);
  EXPECT_EQ(controller->settings().getInt("vocabQuiz:vocab-en-kjv:43:3"), 0);
  // A score of 0 is still a result: the label shows it rather than staying away as it would before
  // any quiz.
  EXPECT_EQ(page->findChild<QLabel*>("chapter-vocab-best")->text(), "  최고 0점");
  ASSERT_EQ(quiz->run().wrong().size(), asked);
  auto* add = quiz->findChild<QPushButton*>("vocab-quiz-add-wrong");
  ASSERT_TRUE(add);
  EXPECT_EQ(add->text(), QStringLiteral("틀린 것 내 단어장에 (%1)").arg(asked));
  test::grabScreenshot(*page, QStringLiteral("chapter-vocab-quiz-score-ko"));
  // Returns how many entries were added. All ten are new to the empty book here, and the second
  // call below adds 0.
  EXPECT_EQ(quiz->addWrongToVocabulary(), static_cast<int>(asked));
  for (const ChapterVocabItem& wrong : quiz->run().wrong()) {
    const auto entry = vocabStore(*controller).find(wrong.language, wrong.term);
    ASSERT_TRUE(entry) << wrong.term.toStdString();
    EXPECT_EQ(entry->box, 0);
    EXPECT_EQ(entry->chapter, 3);
  }
  EXPECT_EQ(quiz->wrongMissingFromVocabulary(), 0);
  EXPECT_EQ(quiz->addWrongToVocabulary(), 0);

  // Again, all right: 100 beats 0; a later 0 leaves 100.
  quiz->restart();
  while (!quiz->run().finished()) {
    quiz->answer(quiz->run().current()->correctIndex);
    quiz->next();
  }
  // Ten right out of ten makes 100, which replaces the stored 0.
  EXPECT_EQ(vocabQuizBestScore(*controller, "vocab-en-kjv", 43, 3), 100);
  EXPECT_EQ(page->findChild<QLabel*>("chapter-vocab-best")->text(), "  최고 100점");
  // False means that nothing was saved, since 0 doesn't beat 100.
  EXPECT_FALSE(saveQuizBestScore(*controller, "vocab-en-kjv", 43, 3, 0));
}

// The quiz draws from the controller's generator: seeded alike, two pages ask the same questions.
TEST_F(VocabScreens, AQuizFollowsTheSeedOfTheControllersGenerator) {
  // The seed must be set before the page is made, as the quiz draws its questions then. The
  // options are compared along with the prompt, so their order has to repeat too.
  const auto asked = [&](quint32 seed) {
    seedLearningRandom(*controller, seed);
    auto page = johnThree(2);
    QStringList prompts;
    for (const QuizQuestion& q : page->quiz()->run().questions())
      prompts << q.prompt + QLatin1Char('|') + q.options.join('/');
    return prompts;
  };
  const QStringList first = asked(5);
  ASSERT_EQ(first.size(), 10);
  EXPECT_EQ(asked(5), first);
  EXPECT_NE(asked(6), first);
}

TEST_F(VocabScreens, ExtractionCollectsOnlyTheMissingAndPrintsThroughTheBrowser) {
  auto page = johnThree();
  const auto words = page->shownWords();
  ASSERT_GE(words.size(), 3u);
  // The second word is already in the book, in box 2, to show that the dialog neither counts it as
  // new nor resets it.
  VocabEntry known = vocabEntryFromItem(words[1], 43, 3);
  known.box = 2;
  vocabStore(*controller).add(known);
  ExtractedWordsDialog dialog(*controller, words,
                              {QStringLiteral("KJV 장별 영어 단어장"), std::nullopt, 43, 3, {1, 2, 3}});
  dialog.resize(620, 600);
  dialog.show();
  auto* title = dialog.findChild<QLabel*>("vocab-extraction-title");
  auto* collect = dialog.findChild<QPushButton*>("vocab-extraction-collect");
  auto* print = dialog.findChild<QPushButton*>("vocab-extraction-print");
  EXPECT_EQ(title->text(), QStringLiteral("추출한 단어 %1개").arg(words.size()));
  EXPECT_EQ(dialog.findChild<QLabel*>("vocab-extraction-where")->text(), "요한복음 3장 · KJV 장별 영어 단어장");
  // All words are picked when the dialog opens, as the title's number shows. With none left, there
  // is nothing to collect or print.
  for (int i = 0; i < static_cast<int>(words.size()); ++i) dialog.setPicked(i, false);
  EXPECT_EQ(title->text(), "추출한 단어 0개");
  EXPECT_FALSE(collect->isEnabled());
  EXPECT_FALSE(print->isEnabled());
  dialog.setPicked(0, true);
  dialog.setPicked(1, true);
  dialog.setPicked(2, true);
  EXPECT_TRUE(collect->isEnabled());
  dialog.setPrintMeaning(false);
  // Without the meanings the table keeps a single column, and only the three picked words become
  // rows.
  EXPECT_EQ(dialog.printedTable().headers, QStringList({"단어"}));
  EXPECT_EQ(dialog.printedTable().rows.size(), 3u);
  test::grabScreenshot(dialog, QStringLiteral("vocab-extraction-ko"));
  // Three words are picked and one is known already, so two are added.
  EXPECT_EQ(dialog.collect(), 2);
  EXPECT_EQ(vocabStore(*controller).find(words[1].language, words[1].term)->box, 2);

  auto& urls = *test::fakes().urls;
  // The fake records each address instead of opening a browser. It is emptied first, so front() is
  // the page of this print.
  urls.opened.clear();
  print->click();
  ASSERT_TRUE(test::waitUntil([&] { return !urls.opened.isEmpty(); }));
  EXPECT_EQ(test::printPageAddress(urls.opened.front()).host(), QStringLiteral("127.0.0.1"));
  // Printing started a local server, which would otherwise go on running after the test.
  stopPrintServer();
}

TEST_F(VocabScreens, TheGreekVocabularyHasNoIdiomsTab) {
  auto page = johnThree(1);
  EXPECT_EQ(page->tab(), ChapterVocabPage::Tab::idioms);
  // The page stands on the idioms tab, which the Greek vocabulary lacks, so the switch has to move
  // it to the words. The two tabs left are words and quiz.
  page->openModule(QStringLiteral("vocab-grc-sblgnt"));
  EXPECT_EQ(page->tab(), ChapterVocabPage::Tab::words);
  EXPECT_EQ(page->findChild<SegmentedPicker*>("chapter-vocab-tabs")->options().size(), 2);
  // The switch is stored as the user's choice of vocabulary, in addition to changing the open
  // page.
  EXPECT_EQ(controller->settings().text("vocab"), "vocab-grc-sblgnt");
  ASSERT_FALSE(page->items().empty());
  EXPECT_EQ(page->items().front().language, "grc");
  // The Greek example marks the form of the verse.
  const auto cards = page->findChildren<VocabWordCard*>();
  ASSERT_FALSE(cards.empty());
  EXPECT_TRUE(cards.front()->findChild<QLabel*>("vocab-example")->text().contains("font-weight:700"));
  // In English, and dark.
  setUiLang(UiLang::en);
  // The theme holds for the whole application and TearDown resets only the language, so the light
  // theme is put back at the end of the test.
  applyTheme(buildAppTheme(Brightness::dark));
  // johnThree names the King James vocabulary, so this page shows English words although the Greek
  // choice was just stored.
  auto english = johnThree();
  EXPECT_EQ(tabLabel(*english, 0).left(6), "Words ");
  test::grabScreenshot(*english, QStringLiteral("chapter-vocab-john-3-en-dark"));
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene

// The vocabulary page's English drills: the tokens of a verse, which words
// may be blanked, the questions a chapter gives on a seeded generator, the
// running score, the frequent words of a book counted by lemma on small
// tables; then both tabs on the bundled King James text and English word help
// (John 3 and the book of John), their placeholder without the word help, a
// Korean translation under the verse, and the list tab's word popup.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "learning_ui_fixture.h"
#include "bible_fixture.h"
#include "core/ui/theme.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/list_row.h"
#include "core/ui/snackbar.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "learning_ui/english_drill_tabs.h"
#include "learning_ui/english_drills.h"
#include "learning_ui/my_vocabulary_page.h"
#include "original/english_word_help.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "speech/device_voice_engine.h"
#include "speech/speech_controller.h"
#include "support/bundled_library.h"
#include "support/fake_plugins.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// Keeps only the texts, in order, and drops the isWord flags. Joining the result with an empty
// string must rebuild the source text, which is how the tests below check that nothing of a verse
// is lost or doubled.
QStringList drillTexts(const std::vector<EnglishToken>& tokens) {
  QStringList out;
  for (const EnglishToken& t : tokens) out << t.text;
  return out;
}

// Each case pairs a text with its exact token list, word tokens and the runs between them, so both
// the split points and the isWord flags are compared.
TEST(EnglishDrillTokens, WordsKeepInnerApostrophesAndTheTextComesBackWhole) {
  struct Case {
    const char* text;
    std::vector<EnglishToken> tokens;
  };
  const Case cases[] = {
      {"Lord\u2019s, ", {{"Lord\u2019s", true}, {", ", false}}},
      {"Jesus\u2019 word", {{"Jesus", true}, {"\u2019 ", false}, {"word", true}}},
      {"don't", {{"don't", true}}},
      {"3:16 For God", {{"3:16 ", false}, {"For", true}, {" ", false}, {"God", true}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const std::vector<EnglishToken> tokens = tokenizeEnglish(text);
    EXPECT_EQ(tokens, c.tokens) << c.text;
    // Separators are kept as tokens so that a verse can be drawn again from its pieces with one
    // word replaced. This holds the tokenizer to that whatever the table above expects.
    EXPECT_EQ(drillTexts(tokens).join(QString()), text);
  }
  // Pins the stop word list by its size and both ends. Adding, removing or reordering words there
  // means changing these three lines as well.
  EXPECT_EQ(drillStopWords().size(), 103);
  EXPECT_EQ(drillStopWords().front(), "the");
  EXPECT_EQ(drillStopWords().back(), "yea");
}

TEST(EnglishDrillTokens, OnlyKnownLowerCaseWordsOfFourLettersOrMoreAreBlanked) {
  // The stub refuses only "zzzz", so that is the one case the lookup decides. "Jerusalem" and
  // "Grace" fail on the capital and "ark" on its three letters, while "thereof" and "because" pass
  // case, length and lookup and must still be refused.
  const KnowsEnglishWord knows = [](const QString& w) { return w != QLatin1String("zzzz"); };
  const std::pair<const char*, bool> cases[] = {
      {"grace", true},    {"Jerusalem", false}, {"Grace", false}, {"ark", false},
      {"thereof", false}, {"zzzz", false},      {"love", true},   {"because", false},
  };
  for (const auto& [word, expected] : cases)
    EXPECT_EQ(isBlankCandidate(QString::fromLatin1(word), knows), expected) << word;
}

// Numbers the verses from 1 in the order of the arguments, so a later "@2" means the second string
// given. The third field of each row stays empty.
std::vector<VerseRow> drillRows(std::initializer_list<const char*> texts) {
  std::vector<VerseRow> rows;
  int verse = 1;
  for (const char* t : texts) rows.push_back({verse++, QString::fromUtf8(t), std::nullopt});
  return rows;
}

// With every word known, only the drill's own rules pick the candidates, and the expected counts
// do not depend on any installed word help.
const KnowsEnglishWord kDrillKnowsAll = [](const QString&) { return true; };

TEST(EnglishDrillQuestions, AChapterGivesAsManyOptionsAsItHasCandidateWordsUpToFour) {
  struct Case {
    std::vector<VerseRow> rows;
    int options;
  };
  // The expected number is that of distinct candidate words, capped at four. In the first case
  // "light" stands in both verses but counts once, giving light, shineth and darkness: 3. The last
  // verse has six candidates and still gives 4. A single candidate makes a question with one
  // option; none makes no question.
  const Case cases[] = {
      {drillRows({"the light shineth", "and the light of darkness"}), 3},  // light, shineth, darkness
      {drillRows({"grace upon grace", "Grace and truth"}), 2},             // grace, truth: "Grace" never
      {drillRows({"and the word", "all of it was"}), 1},                   // only "word"
      {drillRows({"Lord God of Israel", "and he said unto them"}), 0},
      {drillRows({"faith hope love grace mercy peace"}), 4},
      {{}, 0},
  };
  for (const Case& c : cases) {
    // A new generator for each case, so that adding or moving a case does not change what the
    // others draw.
    QRandomGenerator random(7);
    const std::optional<BlankQuestion> q = makeBlankQuestion(c.rows, kDrillKnowsAll, random);
    // Having nothing to ask comes back as an empty optional, not as a question without options, so
    // these cases end before anything is dereferenced.
    if (c.options == 0) {
      EXPECT_FALSE(q);
      continue;
    }
    ASSERT_TRUE(q);
    EXPECT_EQ(q->options.size(), c.options) << q->options.join(QLatin1Char(',')).toStdString();
    // Exactly one: the answer has to be among the options, and a word met several times, like
    // "grace" in the second case, may not fill two of them.
    EXPECT_EQ(q->options.count(q->answer()), 1);
    // tokenIndex counts all tokens, separators included, so it could point at a space by mistake.
    // at() throws for an index out of range, and a negative one becomes a huge size_t after the
    // cast and throws as well.
    EXPECT_TRUE(q->tokens.at(static_cast<size_t>(q->tokenIndex)).isWord);
    // The question carries the verse unblanked. Hiding the word is left to whoever draws the
    // tokens.
    EXPECT_EQ(drillTexts(q->tokens).join(QString()), q->row.text);
  }
}

TEST(EnglishDrillQuestions, ASentenceOpeningWordIsNeverTheAnswerAndASeedRepeatsItsQuestions) {
  // "Truth" opens the verse; the same word in lower case later may be asked.
  const std::vector<VerseRow> rows = drillRows({"Truth shall make you free", "the truth of grace"});
  // Collects each blank as word@verse, so that "truth" in verse 2 can be told from "Truth" in
  // verse 1.
  QSet<QString> asked;
  // Three blanks are possible in these two verses, and forty seeds give each of them ample chance
  // to turn up. The seeds are fixed, so the outcome is the same on every run.
  for (quint32 seed = 1; seed <= 40; ++seed) {
    QRandomGenerator random(seed);
    const std::optional<BlankQuestion> q = makeBlankQuestion(rows, kDrillKnowsAll, random);
    ASSERT_TRUE(q);
    EXPECT_NE(q->blankedWord(), "Truth");
    asked << q->blankedWord() + QLatin1Char('@') + QString::number(q->row.verse);
    // A second generator from the same seed is needed because the first has already moved on.
    // Asking it again would draw from a later point in its sequence.
    QRandomGenerator again(seed);
    const std::optional<BlankQuestion> same = makeBlankQuestion(rows, kDrillKnowsAll, again);
    EXPECT_EQ(same->options, q->options);
    EXPECT_EQ(same->tokenIndex, q->tokenIndex);
    EXPECT_EQ(same->row, q->row);
  }
  // Comparing the whole set checks both directions: nothing outside these three is ever asked, and
  // each of the three can be reached.
  EXPECT_EQ(asked, QSet<QString>({"free@1", "truth@2", "grace@2"}));
}

TEST(EnglishDrillQuestions, OnlyTheFirstAnswerCountsAndANewQuestionKeepsTheScore) {
  // choose() returns whether the answer was taken, not whether it was right: false without a
  // question and false once one has been answered, but true for a wrong first answer.
  BlankDrillRun run;
  EXPECT_FALSE(run.choose("grace")) << "no question";
  QRandomGenerator random(3);
  run.setQuestion(makeBlankQuestion(drillRows({"grace and truth"}), kDrillKnowsAll, random));
  ASSERT_TRUE(run.question());
  // The verse has only two candidates, grace and truth, so whichever is not the answer is a wrong
  // option.
  const QString wrong = run.question()->answer() == "grace" ? "truth" : "grace";
  EXPECT_TRUE(run.choose(wrong));
  EXPECT_EQ(run.answered(), 1);
  EXPECT_EQ(run.correct(), 0) << "a wrong answer raises answered only";
  EXPECT_FALSE(run.choose(run.question()->answer())) << "the options stay closed until the next question";
  EXPECT_EQ(run.answered(), 1);
  // The generator continues from where the first question left it, so the blank may be the other
  // word this time. The answer is therefore read from the run again. Setting the question clears
  // the choice but not the totals: 1 answered becomes 2, and correct goes from 0 to 1.
  run.setQuestion(makeBlankQuestion(drillRows({"grace and truth"}), kDrillKnowsAll, random));
  EXPECT_FALSE(run.chosen());
  EXPECT_TRUE(run.choose(run.question()->answer()));
  EXPECT_EQ(run.correct(), 1);
  EXPECT_EQ(run.answered(), 2);
}

TEST(EnglishDrillFrequentWords, CountsLowerCaseWordsByLemmaLeavingOutNamesShortLemmasAndStopWords) {
  // say → say (a stop word as lemma), says → say, ox → ox (two letters), lambs → lamb.
  const std::map<QString, QString> lemmas = {{"lamb", "lamb"}, {"lambs", "lamb"},    {"says", "say"},
                                             {"ox", "ox"},     {"light", "light"},   {"peter", "peter"},
                                             {"the", "the"},   {"shineth", "shine"}, {"thereof", "thereof"}};
  // A word the table does not know gives no lemma, and the count then leaves it out, as it does
  // "unknownword" in chapter 2.
  const EnglishLemmaOf lemmaOf = [&lemmas](const QString& w) -> std::optional<QString> {
    auto it = lemmas.find(w);
    if (it == lemmas.end()) return std::nullopt;
    return it->second;
  };
  // Traced through: lamb and lambs in chapter 1 and lamb in chapter 2 make lamb 3; shineth makes
  // shine 1; the lower-case light makes light 1. says falls out through its lemma say, ox through
  // its length, and thereof although it has a lemma of its own.
  const std::map<int, std::vector<VerseRow>> chapters = {
      {1, drillRows({"Peter says the lamb", "the lambs of the ox"})},
      {2, drillRows({"Light shineth; the light thereof", "Behold the lamb, unknownword"})},
  };
  // Counts the calls to the reader. Two chapters must cost two reads, and the check stands right
  // after the first count because the later calls go on raising the same counter.
  int reads = 0;
  const DrillChapterReader read = [&](int chapter) {
    ++reads;
    return chapters.count(chapter) ? chapters.at(chapter) : std::vector<VerseRow>{};
  };
  // shine and light both have 1, and shine comes first because "shineth" stands before the
  // lower-case "light" in the verse. Sorting ties by letter would turn them round.
  EXPECT_EQ(countFrequentWords(2, read, lemmaOf), (std::vector<FrequentWord>{{"lamb", 3}, {"shine", 1}, {"light", 1}}))
      << "Peter only capitalised, Light counted only in lower case, ties in the order met";
  EXPECT_EQ(reads, 2);
  // The fourth argument limits the list after ranking: one entry is left, and it is the most
  // frequent one with its full count of 3.
  EXPECT_EQ(countFrequentWords(2, read, lemmaOf, 1), (std::vector<FrequentWord>{{"lamb", 3}}));
  EXPECT_TRUE(countFrequentWords(0, read, lemmaOf).empty()) << "a book missing from the book list";
}

TEST(EnglishDrillFrequentWords, TheMeaningIsTheFirstOfArchaicGlossDictionaryAndSense) {
  EnglishWordInfo all;
  all.archaic = ArchaicForm{"has", "가지다(옛말)"};
  all.koGloss = QStringLiteral("가지다");
  all.senses = {{"verb", "to own"}};
  // Each info is the one before it with its leading source removed, so each case shows which
  // source takes over next.
  EnglishWordInfo glossOnly = all;
  glossOnly.archaic.reset();
  EnglishWordInfo senseOnly = glossOnly;
  senseOnly.koGloss.reset();
  struct Case {
    EnglishWordInfo info;
    std::vector<QString> bodies;
    const char* meaning;
  };
  // A dictionary body loses its "[동사]" line and its other lines are joined with a space, giving
  // "소유하다 갖다". A body with nothing but that tag counts as no meaning, so the sense "to own" is
  // used. With no source at all the result is an empty string.
  const Case cases[] = {
      {all, {"사전 뜻"}, "가지다(옛말)"},
      {glossOnly, {"사전 뜻"}, "가지다"},
      {senseOnly, {"[동사]\n소유하다\n갖다"}, "소유하다 갖다"},
      {senseOnly, {"[동사]"}, "to own"},
      {EnglishWordInfo{}, {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(frequentWordMeaning(c.info, c.bodies), QString::fromUtf8(c.meaning));
}

// ---- the tabs on the bundled King James text and word help ---------------------------

class EnglishDrillTabs : public test::BundledSuite<EnglishDrillTabs> {
 public:
  // The drills need both an English Bible and the English word help. The suite further down
  // installs the same set without the word help and gets placeholders instead.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"core", "en-kjv", "wordhelp-en"});
  }

 protected:
  // Both drills take their place from the reader's state, so the tests move them by changing book
  // and chapter there. Each test starts at John 3.
  void prepare() override {
    test::prepareLearningController(*controller, clock);
    controller->state<ReaderState>().book = 43;
    controller->state<ReaderState>().chapter = 3;
  }
  // The interface language outlives a test. Resetting it here also covers a test that stops at a
  // failed ASSERT after switching to English, since most expected texts are Korean.
  void TearDown() override { setUiLang(UiLang::ko); }

  // Opens the page at a tab: 0 is the list, 1 the cards, 2 the blanks, 3 the frequent words. The
  // fixed seed makes the blank question repeatable. The caller's pointer owns the page and ends
  // with the test body, before the stack, which is a member of the fixture.
  std::unique_ptr<MyVocabularyPage> page(int tab, quint32 seed = 11) {
    auto p = std::make_unique<MyVocabularyPage>(controller, tab, QStringLiteral("en"), nullptr, QRandomGenerator(seed));
    p->resize(700, 800);
    stack.pushPage(p.get());
    stack.show();
    // The page must be on screen and laid out before it is returned, because the two finders below
    // accept only visible widgets and the tests click on what they find.
    test::settle();
    return p;
  }
  // Several widgets may carry the same object name, so this takes the first that is visible. In Qt
  // a widget inside a hidden parent is not visible either. Returns null when there is none, which
  // some tests check for on purpose.
  template <typename W = QLabel>
  static W* shown(QWidget* in, const char* name) {
    for (W* w : in->findChildren<W*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Finds a chip by its text, which is enough because a question lists no option twice.
  static Chip* optionChip(QWidget* in, const QString& text) {
    for (Chip* chip : in->findChildren<Chip*>(QStringLiteral("blank-drill-option")))
      if (chip->isVisible() && chip->text() == text) return chip;
    return nullptr;
  }

  // Handed to the controller in prepare(), so a due time stored during a test can be compared
  // exactly with clock->now().
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  test::StackedPageStack stack;
};

TEST_F(EnglishDrillTabs, ABlankOnJohnThreeAnsweredWrongThenRightShowsItsWordPanel) {
  auto p = page(2);
  EXPECT_EQ(p->englishBible()->id, "en-kjv");
  EXPECT_FALSE(p->koreanBible());
  BlankDrill* drill = p->blankDrill();
  ASSERT_NE(drill, nullptr);
  ASSERT_TRUE(drill->run().question());
  // A copy, because the drill replaces its question when "next" is pressed while the test still
  // compares against this one.
  BlankQuestion q = *drill->run().question();
  EXPECT_GE(q.options.size(), 2);
  EXPECT_LE(q.options.size(), 4);
  EXPECT_FALSE(q.blankedWord().front().isUpper());
  EXPECT_FALSE(isDrillStopWord(q.answer()));
  QLabel* verse = shown(drill, "blank-drill-verse");
  ASSERT_NE(verse, nullptr);
  // The gap is six underscores between non-breaking spaces, written as HTML entities, so the check
  // looks at the label's rich text and not at what is seen on screen.
  EXPECT_TRUE(verse->text().contains("&nbsp;______&nbsp;"));
  EXPECT_EQ(shown(drill, "blank-drill-score")->text(),
            QStringLiteral("요한복음 3:%1 · %2   맞힘 0 / 0").arg(q.row.verse).arg(p->englishBible()->titleIn("ko")));
  EXPECT_FALSE(shown<WordPopupView>(drill, "blank-drill-word")) << "the word panel waits for the answer";
  test::grabScreenshot(*p, QStringLiteral("blank-drill-question-ko"));

  // A wrong option: answered only; every chip closes, the right one stays marked.
  QString wrong;
  // Any option but the answer will do; the last one found is taken. The size check above does not
  // stop the test, so the text can stay empty if there was only one option, and the block below is
  // then skipped.
  for (const QString& o : q.options)
    if (o != q.answer()) wrong = o;
  if (!wrong.isEmpty()) {
    QTest::mouseClick(optionChip(drill, wrong), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(drill->run().answered(), 1);
    EXPECT_EQ(drill->run().correct(), 0);
    Chip* right = optionChip(drill, q.answer());
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(right->isEnabled());
    EXPECT_TRUE(optionChip(drill, wrong)->isChecked());
    // Qt does not deliver a click to a disabled chip, so the score must stay as it is even though
    // this is the right answer.
    QTest::mouseClick(right, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(drill->run().answered(), 1) << "no second answer to the same question";
    // Once answered, the gap is filled with the word as the verse writes it, capital letters and
    // all.
    EXPECT_TRUE(shown(drill, "blank-drill-verse")->text().contains(q.blankedWord()));
    ASSERT_NE(shown<WordPopupView>(drill, "blank-drill-word"), nullptr);
    // The word as written, then its dictionary form when that differs.
    EXPECT_TRUE(shown(drill, "word-headline")->text().toLower().startsWith(q.answer()));
    test::grabScreenshot(*p, QStringLiteral("blank-drill-answered-ko"));
    // "낱말 카드": the same word's full popup, with the verse it was met in.
    QTest::mouseClick(shown<QPushButton>(drill, "blank-drill-card"), Qt::LeftButton);
    QDialog* popup = nullptr;
    // The popup may not be there yet when the click returns, so the condition is polled, and the
    // same expression stores the dialog for the checks that follow.
    ASSERT_TRUE(test::waitUntil([&] { return (popup = stack.findChild<QDialog*>("word-popup-dialog")) != nullptr; }));
    EXPECT_TRUE(popup->findChild<QLabel*>("word-headline")->text().toLower().startsWith(q.answer()));
    popup->reject();
    test::settle();
    QTest::mouseClick(shown<QPushButton>(drill, "blank-drill-next"), Qt::LeftButton);
    test::settle();
    // Now the second question. The click below must go to its answer and not to the earlier one.
    q = *drill->run().question();
  }
  QTest::mouseClick(optionChip(drill, q.answer()), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(drill->run().correct(), 1);
  // Two answers if the wrong one was given first, one if that block was skipped. The number right
  // is 1 either way.
  EXPECT_EQ(drill->run().answered(), wrong.isEmpty() ? 1 : 2);
  EXPECT_TRUE(
      shown(drill, "blank-drill-score")->text().endsWith(QStringLiteral("맞힘 1 / %1").arg(drill->run().answered())));

  // In English, as a page opened after the switch.
  setUiLang(UiLang::en);
  openCoreModule(*controller);
  auto english = page(2);
  EXPECT_EQ(english->findChild<QTabBar*>("my-vocabulary-tabs")->tabText(2), "Fill in the blank");
  drill = english->blankDrill();
  // The new page has a drill and a run of its own, so its score starts at 0 / 0 and does not carry
  // over the two answers above.
  q = *drill->run().question();
  EXPECT_TRUE(shown(drill, "blank-drill-score")->text().startsWith("John 3:"));
  EXPECT_TRUE(shown(drill, "blank-drill-score")->text().endsWith("Right 0 / 0"));
  QTest::mouseClick(optionChip(drill, q.answer()), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(shown<QPushButton>(drill, "blank-drill-next")->text(), "Next question");
  test::grabScreenshot(*english, QStringLiteral("blank-drill-answered-en"));
}

TEST_F(EnglishDrillTabs, AChapterWithoutTextSaysSoAndTheSeedRepeatsTheQuestion) {
  // Each page gets its own generator from the seed 5, so building the first does not use up
  // numbers of the second.
  auto first = page(2, 5);
  auto second = page(2, 5);
  ASSERT_TRUE(first->blankDrill()->run().question());
  EXPECT_EQ(first->blankDrill()->run().question()->options, second->blankDrill()->run().question()->options);
  EXPECT_EQ(first->blankDrill()->run().question()->row, second->blankDrill()->run().question()->row);

  controller->state<ReaderState>().book = 43;
  // John has 21 chapters, so chapter 99 yields no verses and leaves nothing to blank.
  controller->state<ReaderState>().chapter = 99;
  // Listeners are not notified of the change, so the drill is told directly. It reads book and
  // chapter from the reader's state at the moment it makes a question.
  second->blankDrill()->makeBlankQuestion();
  test::settle();
  EXPECT_FALSE(second->blankDrill()->run().question());
  ASSERT_NE(shown(second->blankDrill(), "blank-drill-empty"), nullptr);
  EXPECT_EQ(shown(second->blankDrill(), "blank-drill-empty")->text(),
            "이 장에는 낼 문제가 없습니다. 성경 화면에서 다른 장으로 가 보세요.");
}

TEST_F(EnglishDrillTabs, TheFrequentWordsOfJohnAreCountedOnceAndAWordGoesIntoTheBook) {
  auto p = page(3);
  FrequentWordsTab* tab = p->frequentWords();
  ASSERT_NE(tab, nullptr);
  // Counted a chapter a turn once the header has painted.
  ASSERT_TRUE(test::waitUntil([&] { return tab->countedBook() == 43; }));
  // A copy to compare with later: the list must be equal after a change of chapter and different
  // after a change of book.
  const std::vector<FrequentWord> words = tab->words();
  // The list is full because John has more qualifying lemmas than the limit.
  ASSERT_EQ(words.size(), static_cast<size_t>(kFrequentWordLimit));
  // The rows come in under the header a few a turn, in the count's order.
  ASSERT_TRUE(test::waitUntil([&] {
    return tab->findChildren<ListRow*>("frequent-word-row").size() == static_cast<qsizetype>(words.size());
  }));
  test::settle();
  {
    const QList<ListRow*> rows = tab->findChildren<ListRow*>("frequent-word-row");
    // The children come in the order they were added, which says nothing about where they stand.
    // Comparing y as well shows that rows added in later turns were placed below the earlier ones.
    for (qsizetype i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1]->y(), rows[i]->y());
    for (qsizetype i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i]->property("lemma").toString(), words[static_cast<size_t>(i)].lemma);
  }
  for (size_t i = 1; i < words.size(); ++i) EXPECT_GE(words[i - 1].count, words[i].count);
  QStringList lemmas;
  for (const FrequentWord& w : words) {
    lemmas << w.lemma;
    // Three letters are enough for a lemma here, while a word to be blanked needs four.
    EXPECT_GE(w.lemma.size(), 3);
    EXPECT_FALSE(isDrillStopWord(w.lemma)) << w.lemma.toStdString();
  }
  EXPECT_TRUE(lemmas.contains("believe")) << lemmas.join(',').toStdString();
  EXPECT_FALSE(lemmas.contains("jesus")) << "a name is never counted";
  EXPECT_EQ(shown(tab, "frequent-words-header")->text(),
            QStringLiteral("요한복음에 자주 나오는 낱말 (%1)").arg(p->englishBible()->titleIn("ko")));
  test::grabScreenshot(*p, QStringLiteral("frequent-words-ko"));

  // Another chapter of the same book keeps the list; another book counts again.
  controller->state<ReaderState>().chapter = 5;
  // The tab learns of a move in the reader through this call. It must compare the book and not
  // just react to the call, or each change of chapter would count the whole book again.
  controller->notifyListeners();
  test::settle();
  EXPECT_EQ(tab->words(), words);

  ListRow* first = nullptr;
  // The row is looked up by its lemma property after the notification, so the test holds a row
  // that is still in use and belongs to the most frequent word.
  for (ListRow* row : tab->findChildren<ListRow*>("frequent-word-row"))
    if (row->isVisible() && row->property("lemma").toString() == words.front().lemma) first = row;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->findChild<QLabel*>("frequent-word-count")->text(), QString::number(words.front().count));
  // A tap on a row opens the lemma's popup.
  QTest::mouseClick(first, Qt::LeftButton);
  QDialog* popup = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (popup = stack.findChild<QDialog*>("word-popup-dialog")) != nullptr; }));
  EXPECT_EQ(popup->findChild<QLabel*>("word-headline")->text(), words.front().lemma);
  popup->reject();
  test::settle();

  QToolButton* add = first->findChild<QToolButton*>("frequent-word-add");
  EXPECT_EQ(add->toolTip(), "단어장에 넣기");
  QTest::mouseClick(add, Qt::LeftButton);
  test::settle();
  // The entry is stored under the language code and the lemma, not under a form met in a verse.
  const std::optional<VocabEntry> stored = controller->userDatabase->findVocab("en", words.front().lemma);
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->meaning.isEmpty());
  EXPECT_FALSE(stored->book) << "no verse, no sentence";
  // A word added here is due at once, so it can come up for review without a first waiting period.
  EXPECT_EQ(stored->due, clock->now());
  QToolButton* check = nullptr;
  // The state of the button is read from its tooltip, which changes from "put into the book" to
  // "in the book" in Korean. Finding a visible one proves the change reached the screen.
  for (QToolButton* b : tab->findChildren<QToolButton*>("frequent-word-add"))
    if (b->isVisible() && b->toolTip() == "단어장에 있음") check = b;
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->isEnabled());
  // Changed in place: the row the reader tapped stays, with its button turned into the check.
  EXPECT_EQ(check, add);

  // A lemma the word help has no meaning for is stored as "(뜻 없음)".
  tab->addWord(QStringLiteral("zzqqxx"));
  EXPECT_EQ(controller->userDatabase->findVocab("en", "zzqqxx")->meaning, "(뜻 없음)");

  controller->state<ReaderState>().book = 62;  // 1 John
  controller->state<ReaderState>().chapter = 1;
  controller->notifyListeners();
  // Counted once the tab has painted its header for the new book.
  EXPECT_TRUE(test::waitUntil([&] { return tab->countedBook() == 62; }));
  EXPECT_NE(tab->words(), words);

  setUiLang(UiLang::en);
  openCoreModule(*controller);
  // Set before the page is built, so the new page starts on John without a notification.
  controller->state<ReaderState>().book = 43;
  auto english = page(3);
  EXPECT_TRUE(shown(english->frequentWords(), "frequent-words-header")->text().startsWith("Frequent words in John ("));
  EXPECT_EQ(english->findChild<QTabBar*>("my-vocabulary-tabs")->tabText(3), "Frequent words");
  test::grabScreenshot(*english, QStringLiteral("frequent-words-en"));
}

TEST_F(EnglishDrillTabs, AnOpenedBibleWhoseModuleChangesTurnsTheDrillsIntoThePlaceholder) {
  auto p = page(2);
  ASSERT_NE(p->blankDrill(), nullptr);
  // Holding a share keeps the object alive after the page lets go of it, so isOpen() can still be
  // asked below.
  std::shared_ptr<BibleVersion> kjv = p->englishBible();
  controller->notifyModuleChanged(QStringLiteral("en-web"));
  EXPECT_NE(p->blankDrill(), nullptr) << "another module leaves the drills as they are";
  controller->notifyModuleChanged(QStringLiteral("en-kjv"));
  test::settle();
  EXPECT_EQ(p->blankDrill(), nullptr);
  EXPECT_FALSE(kjv->isOpen()) << "the page closes what it opened";
  // Index 3 is the frequent words tab, which was not the one in view. Losing the Bible replaces
  // both drills, not only the open one.
  auto* placeholder = dynamic_cast<EnglishToolsPlaceholder*>(p->findChild<QStackedWidget*>()->widget(3));
  ASSERT_NE(placeholder, nullptr);
  // With the Bible gone the notice asks for both the Bible and the word help. When only the word
  // help is lacking, the shorter notice tested further down appears.
  EXPECT_EQ(placeholder->text(), "영어 성경(KJV·WEB 등)과 \"영어 낱말 도우미\"를 받으면 쓸 수 있습니다.");
  EXPECT_EQ(p->tab(), MyVocabularyPage::Tab::blanks);
}

TEST_F(EnglishDrillTabs, TheKoreanVerseStandsUnderTheBlankedOne) {
  // Declared first so that it is destroyed last: the drill and the opened Bible are gone before
  // the folder with the file is removed.
  QTemporaryDir dir;
  test::BibleFixture ko;
  ko.id = QStringLiteral("ko-test");
  ko.info[QStringLiteral("language")] = QStringLiteral("ko");
  ko.verses = {{43, 3, 16, QStringLiteral("하나님이 세상을 이처럼 사랑하사"), std::nullopt}};
  // John 3 has 36 verses and the blank may fall in any of them, so each verse but 16, which is set
  // above, gets a text of its own. A translation taken from the wrong verse would then show a
  // different number.
  for (int v = 1; v <= 36; ++v)
    if (v != 16) ko.verses.push_back({43, 3, v, QStringLiteral("요한복음 3장 %1절").arg(v), std::nullopt});
  auto korean = BibleVersion::open(ko.write(dir.filePath("ko.sqlite")));
  std::vector<std::shared_ptr<BibleVersion>> opened;
  // The drill is built here without a page, so the test opens the English Bible itself, from the
  // file of the installed module.
  auto english = BibleVersion::open(
      controller->moduleManager->moduleFilePath(*controller->moduleManager->installedRecord(QStringLiteral("en-kjv"))));
  BlankDrill drill(controller, english, korean, QRandomGenerator(2));
  drill.resize(600, 700);
  drill.show();
  test::settle();
  ASSERT_TRUE(drill.run().question());
  // The verse is read from the question and not assumed, so the check does not depend on what the
  // seed 2 happens to draw.
  const int verse = drill.run().question()->row.verse;
  EXPECT_EQ(shown(&drill, "blank-drill-translation")->text(), *korean->lookupVerseText(43, 3, verse));
}

TEST_F(EnglishDrillTabs, AnEnglishWordOfTheListOpensItsPopupAndAGreekOneDoesNot) {
  // Both entries share the same place, sentence and due time, so only the language can make their
  // rows behave differently.
  VocabOptions o;
  o.book = 43;
  o.chapter = 3;
  o.verse = 16;
  o.sentence = QStringLiteral("For God so loved the world");
  o.due = clock->now();
  controller->userDatabase->upsertVocab(initVocabEntry("en", "world", std::nullopt, "세상", o));
  controller->userDatabase->upsertVocab(initVocabEntry("grc", "λόγος", std::nullopt, "말씀", o));
  auto p = page(0);
  // The page is opened for English. Clearing the choice of language brings in the Greek row too,
  // and the check below requires both.
  p->list()->filter()->choose(std::nullopt);
  test::settle();
  QWidget* english = nullptr;
  QWidget* greek = nullptr;
  for (QWidget* row : p->list()->findChildren<QWidget*>("vocab-list-row")) {
    if (!row->isVisible()) continue;
    const QString word = row->findChild<QLabel*>("vocab-list-word")->text();
    (word == "world" ? english : greek) = row;
  }
  ASSERT_TRUE(english && greek);
  // Searches again on each call and gives null while no popup exists, so one helper serves the
  // check for absence, the wait and the close.
  const auto popup = [this] { return stack.findChild<QDialog*>(QStringLiteral("word-popup-dialog")); };
  // Greek goes first: a popup left from the English word would make the check for none
  // meaningless.
  QTest::mouseClick(greek, Qt::LeftButton);
  test::settle();
  EXPECT_EQ(popup(), nullptr) << "Greek has no word help to show";
  QTest::mouseClick(english, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return popup() != nullptr; }));
  auto* view = popup()->findChild<WordPopupView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->findChild<QLabel*>("word-headline")->text(), "world");
  popup()->reject();
  test::settle();
}

TEST_F(EnglishDrillTabs, AVoiceThatFailsShowsItsMessageOnTheCardAndInTheDrillsWordPanel) {
  const test::FakePlugins plugins = test::installFakePlugins();
  // An English voice is listed, so the drill has something to speak with and the failure comes
  // from speaking, not from a missing voice.
  plugins.tts->deviceLanguages = {QStringLiteral("en-US")};
  plugins.tts->deviceVoices = {{QStringLiteral("v1"), QStringLiteral("English"), QStringLiteral("en-US")}};
  plugins.tts->refuse = true;  // the voice is there and fails to speak
  speechController(*controller).voiceInstalled = true;
  // The engine keeps the fake device alive for as long as the controller keeps the engine.
  std::shared_ptr<test::FakeTextToSpeech> device = plugins.tts;
  speechController(*controller).deviceEngineFactory = [device] {
    return std::make_unique<DeviceVoiceEngine>([device]() -> platform::TextToSpeech* { return device.get(); });
  };
  VocabOptions o;
  // Due now, so that the cards tab has this word to show together with its listen button.
  o.due = clock->now();
  controller->userDatabase->upsertVocab(initVocabEntry("en", "grace", std::nullopt, "은혜", o));
  auto p = page(1);
  // Messages appear on the widget attached here, and both failures are read back from the
  // messenger.
  appMessenger().attach(p.get());
  QTest::mouseClick(shown<QToolButton>(p->cards(), "flash-card-listen"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(), "기기 음성이 읽지 못했습니다");
  // Cleared so that the second wait is met by a new message and not by this one, which has the
  // same text.
  appMessenger().hideCurrent();

  p->setTab(MyVocabularyPage::Tab::blanks);
  test::settle();
  BlankDrill* drill = p->blankDrill();
  ASSERT_TRUE(drill && drill->run().question());
  // The word panel, and the listen button in it, appear only after an answer, so the question is
  // answered first. Calling choose() on the drill does this without searching for the chip.
  drill->choose(drill->run().question()->answer());
  test::settle();
  QPushButton* listen = shown<QPushButton>(drill, "word-listen");
  ASSERT_NE(listen, nullptr);
  QTest::mouseClick(listen, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(), "기기 음성이 읽지 못했습니다");
  appMessenger().hideCurrent();
  // Installs fresh fakes, so the device set to refuse does not stay in place for the tests that
  // follow.
  test::installFakePlugins();
}

TEST_F(EnglishDrillTabs, AnEnglishBibleThatCannotBeReadSaysSoAndBothTabsStayUsable) {
  QTemporaryDir dir;
  test::BibleFixture en;
  en.id = QStringLiteral("en-broken");
  en.info[QStringLiteral("language")] = QStringLiteral("en");
  en.verses = {{43, 3, 16, QStringLiteral("For God so loved the world"), std::nullopt}};
  const QString path = en.write(dir.filePath("en.sqlite"));
  // The connection is a temporary and ends with this statement, so the table is gone and the file
  // released before the Bible is opened.
  db::Database::open(path, db::OpenMode::ReadWrite).exec("DROP TABLE verses");
  auto english = BibleVersion::open(path);  // opens on its metadata; the verses fail at the first read
  QWidget host;
  host.resize(600, 700);
  // Attached before the drill is made, because the drill reads the chapter straight away and the
  // message needs a place to appear.
  appMessenger().attach(&host);
  // The host is the parent and deletes the drill, so the plain pointer needs no delete.
  auto* drill = new BlankDrill(controller, english, nullptr, QRandomGenerator(1), &host);
  drill->resize(600, 700);
  host.show();
  test::settle();
  EXPECT_FALSE(drill->run().question());
  ASSERT_NE(appMessenger().current(), nullptr);
  EXPECT_TRUE(appMessenger().current()->text().startsWith("영어 성경을 읽지 못했습니다: "))
      << appMessenger().current()->text().toStdString();
  EXPECT_NE(shown(drill, "blank-drill-empty"), nullptr);
  // Cleared so that the message checked after the frequent words count can only come from that
  // count.
  appMessenger().hideCurrent();
  drill->hide();

  auto* frequent = new FrequentWordsTab(controller, english, &host);
  frequent->resize(600, 700);
  // In Qt a child added to a window already on screen stays hidden until it is shown, and the
  // count waits for the tab to be painted.
  frequent->show();
  // The book is marked as counted even though reading it failed. That mark keeps the rebuild below
  // from trying again and showing the message each time.
  EXPECT_TRUE(test::waitUntil([&] { return frequent->countedBook() == 43; }));
  EXPECT_TRUE(frequent->words().empty());
  ASSERT_NE(appMessenger().current(), nullptr);
  appMessenger().hideCurrent();
  controller->notifyListeners();
  test::settle();
  EXPECT_EQ(appMessenger().current(), nullptr) << "the same book is not read again at every rebuild";
  EXPECT_NE(shown(frequent, "frequent-words-header"), nullptr);
}

// The same Bible without the word help: one missing piece is enough to keep both drills from being
// built.
class EnglishDrillsWithoutHelp : public test::BundledSuite<EnglishDrillsWithoutHelp> {
 public:
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"core", "en-kjv"});
  }

 protected:
  void prepare() override {
    attachReader(*controller);
    openCoreModule(*controller);
  }
};

TEST_F(EnglishDrillsWithoutHelp, BothDrillTabsAskForTheWordHelp) {
  // The page is never shown here. The tabs and their placeholders must be in place as soon as it
  // is constructed.
  MyVocabularyPage p(controller, 3, QStringLiteral("en"));
  EXPECT_EQ(p.tab(), MyVocabularyPage::Tab::frequent);
  EXPECT_EQ(p.blankDrill(), nullptr);
  EXPECT_EQ(p.frequentWords(), nullptr);
  auto* stackWidget = p.findChild<QStackedWidget*>();
  // Both are checked although only tab 3 was asked for, so the notice cannot depend on which tab
  // was opened.
  for (int i : {2, 3}) {
    auto* placeholder = dynamic_cast<EnglishToolsPlaceholder*>(stackWidget->widget(i));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), "자료에서 \"영어 낱말 도우미\"를 받으면 쓸 수 있습니다.");
    EXPECT_NE(placeholder->findChild<WordHelpDownloadButton*>(), nullptr) << "the word help is one tap away";
  }
}

TEST_F(EnglishDrillsWithoutHelp, TheNoticeAndItsDownloadInBothLanguagesAndPalettes) {
  const struct {
    UiLang lang;
    Brightness brightness;
    const char* notice;
    const char* name;
  } shots[] = {{UiLang::ko, Brightness::light, "자료에서 \"영어 낱말 도우미\"를 받으면 쓸 수 있습니다.", "drill-needs-word-help-ko"},
               {UiLang::en, Brightness::dark, "Available once you get \"English word help\" from Resources.",
                "drill-needs-word-help-en-dark"}};
  for (const auto& s : shots) {
    // Language and palette are set before the page is made, so all of it is built with them. The
    // page is local to the pass and gone before the next pair is applied.
    setUiLang(s.lang);
    applyTheme(buildAppTheme(s.brightness));
    MyVocabularyPage p(controller, 2, QStringLiteral("en"));
    p.resize(720, 520);
    p.show();
    test::settle();
    auto* placeholder = dynamic_cast<EnglishToolsPlaceholder*>(p.findChild<QStackedWidget*>()->widget(2));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QString::fromUtf8(s.notice));
    auto* download = placeholder->findChild<WordHelpDownloadButton*>();
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(download->isVisible());
    test::grabScreenshot(p, QString::fromLatin1(s.name));
  }
  // Both settings outlast the test, and this suite has no TearDown() to restore them, so they are
  // put back to Korean and light here.
  setUiLang(UiLang::ko);
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene

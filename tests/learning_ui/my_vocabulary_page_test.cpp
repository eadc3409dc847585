// The vocabulary page on the bundled core module's book list: the list tab's
// rows, removal and printed table, and the flash cards' reveal, answers, the
// order of due cards, the finished and empty texts and a failing listen button.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "learning_ui_fixture.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/snackbar.h"
#include "learning_ui/my_vocabulary_page.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "support/bundled_library.h"
#include "support/test_support.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// Runs the vocabulary page's list and flash cards against a user database in memory whose time is
// a fake clock. Words are written straight to the database with a due time a few seconds back,
// then a page is opened on one of its two tabs and read through the visible widgets. Answers move
// the due dates, so a test can finish the cards, move the clock by a day and see them return. The
// database and the tests share one clock, which is what makes exact due times comparable.
class MyVocabulary : public test::BundledSuite<MyVocabulary> {
 public:
  // Installs the core module and no vocabulary module; the test of the empty list relies on that
  // when it expects no button for the Bible vocabulary.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"core"});
  }

 protected:
  void prepare() override {
    test::prepareLearningController(*controller, clock);
  }
  void TearDown() override { setUiLang(UiLang::ko); }

  // secondsAgo sets both the due time and the creation time, so a larger number means an older
  // word that is due earlier. With a book the place is 5:3, without one the word has no place. The
  // write goes past the vocabulary store, so a page already open does not hear of it.
  VocabEntry add(const QString& lang, const QString& word, std::optional<QString> reading, std::optional<int> book,
                 int secondsAgo, std::optional<QString> sentence = std::nullopt) {
    VocabOptions o;
    o.book = book;
    if (book) {
      o.chapter = 5;
      o.verse = 3;
    }
    o.sentence = sentence;
    o.due = clock->now().addSecs(-secondsAgo);
    o.created = o.due;
    const VocabEntry e = initVocabEntry(lang, word, reading, word + QStringLiteral(" 뜻"), o);
    controller->userDatabase->upsertVocab(e);
    return e;
  }
  std::unique_ptr<MyVocabularyPage> page(int tab, std::optional<QString> language = std::nullopt) {
    auto p = std::make_unique<MyVocabularyPage>(controller, tab, language);
    p->resize(600, 700);
    p->show();
    test::settle();
    return p;
  }
  // Takes the first visible widget of that name, as the two tabs and replaced rows can leave
  // hidden ones with the same name. Null means nothing of that name is on screen, which some tests
  // expect.
  template <typename W = QLabel>
  static W* shown(QWidget* in, const char* name) {
    for (W* w : in->findChildren<W*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

TEST_F(MyVocabulary, APlaceReadsAsTheBooksAbbreviationOrItsNumber) {
  struct Case {
    std::optional<int> book;
    const char* text;
  };
  // Book 43 has an abbreviation in the core module, 99 is no known book and falls back to its
  // number, and without a book the text is empty even though chapter and verse are set.
  const Case cases[] = {{43, "요 5:3"}, {std::nullopt, ""}, {99, "99 5:3"}};
  for (const Case& c : cases) {
    VocabEntry e = initVocabEntry("en", "word", std::nullopt, "뜻");
    e.book = c.book;
    e.chapter = 5;
    e.verse = 3;
    EXPECT_EQ(vocabReferenceText(*controller, e), QString::fromUtf8(c.text));
  }
}

TEST_F(MyVocabulary, TheListFiltersByLanguageRemovesAndPrintsWhatItShows) {
  add("en", "grace", QStringLiteral("ɡreɪs"), 43, 30);
  add("grc", "λόγος", std::nullopt, std::nullopt, 20);
  add("zh", "道", QStringLiteral("dào"), 99, 10);
  auto p = page(0, QStringLiteral("en"));
  VocabularyListTab* list = p->list();
  ASSERT_EQ(list->entries().size(), 1u);
  EXPECT_EQ(shown(list, "vocab-list-word")->text(), "grace  ɡreɪs");
  EXPECT_EQ(shown(list, "vocab-list-detail")->text(), "grace 뜻\n요 5:3");

  QTest::mouseClick(list->findChild<Chip*>("vocab-language-all"), Qt::LeftButton);
  test::settle();
  ASSERT_EQ(list->entries().size(), 3u);
  // The words are 30, 20 and 10 seconds old, so the last one added comes first. The cards go the
  // other way and begin with the word that has been due longest.
  EXPECT_EQ(list->entries().front().word, "道") << "newest first";
  const PrintTable table = collectedWordsTable(*controller, list->entries());
  EXPECT_EQ(table.title, "내 단어장·복습");
  EXPECT_EQ(table.description, "모은 단어 3개");
  EXPECT_EQ(table.headers, QStringList({"단어", "발음", "뜻", "성경"}));
  EXPECT_EQ(table.rows[0], QStringList({"道", "dào", "道 뜻", "99 5:3"}));
  EXPECT_EQ(table.rows[1], QStringList({"λόγος", "", "λόγος 뜻", ""})) << "no reading, no place";
  test::grabScreenshot(*p, QStringLiteral("my-vocabulary-list-ko"));

  // The Greek word (no place) goes with its delete button; the list shows it at once.
  QWidget* greekRow = nullptr;
  // The row is found by its word, since its position depends on the order. The click waits until
  // the loop is over, because removing a word changes the rows being walked through.
  for (QWidget* row : list->findChildren<QWidget*>("vocab-list-row"))
    if (row->isVisible() && row->findChild<QLabel*>("vocab-list-word")->text() == "λόγος") greekRow = row;
  ASSERT_NE(greekRow, nullptr);
  EXPECT_EQ(greekRow->findChild<QToolButton*>("vocab-list-remove")->toolTip(), "단어장에서 빼기");
  QTest::mouseClick(greekRow->findChild<QToolButton*>("vocab-list-remove"), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(list->entries().size(), 2u);
  EXPECT_FALSE(controller->userDatabase->findVocab("grc", "λόγος"));
}

TEST_F(MyVocabulary, AnEmptyListSaysHowToCollectAndCannotPrint) {
  auto p = page(0);
  EXPECT_TRUE(shown(p->list(), "vocab-list-empty")->text().startsWith("단어장이 비었습니다.\n"));
  EXPECT_FALSE(p->list()->findChild<QPushButton*>("vocab-list-print")->isEnabled());
  EXPECT_EQ(shown<QPushButton>(p.get(), "my-vocabulary-bible-vocab"), nullptr) << "no vocabulary module is installed";
}

TEST_F(MyVocabulary, FlashCardsRevealAnswerAndComeBackInTurn) {
  add("en", "grace", QStringLiteral("ɡreɪs"), 43, 60, QStringLiteral("full of grace and truth"));
  add("en", "faith", std::nullopt, 43, 30);
  add("zh", "道", QStringLiteral("dào"), std::nullopt, 10);
  auto p = page(1, QStringLiteral("en"));
  FlashCardReview* cards = p->cards();
  ASSERT_TRUE(cards->card());
  EXPECT_EQ(cards->card()->word, "grace");
  // The first number is the cards still due, the second the words collected, both for the chosen
  // language: the Chinese word is left out of the two.
  EXPECT_EQ(shown(cards, "flash-card-count")->text(), "남은 카드 2 · 단어장 2");
  EXPECT_EQ(shown(cards, "flash-card-reading")->text(), "[ɡreɪs]");
  EXPECT_EQ(shown(cards, "flash-card-meaning"), nullptr) << "the meaning waits for 뜻 보기";
  QTest::mouseClick(shown<QPushButton>(cards, "flash-card-reveal"), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(shown(cards, "flash-card-meaning")->text(), "grace 뜻");
  EXPECT_EQ(shown(cards, "flash-card-sentence")->text(), "full of grace and truth  (요 5:3)");
  test::grabScreenshot(*p, QStringLiteral("my-vocabulary-card-revealed-ko"));

  // "몰라요 (다시)": the next card, then the first again behind it.
  QTest::mouseClick(shown<QPushButton>(cards, "flash-card-unknown"), Qt::LeftButton);
  test::settle();
  EXPECT_FALSE(cards->revealed());
  EXPECT_EQ(cards->card()->word, "faith");
  cards->reveal();
  test::settle();
  QTest::mouseClick(shown<QPushButton>(cards, "flash-card-known"), Qt::LeftButton);
  test::settle();
  const VocabEntry faith = *controller->userDatabase->findVocab("en", "faith");
  // A first "known" moves the word from box 0 to box 1, which is due a day later. The clock stands
  // still during the answers, so the due time can be compared exactly.
  EXPECT_EQ(faith.box, 1);
  EXPECT_EQ(faith.due, clock->now().addDays(1));
  EXPECT_EQ(cards->card()->word, "grace");
  cards->reveal();
  cards->answer(true);
  test::settle();
  EXPECT_FALSE(cards->card());
  EXPECT_EQ(shown(cards, "flash-card-empty")->text(),
            "오늘 복습할 카드를 다 했습니다. (3장) \n아는 낱말은 1·3·7·14·30·60일 뒤에 다시 나옵니다.");

  // Another filter keeps the count; the Chinese card waits there.
  QTest::mouseClick(cards->findChild<Chip*>("vocab-language-zh"), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(cards->reviewed(), 3);
  ASSERT_TRUE(cards->card());
  EXPECT_EQ(shown(cards, "flash-card-reading")->text(), "dào") << "bare for Chinese";

  // A day later the known words are due again.
  clock->advance(std::chrono::hours(24));
  QTest::mouseClick(cards->findChild<Chip*>("vocab-language-en"), Qt::LeftButton);
  test::settle();
  ASSERT_TRUE(cards->card());
  EXPECT_EQ(shown(cards, "flash-card-count")->text(), "남은 카드 2 · 단어장 2");
}

TEST_F(MyVocabulary, FlashCardsWithoutWordsOrVoiceSaySo) {
  auto p = page(1);
  EXPECT_EQ(shown(p->cards(), "flash-card-empty")->text(), "단어장에 낱말을 넣으면 카드로 복습할 수 있습니다.");
  add("en", "grace", std::nullopt, 43, 10);
  // The page was opened while the list was empty, and the direct write told it nothing. This
  // notice makes the open page load the word and show its card.
  vocabStore(*controller).vocabChanged("en", {"grace"});
  test::settle();
  ASSERT_TRUE(p->cards()->card());
  // No voice in this build: the listen button shows the speech error rather than failing silently.
  appMessenger().attach(p.get());
  QTest::mouseClick(shown<QToolButton>(p->cards(), "flash-card-listen"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(), "영어 음성이 아직 없어 소리 내어 읽을 수 없습니다.");
  appMessenger().hideCurrent();
}

}  // namespace
}  // namespace tarvene

// The language-learning section on the bundled library: the tiles' states, the
// cards of a language, reading its Bible side by side (a fourth parallel is
// announced, not dropped without a word), and the letters charts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/composition.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "core/ui/snackbar.h"
#include "learning/vocab_book.h"
#include "learning/vocab_item_text.h"
#include "learning/vocab_module.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/language_bibles.h"
#include "learning_ui/learning_ui_setup.h"
#include "learning_ui/letters_page.h"
#include "learning/modern_course.h"
#include "learning_ui/study_panel.h"
#include "modules/module_jobs.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/learning_records.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// Builds the study panel and the letters page on controllers with installed modules, works them by
// clicks and stored settings, and checks the labels, rows and settings that result. Both suites
// follow one path: a static install puts modules in place, prepare sets Korean, links the learning
// screens and opens the King James Bible, and TearDown resets the route table and the language.
// Widgets are found by object name, so renaming one in the panel breaks the lookups here.
// Language, chapter and vocabulary reach the panel through the controller, so a test sets them
// before building a panel, or waits for an update or calls rebuild afterwards.
TEST(StudyPanelLayout, TheGridAndTheLetterChartsTakeTheirColumnsFromTheWidth) {
  // Width 100 gives the same 1 and 3 columns as 200, so these narrow widths still leave a usable
  // grid. From 820 to 1400 the study grid stays at 4 while the letters go from 6 to 7.
  const struct {
    int width, study, letters;
  } cases[] = {{200, 1, 3}, {500, 3, 4}, {820, 4, 6}, {1400, 4, 7}, {100, 1, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(studyGridColumns(c.width), c.study) << c.width;
    EXPECT_EQ(letterGridColumns(c.width), c.letters) << c.width;
  }
}

class StudyPanelTest : public test::BundledSuite<StudyPanelTest> {
 public:
  // The choice of modules decides what the tests see: Bibles for English, Spanish, Greek and
  // Hebrew, but a vocabulary for Greek alone. Adding a module here can change a tile's status text
  // or make a "coming" card disappear.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"core", "en-kjv", "en-web", "es-rv1909", "grc-sblgnt", "hbo-oshb",
                                    "lexicon-strongs", "vocab-grc-sblgnt"});
  }

 protected:
  // The interface language and the route table belong to the whole process, not to the controller,
  // so both are put into a known state first. The clear must come before the routes are added, or
  // it would drop them again.
  void prepare() override {
    setUiLang(UiLang::ko);
    routeTable().clear();
    AppComposition composition;
    linkLearningUi(composition);
    // The original-language screens live in a library above; the tools only ask whether they exist.
    for (const char* id : {"original/grammar-search", "original/lexicon"})
      routeTable().add({QString::fromLatin1(id), [](const auto&, const auto&) { return new QWidget; }, {}});
    attachReader(*controller);
    openCoreModule(*controller);
    // This makes en-kjv the Bible being read, which is why asking for it as a parallel gives
    // ParallelOutcome::current further down.
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
  }
  // Runs after a failed ASSERT too, so a test may leave the interface in English without upsetting
  // the next one.
  void TearDown() override {
    routeTable().clear();
    setUiLang(UiLang::ko);
  }
  // The panel has to be shown, because some checks ask isVisible, and its width of 820 gives the
  // four-column grid. Any message left from earlier is hidden, so a later current() can only come
  // from what the test does. The caller owns the panel.
  std::unique_ptr<StudyPanel> panel() {
    auto p = std::make_unique<StudyPanel>(controller);
    p->resize(820, 1400);
    p->show();
    appMessenger().attach(p.get());
    appMessenger().hideCurrent();
    test::settle();
    return p;
  }
  // Gives null when the panel has no such tile. It searches afresh on each call, since the tiles
  // may be replaced when the panel changes, so don't keep the pointer across a choose.
  StudyLanguageTile* tile(StudyPanel& p, const char* code) {
    return p.findChild<StudyLanguageTile*>(QStringLiteral("study-language-") + QLatin1String(code));
  }
  void choose(StudyPanel& p, const char* code) {
    QTest::mouseClick(tile(p, code), Qt::LeftButton);
    // The new language alone is not enough: the wait also asks for a tile that exists and is
    // marked selected, so the test goes on only once the panel has caught up with the click.
    test::waitUntil([&] { return p.language() == QLatin1String(code) && tile(p, code) && tile(p, code)->selected(); });
    test::settle();
  }
};

TEST_F(StudyPanelTest, EveryTileShowsWhatItsLanguageHas) {
  auto p = panel();
  EXPECT_EQ(p->language(), "en") << "English when nothing is stored";
  EXPECT_TRUE(tile(*p, "en")->selected());
  // Each status follows from the installed modules. Greek has a Bible and a vocabulary and names
  // the vocabulary; Hebrew and English have only a Bible to read; Japanese and Chinese have
  // neither and are "coming". Spanish has a Bible as well, but its course is named instead.
  const struct {
    const char* code;
    const char* status;
  } cases[] = {{"grc", "단어장"}, {"he", "성경 읽기"}, {"en", "성경 읽기"}, {"ja", "준비 중"},
               // The course screen is part of the build: Spanish names its course.
               {"es", "기초 과정·사전"}, {"zh", "준비 중"}};
  for (const auto& c : cases) EXPECT_EQ(tile(*p, c.code)->statusText(), QString::fromUtf8(c.status)) << c.code;
  // The panel is 820 wide, and studyGridColumns(820) is 4.
  EXPECT_EQ(p->grid()->columns(), 4);
  // Its card offers the course and its dictionary, with the course's own fixed texts
  // and the number of units the shipped course has.
  const QString assets = QStringLiteral(TARVENE_BUILD_DIR "/runner/assets/learning");
  // Must be set before Spanish is chosen, because the card built then has to count the units of
  // the same course folder that the next line loads.
  qputenv("TARVENE_LEARNING_ASSETS", assets.toUtf8());
  // The number is read from the course rather than written down, so adding a lesson doesn't break
  // the test.
  const size_t units = loadModernCourse(assets, QStringLiteral("es")).lessons.size();
  choose(*p, "es");
  const QString line = QString::fromUtf8("기초 사전 · %1개 단원 · 저장 발음 · 따라 읽기 · 공식 학습 자료").arg(units);
  bool named = false;
  // The line is looked for by its text among all labels. The visibility check keeps a hidden label
  // from counting as a match.
  for (QLabel* l : p->findChildren<QLabel*>()) named |= l->isVisible() && l->text() == line;
  EXPECT_TRUE(named) << line.toStdString();
  // The variable holds for the whole process, so it is removed as soon as the text has been
  // checked.
  qunsetenv("TARVENE_LEARNING_ASSETS");
  auto* start = p->findChild<QPushButton*>("study-modern-course");
  auto* dictionary = p->findChild<QPushButton*>("study-modern-dictionary");
  ASSERT_TRUE(start && dictionary);
  EXPECT_EQ(start->text(), QString::fromUtf8("기초 공부 시작"));
  EXPECT_EQ(dictionary->text(), QString::fromUtf8("기초 사전"));
  choose(*p, "he");
  // A loop instead of a null check: a hidden button may still be among the children, and having
  // none at all passes too.
  for (QPushButton* b : p->findChildren<QPushButton*>("study-modern-course"))
    EXPECT_FALSE(b->isVisible()) << "only for es, ms and id";
}

// The review card counts the English cards due now, of the English words collected.
TEST_F(StudyPanelTest, TheReviewCardCountsTheCardsDueToday) {
  // Set before the panel is built, so the first count comes from an empty store: 0 cards, the hint
  // on how to collect words, and a disabled button.
  controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [] { return QDateTime::currentDateTime(); });
  auto p = panel();
  choose(*p, "en");
  // Lambdas rather than pointers, because the card is built anew during this test and an old
  // pointer could refer to a deleted widget.
  auto due = [&] { return p->findChild<QLabel*>("study-review-due"); };
  auto button = [&] { return p->findChild<QPushButton*>("study-review-cards"); };
  ASSERT_TRUE(due() && button());
  EXPECT_EQ(due()->text(), QString::fromUtf8("<b>0</b>장 남음"));
  EXPECT_EQ(p->findChild<QLabel*>("study-review-line")->text(),
            QString::fromUtf8("단어장에서 낱말을 넣으면 카드로 복습합니다."));
  EXPECT_FALSE(button()->isEnabled()) << "nothing to review";

  const QDateTime now = controller->clock().now();
  // Only "light" is both English and overdue. "word" is English but due in three days, and the
  // Chinese word is overdue but of another language. That makes 1 card left out of 2 collected
  // words.
  const struct {
    const char* lang;
    const char* word;
    int dueInDays;
  } words[] = {{"en", "light", -1}, {"en", "word", 3}, {"zh", "光", -1}};
  for (const auto& w : words) {
    VocabOptions at;
    // The due date is set relative to the controller's clock, so a day before it is overdue and
    // three days after it is not, whatever day the test runs.
    at.due = now.addDays(w.dueInDays);
    at.created = at.updated = now.addDays(-5);
    vocabStore(*controller).add(initVocabEntry(QString::fromUtf8(w.lang), QString::fromUtf8(w.word), std::nullopt,
                                               QStringLiteral("-"), at));
  }
  // Nothing here calls rebuild: the panel has to notice the added words by itself, which may take
  // some turns of the event loop, hence the wait.
  ASSERT_TRUE(test::waitUntil([&] { return due() && due()->text() == QString::fromUtf8("<b>1</b>장 남음"); }))
      << (due() ? due()->text().toStdString() : std::string());
  EXPECT_EQ(p->findChild<QLabel*>("study-review-line")->text(),
            QString::fromUtf8("모은 낱말 2개 · 아는 낱말은 1·3·7·14·30·60일 뒤에 다시"));
  EXPECT_TRUE(button()->isEnabled());
  EXPECT_EQ(button()->text(), QString::fromUtf8("카드 복습"));
  auto card = [&] { return p->findChild<QWidget*>("study-review-card"); };
  test::grabScreenshot(*card(), QStringLiteral("study-review-card-ko"));
  const struct {
    UiLang lang;
    const char* button;
    const char* shot;
  } langs[] = {{UiLang::en, "Review cards", "study-review-card-en"}, {UiLang::zh, "卡片复习", "study-review-card-zh"}};
  // The texts are chosen when the card is built, so each language needs a rebuild, and the lambdas
  // then find the new card and button.
  for (const auto& l : langs) {
    setUiLang(l.lang);
    p->rebuild();
    test::settle();
    ASSERT_TRUE(card() && button());
    EXPECT_EQ(button()->text(), QString::fromUtf8(l.button));
    test::grabScreenshot(*card(), QString::fromLatin1(l.shot));
  }
  setUiLang(UiLang::ko);
  p->rebuild();
  test::settle();
  choose(*p, "ja");
  EXPECT_FALSE(due()) << "no vocabulary of Japanese: no review";
  // Entries are removed by uid, so each word is looked up first, and one that isn't found is
  // skipped.
  for (const auto& w : words)
    if (const auto entry = vocabStore(*controller).find(QString::fromUtf8(w.lang), QString::fromUtf8(w.word)))
      vocabStore(*controller).remove(entry->uid);
}

TEST_F(StudyPanelTest, HebrewOffersItsCourseToolsAndBible) {
  auto p = panel();
  choose(*p, "he");
  // The click stores the choice under studyLang. Other tests write this key beforehand to have the
  // panel open in their language without a click.
  EXPECT_EQ(controller->settings().text(QStringLiteral("studyLang")), "he");
  ASSERT_TRUE(p->findChild<QPushButton*>("study-ancient-letters"));
  ASSERT_TRUE(p->findChild<QPushButton*>("study-ancient-course"));
  EXPECT_TRUE(p->findChild<QWidget*>("study-vocab-coming")) << "no Hebrew vocabulary: the coming card";
  // The grammar search and the lexicon are offered because prepare registered routes with their
  // names; without those routes their rows would not be expected here.
  for (const char* row : {"study-tool-letters", "study-tool-grammar-search", "study-tool-original-lexicon"})
    EXPECT_TRUE(p->findChild<ListRow*>(row)) << row;
  // Hebrew has no vocabulary installed, so there is no chapter list to open. The Greek test below
  // finds this same row.
  EXPECT_FALSE(p->findChild<ListRow*>("study-tool-chapter-vocab"));
  EXPECT_FALSE(p->findChild<ListRow*>("study-tool-my-vocabulary")) << "its screen is not part of the build";
  auto* bible = p->findChild<ListRow*>("study-bible-hbo-oshb");
  ASSERT_TRUE(bible);
  // The button's object name carries no module id, so the search starts at this Bible's row to
  // avoid finding another row's button.
  auto* side = bible->findChild<QPushButton*>("study-bible-parallel");
  ASSERT_TRUE(side);
  // One click does two things: it adds the Bible to the parallels and switches the window to the
  // reader.
  side->click();
  EXPECT_EQ(parallelIds(*controller), QStringList{"hbo-oshb"});
  EXPECT_EQ(controller->section, Section::bible);
  // The reading mark appears once the panel has followed the change of parallels. By then the row
  // and button found above may have been replaced, so they are not used again.
  test::waitUntil([&] { return p->findChild<QLabel*>("study-bible-reading") != nullptr; });
  EXPECT_TRUE(p->findChild<QLabel*>("study-bible-reading")) << "now marked as read";
}

TEST_F(StudyPanelTest, GreekShowsTheChapterVocabularyOfTheReadersChapter) {
  // Book 43 is John. Place and language are both set before the panel is built, so its first card
  // is already the Greek one for John 1.
  controller->state<ReaderState>().book = 43;
  controller->state<ReaderState>().chapter = 1;
  controller->settings().setString(QStringLiteral("studyLang"), QStringLiteral("grc"));
  auto p = panel();
  auto* counts = p->findChild<QLabel*>("study-chapter-vocab-counts");
  ASSERT_TRUE(counts);
  // Only the start is compared, as the number after it depends on the vocabulary module.
  EXPECT_TRUE(counts->text().startsWith(QString::fromUtf8("낱말 "))) << counts->text().toStdString();
  EXPECT_TRUE(p->findChild<ListRow*>("study-tool-chapter-vocab"));
  EXPECT_FALSE(p->findChild<QWidget*>("study-vocab-coming"));
  EXPECT_FALSE(p->findChild<QAbstractButton*>("study-chapter-vocab-idioms")) << "Greek lists words only";
}

TEST_F(StudyPanelTest, JapaneseWithoutModulesSaysWhatIsComing) {
  controller->settings().setString(QStringLiteral("studyLang"), QStringLiteral("ja"));
  auto p = panel();
  // The sentence is searched for inside this card only, so the same words elsewhere on the panel
  // would not satisfy the test.
  auto* coming = p->findChild<QWidget*>("study-vocab-coming");
  ASSERT_TRUE(coming);
  bool said = false;
  for (QLabel* l : coming->findChildren<QLabel*>())
    said |= l->text() == QString::fromUtf8("일본어 성경과 단어장을 만들고 있습니다. 준비되면 자료에 올라옵니다.");
  EXPECT_TRUE(said);
  // With no Japanese module there is no tools card at all, while Hebrew, which has a Bible, gets
  // one with its rows.
  EXPECT_FALSE(p->findChild<QWidget*>("study-tools-card"));
  EXPECT_TRUE(p->findChild<ListRow*>("study-bible-coming"));
  EXPECT_FALSE(p->findChild<QPushButton*>("study-ancient-course"));
}

TEST_F(StudyPanelTest, AFourthParallelIsAnnouncedAndTheThreeStay) {
  setParallelBibles(*controller, {QStringLiteral("en-web"), QStringLiteral("es-rv1909"), QStringLiteral("grc-sblgnt")});
  // Read back from the controller, so the later comparisons are with what was really stored, order
  // included.
  const QStringList three = parallelIds(*controller);
  ASSERT_EQ(three.size(), 3);
  // At the limit of three a new Bible is refused and the list stays as it is. The Bible being read
  // is answered with "current" before the limit matters, also without a change.
  EXPECT_EQ(readBibleInParallel(*controller, QStringLiteral("hbo-oshb")), ParallelOutcome::full);
  EXPECT_EQ(parallelIds(*controller), three);
  EXPECT_EQ(readBibleInParallel(*controller, QStringLiteral("en-kjv")), ParallelOutcome::current);
  EXPECT_EQ(parallelIds(*controller), three);
  // A Bible already in the list is accepted even when it is full, because it only changes place:
  // web, rv1909, sblgnt becomes rv1909, sblgnt, web, still three.
  EXPECT_EQ(readBibleInParallel(*controller, QStringLiteral("en-web")), ParallelOutcome::added);
  EXPECT_EQ(parallelIds(*controller), (QStringList{"es-rv1909", "grc-sblgnt", "en-web"})) << "moved to the end";

  controller->settings().setString(QStringLiteral("studyLang"), QStringLiteral("he"));
  auto p = panel();
  // The same refusal through the button, with the list still full. The message found next stems
  // from this click, since panel() hid any earlier one.
  p->findChild<ListRow*>("study-bible-hbo-oshb")->findChild<QPushButton*>("study-bible-parallel")->click();
  ASSERT_TRUE(appMessenger().current());
  EXPECT_EQ(appMessenger().current()->text(), parallelsFullText());
  EXPECT_EQ(controller->section, Section::bible) << "the reader opens all the same";
}

TEST_F(StudyPanelTest, TheLettersChartsShowEveryLetter) {
  // The counts are the sums of the page's groups of tiles, such as 24 + 9 = 33 for Greek. The
  // codes he and hbo must lead to the same chart and title.
  const struct {
    const char* code;
    int tiles;
    const char* title;
  } cases[] = {{"grc", 24 + 9, "헬라어 글자"}, {"he", 23 + 11, "히브리어 글자"}, {"hbo", 23 + 11, "히브리어 글자"}};
  for (const auto& c : cases) {
    LettersPage page(controller, QString::fromLatin1(c.code));
    page.resize(900, 800);
    page.show();
    test::settle();
    EXPECT_EQ(page.findChildren<QWidget*>("letter-tile").size(), c.tiles) << c.code;
    EXPECT_EQ(page.findChild<QLabel*>("letters-title")->text(), QString::fromUtf8(c.title));
    if (QLatin1String(c.code) == QLatin1String("grc")) test::grabScreenshot(page, QStringLiteral("letters-greek"));
  }
  setUiLang(UiLang::en);
  // This page is never shown: its titles are there once it is constructed. A new page is needed
  // because the earlier ones took their texts in Korean.
  LettersPage english(controller, QStringLiteral("grc"));
  EXPECT_EQ(english.findChild<QLabel*>("letters-title")->text(), "Greek letters");
  // Several sections share this object name, and front() is the first one, the alphabet itself.
  EXPECT_EQ(english.findChildren<QLabel*>("letters-section-title").front()->text(), "The 24 letters");
}

// The chapter card of the King James vocabulary on the reader's chapter.
class ChapterVocabCardTest : public test::BundledSuite<ChapterVocabCardTest> {
 public:
  // Unlike the suite above, this one installs the English vocabulary, so the panel has a chapter
  // card to show for the King James Bible.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"core", "en-kjv", "vocab-en-kjv"});
  }

 protected:
  void prepare() override {
    setUiLang(UiLang::ko);
    routeTable().clear();
    AppComposition composition;
    linkLearningUi(composition);
    attachReader(*controller);
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    controller->settings().setString(QStringLiteral("studyLang"), QStringLiteral("en"));
    // The test opens the installed vocabulary file itself, so expected words and counts come from
    // the same data as the card and not from numbers written here.
    const InstalledModule* record = controller->moduleManager->installedRecord(QStringLiteral("vocab-en-kjv"));
    ASSERT_TRUE(record);
    loadVocabModule(module, controller->moduleManager->moduleFilePath(*record));
  }
  void TearDown() override {
    // The test opened this module for its own reading, so it also closes it. The panel's access to
    // the vocabulary is separate.
    closeVocabModule(module);
    routeTable().clear();
    setUiLang(UiLang::ko);
  }
  // Changes only the reader's state. Call it before building a panel, as the tests here do.
  void at(int book, int chapter) {
    controller->state<ReaderState>().book = book;
    controller->state<ReaderState>().chapter = chapter;
  }
  // The accessible name holds the bare term, while the chip's text also carries markup and the
  // meaning, so comparing terms needs no parsing.
  QStringList chipTerms(QWidget& p) {
    QStringList terms;
    for (QLabel* chip : p.findChildren<QLabel*>("study-chapter-vocab-chip")) terms << chip->accessibleName();
    return terms;
  }
  VocabModule module;
};

TEST_F(ChapterVocabCardTest, JohnThreeShowsItsCountsSixChipsTilesAndProgress) {
  at(43, 3);
  // Items of kind "w" are the words; all others count as idioms, which is how the second number of
  // the counts label is derived below.
  const auto items = vocabChapterItems(module, 43, 3);
  std::vector<ChapterVocabItem> words;
  for (const auto& i : items)
    if (i.kind == "w") words.push_back(i);
  // Also guards the loop below, which reads words[0] to words[5], and makes sure that the cut at
  // six is really put to the test.
  ASSERT_GT(words.size(), 6u) << "the chapter lists more words than the card shows";
  // Adds up the chapters of each book in the vocabulary. The sum is the total behind the slash in
  // the progress text, 0 of it done at first.
  int total = 0;
  for (const auto& [book, chapters] : vocabChapterCounts(module)) total += chapters;
  // The quiz tile opens a new page, so the panel stands in a page stack, where that page can then
  // be found as the current widget.
  test::StackedPageStack stack(QSize(820, 1200));
  auto* p = new StudyPanel(controller);
  stack.pushPage(p);
  stack.show();
  test::settle();
  EXPECT_EQ(p->findChild<QLabel*>("study-chapter-vocab-place")->text(), QString::fromUtf8("요한복음 3장"));
  EXPECT_EQ(p->findChild<QLabel*>("study-chapter-vocab-counts")->text(),
            QString::fromUtf8("단어 %1 · 숙어 %2").arg(words.size()).arg(items.size() - words.size()));
  QStringList six;
  for (size_t i = 0; i < 6; ++i) six << words[i].term;
  EXPECT_EQ(chipTerms(*p), six) << "the first six words in stored order";
  // The chip's text is markup, so the meaning has to be escaped in the same way before it is
  // searched for. findChild gives the first chip, which belongs to words[0].
  EXPECT_TRUE(p->findChild<QLabel*>("study-chapter-vocab-chip")
                  ->text()
                  .contains(vocabShortMeaning(words[0].ko).toHtmlEscaped()));
  for (const char* tile : {"study-chapter-vocab-words", "study-chapter-vocab-idioms", "study-chapter-vocab-quiz"})
    EXPECT_TRUE(p->findChild<QAbstractButton*>(tile)) << tile;
  EXPECT_FALSE(p->findChild<QWidget*>("study-chapter-vocab-best")) << "no quiz taken yet";
  EXPECT_EQ(p->findChild<QProgressBar*>("study-chapter-vocab-progress")->value(), 0);
  const QString title = vocabModuleTitle(module, QStringLiteral("ko")).value_or(QString());
  EXPECT_EQ(p->findChild<QLabel*>("study-chapter-vocab-progress-text")->text(),
            QString::fromUtf8("%1 · 문제 푼 장 0/%2").arg(title).arg(total));
  test::grabScreenshot(stack, QStringLiteral("study-chapter-vocab-card-ko"));

  // A finished quiz: its best score on the card and one chapter of the total.
  ASSERT_TRUE(saveQuizBestScore(*controller, QStringLiteral("vocab-en-kjv"), 43, 3, 80));
  ASSERT_TRUE(test::waitUntil([&] { return p->findChild<QLabel*>("study-chapter-vocab-best-text") != nullptr; }))
      << "the card follows the vocabulary store's notice";
  EXPECT_EQ(p->findChild<QLabel*>("study-chapter-vocab-best-text")->text(), QString::fromUtf8("최고 80점"));
  EXPECT_EQ(p->findChild<QProgressBar*>("study-chapter-vocab-progress")->value(), 1);

  // The quiz tile opens the chapter vocabulary at its quiz, on the card's module and chapter.
  QTest::mouseClick(p->findChild<QAbstractButton*>("study-chapter-vocab-quiz"), Qt::LeftButton);
  // No wait is needed: the new page is already the current one when the click returns.
  auto* page = qobject_cast<ChapterVocabPage*>(stack.currentWidget());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->tab(), ChapterVocabPage::Tab::quiz);
  EXPECT_EQ(page->book(), 43);
  EXPECT_EQ(page->chapter(), 3);
  ASSERT_TRUE(page->module());
  EXPECT_EQ(page->module()->id(), "vocab-en-kjv");

  setUiLang(UiLang::en);
  // The panel stayed in the stack beneath the quiz page, so p can still be used after the pop and
  // is rebuilt in English.
  stack.popPage();
  p->rebuild();
  test::settle();
  EXPECT_EQ(p->findChild<QLabel*>("study-chapter-vocab-counts")->text(),
            QStringLiteral("Words %1 · Idioms %2").arg(words.size()).arg(items.size() - words.size()));
  test::grabScreenshot(stack, QStringLiteral("study-chapter-vocab-card-en"));
}

TEST_F(ChapterVocabCardTest, AChapterWithoutItemsSaysSoAndTheBookNumberStandsInForAMissingName) {
  // Jude has one chapter: the card finds none for a second one, and no book 70 exists.
  const struct {
    int book, chapter;
    const char* place;
  } cases[] = {{65, 2, "유다서 2장"}, {70, 1, "70 1장"}};
  for (const auto& c : cases) {
    at(c.book, c.chapter);
    // The panel is neither shown nor given time to settle, as the card already has its texts when
    // the constructor ends.
    StudyPanel p(controller);
    p.resize(820, 1200);
    EXPECT_EQ(p.findChild<QLabel*>("study-chapter-vocab-place")->text(), QString::fromUtf8(c.place));
    // The empty notice stands in place of the counts and chips, so the checks below expect neither
    // of them.
    ASSERT_TRUE(p.findChild<QLabel*>("study-chapter-vocab-empty")) << c.place;
    EXPECT_FALSE(p.findChild<QLabel*>("study-chapter-vocab-counts"));
    EXPECT_TRUE(chipTerms(p).isEmpty());
  }
}

TEST_F(ChapterVocabCardTest, AModuleJobHidesTheCard) {
  // John 3 has vocabulary items, so only the busy flag can be the reason that the card is missing.
  at(43, 3);
  controller->state<ModuleJobState>().moduleBusy = true;
  StudyPanel p(controller);
  EXPECT_FALSE(p.findChild<QWidget*>("study-chapter-vocab-card"));
  controller->state<ModuleJobState>().moduleBusy = false;
  // The card is decided on while the panel is being built, so the test clears the flag and then
  // rebuilds. Its return on the same panel shows that nothing else had hidden it.
  p.rebuild();
  EXPECT_TRUE(p.findChild<QWidget*>("study-chapter-vocab-card"));
}

}  // namespace
}  // namespace tarvene

// A chapter's words into the vocabulary book through the program's own
// composition: the King James vocabulary from the module manager, John 3's
// card in the study panel with its six chips, the reader's "장별 단어 추출"
// over the learning bank beside the program, a word unticked and the rest
// collected ("내 단어장에 모았습니다.", a second time adding nothing), and the
// words in "내 단어장·복습".
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/app_controller.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning_ui/chapter_word_extraction_page.h"
#include "learning_ui/my_vocabulary_page.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "original/concise_lexicon.h"
#include "reader/data/navigation.h"
#include "reader/ui/reader_more_menu.h"
#include "reader/ui/reader_page.h"
#include "learning/study_languages.h"
#include "learning_ui/vocab_quiz_view.h"
#include "learning_ui/chapter_vocab_page.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// One window carries the whole run, so each step starts from the state the step before it left.
// The words read from the extraction page become the expected values for the database and for the
// vocabulary page at the end.
TEST(JourneyVocabularyPractice, ChapterCardAndExtraction) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  // Without the bank file the extraction page could not meet the wait on bankLoaded() further
  // down, so its absence skips the test before a window is built instead of failing it.
  if (!QFileInfo::exists(learningAssetsFolder() + QStringLiteral("/daily_bank.json")))
    TARVENE_SKIP_WITHOUT_DATA("the learning bank (learning-assets) was not built");
  const test::FakePlugins plugins = test::installFakePlugins();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"vocab-en-kjv"}));

  // John 3 in the study panel: the card of the reader's chapter with its first six words.
  goToChapter(c, 43, 3);
  frame->rail()->entry(Section::language)->click();
  QLabel* place = journey::waitShown<QLabel>(window, "study-chapter-vocab-place");
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->text(), QString::fromUtf8("요한복음 3장"));
  // findChildren also counts hidden widgets, so this asks for exactly six chips in the whole
  // window. A second card left in the widget tree would keep the count from matching.
  ASSERT_TRUE(test::waitUntil([&] { return window.findChildren<QLabel*>("study-chapter-vocab-chip").size() == 6; }));
  EXPECT_TRUE(journey::waitShown<QAbstractButton>(window, "study-chapter-vocab-quiz"));
  test::grabScreenshot(window, QStringLiteral("journey-chapter-card-ko"));

  // The reader's more-menu: "장별 단어 추출" for the English version.
  frame->rail()->entry(Section::bible)->click();
  ReaderPage* reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);
  // The menu is checked as data and its entry is then run directly, without opening a popup. Label
  // and action are therefore proved separately, both through ReaderMenu::vocab.
  const auto items = readerMenuItems(c, {});
  const auto entry =
      std::find_if(items.begin(), items.end(), [](const auto& i) { return i.entry == ReaderMenu::vocab; });
  // Guards the dereference below: when the menu offers no such entry, find_if returns end().
  ASSERT_NE(entry, items.end());
  EXPECT_EQ(entry->label, QString::fromUtf8("장별 단어 추출"));
  runReaderMenuEntry(reader, frame->sharedController(), ReaderMenu::vocab);
  auto* page = journey::waitShown<ChapterWordExtractionPage>(window);
  ASSERT_NE(page, nullptr);
  // A loaded bank alone is not enough, as the list read below must already hold words. front() is
  // called on it later.
  ASSERT_TRUE(test::waitUntil([&] { return page->bankLoaded() && !page->selection().shown().empty(); }));
  test::settle();
  EXPECT_EQ(journey::waitShown<QLabel>(window, "chapter-words-title")->text(), QString::fromUtf8("장별 단어 추출"));
  const auto shown = page->selection().shown();
  // At least two words are needed: one to untick and one left to collect. With a single word the
  // collected count would be 0 and the checks below would prove nothing.
  ASSERT_GT(shown.size(), 1u);
  test::grabScreenshot(window, QStringLiteral("journey-chapter-words-ko"));

  // One word unticked, the rest collected.
  QCheckBox* first = nullptr;
  // The box is found by its accessible name, because the order findChildren returns need not be
  // the order of the shown list.
  for (QCheckBox* box : page->findChildren<QCheckBox*>("extract-word-check"))
    if (box->accessibleName() == shown.front().word.word) first = box;
  ASSERT_NE(first, nullptr);
  QTest::mouseClick(first, Qt::LeftButton);
  // Asks the page's selection and not the box, so a click that missed or never reached the
  // selection stops the test here.
  ASSERT_FALSE(page->selection().isSelected(shown.front().word.word));
  QPushButton* collect = journey::waitShown<QPushButton>(window, "extract-collect");
  ASSERT_NE(collect, nullptr);
  QTest::mouseClick(collect, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(), QString::fromUtf8("내 단어장에 모았습니다."));
  // With 12 words shown, 11 are expected. The subtraction cannot wrap, since more than one word
  // was asserted above.
  const size_t collected = shown.size() - 1;
  // The count alone could hide a swap of one word for another, so the unticked word is also looked
  // up by name.
  EXPECT_EQ(c.userDatabase->listVocab(QStringLiteral("en")).size(), collected);
  EXPECT_FALSE(c.userDatabase->findVocab(QStringLiteral("en"), shown.front().word.word));
  // The first message has to go before the second click. Left in place, it would meet the next
  // wait at once, and its identical text would pass for the second answer.
  appMessenger().hideCurrent();
  QTest::mouseClick(collect, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(), QString::fromUtf8("내 단어장에 모았습니다."));
  EXPECT_EQ(c.userDatabase->listVocab(QStringLiteral("en")).size(), collected) << "twice adds nothing";

  // "내 단어장·복습" from the study panel lists them.
  ASSERT_TRUE(popPage(page));
  frame->rail()->entry(Section::language)->click();
  ListRow* mine = journey::waitShown<ListRow>(window, "study-tool-my-vocabulary");
  ASSERT_NE(mine, nullptr);
  QTest::mouseClick(mine, Qt::LeftButton);
  MyVocabularyPage* vocabulary = journey::waitShown<MyVocabularyPage>(window);
  ASSERT_NE(vocabulary, nullptr);
  EXPECT_EQ(journey::waitShown<QLabel>(window, "my-vocabulary-title")->text(), QString::fromUtf8("내 단어장·복습"));
  QStringList listed;
  for (const VocabEntry& e : vocabulary->list()->entries()) listed << e.word;
  EXPECT_EQ(listed.size(), static_cast<qsizetype>(collected));
  // Starts at 1 because index 0 is the unticked word. Together with the equal count above, finding
  // each of these words leaves no room for an extra one, as long as the shown words are distinct.
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_TRUE(listed.contains(shown[i].word.word)) << shown[i].word.word.toStdString();
  test::grabScreenshot(window, QStringLiteral("journey-chapter-words-collected-ko"));
}

// Hebrew in the study panel: the card of Genesis 1 from the Hebrew chapter
// vocabulary, its words with their Korean meanings, and its quiz.
TEST(JourneyVocabularyPractice, HebrewChapterCardOnGenesisOne) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"vocab-hbo-oshb"}));

  // Chapter and language are both set before the section is opened. The language code is "he"
  // while the module's id carries "hbo"; the id check on the quiz page shows that the one leads to
  // the other.
  goToChapter(c, 1, 1);
  setStudyLanguage(c, QStringLiteral("he"));
  frame->rail()->entry(Section::language)->click();
  QLabel* place = journey::waitShown<QLabel>(window, "study-chapter-vocab-place");
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->text(), QString::fromUtf8("창세기 1장"));
  ASSERT_TRUE(test::waitUntil([&] { return !window.findChildren<QLabel*>("study-chapter-vocab-chip").empty(); }));
  QStringList chips;
  for (QLabel* chip : window.findChildren<QLabel*>("study-chapter-vocab-chip")) chips << chip->text();
  // The range runs from alef to tav, final forms included. The pattern is not anchored, so a
  // single Hebrew letter in the joined text is enough, and Korean meanings or vowel points beside
  // it do no harm.
  EXPECT_TRUE(chips.join(' ').contains(QRegularExpression(QStringLiteral("[\\x{05D0}-\\x{05EA}]"))))
      << chips.join(' ').toStdString();
  auto* quizTile = journey::waitShown<QAbstractButton>(window, "study-chapter-vocab-quiz");
  ASSERT_NE(quizTile, nullptr);
  // The picture is taken only after the cross-fade, which would otherwise show two views blended.
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-chapter-card-hebrew-genesis-1-ko"));

  // "문제 풀기": the chapter's vocabulary page at its quiz, asking Hebrew words.
  quizTile->click();
  ChapterVocabPage* page = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (page = journey::shownChild<ChapterVocabPage>(window)) != nullptr; }));
  // Checked first because the next line reads the id through it.
  ASSERT_TRUE(page->module());
  EXPECT_EQ(page->module()->id(), "vocab-hbo-oshb");
  VocabQuizView* quiz = nullptr;
  // quiz() can still be null when the page is already shown, so the view is waited for separately
  // before its questions are read.
  ASSERT_TRUE(test::waitUntil([&] { return (quiz = page->quiz()) != nullptr; }));
  ASSERT_GT(quiz->run().questions().size(), 0u);
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-quiz-hebrew-genesis-1-ko"));
  ASSERT_TRUE(popPage(page));
}

}  // namespace
}  // namespace tarvene

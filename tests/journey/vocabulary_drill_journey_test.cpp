// The English drills through the program's own composition: the King James
// Bible from the welcome page, its chapter vocabulary and the English word
// help from the module manager, John 3's words collected into the book, then
// "내 단어장·복습" with a blank question on John 3 answered wrong and right
// with the word's panel under it, the study tools' "빈칸 채우기" opening the
// same tab, and the frequent words of John with one of them put into the book;
// then both tabs in English.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/english_drill_tabs.h"
#include "learning_ui/my_vocabulary_page.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "reader/data/bible_version.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

Chip* drillJourneyOption(QWidget& window, const QString& text) {
  Chip* found = nullptr;
  test::waitUntil([&] {
    for (Chip* chip : window.findChildren<Chip*>(QStringLiteral("blank-drill-option")))
      if (chip->isVisible() && chip->text() == text) found = chip;
    return found != nullptr;
  });
  return found;
}

void drillJourneyTab(MyVocabularyPage* page, int index) {
  auto* tabs = page->findChild<QTabBar*>(QStringLiteral("my-vocabulary-tabs"));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
  test::waitUntil([&] { return static_cast<int>(page->tab()) == index; });
}

TEST(JourneyVocabularyPractice, BlanksAndFrequentWords) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  const test::FakePlugins plugins = test::installFakePlugins();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"vocab-en-kjv", "wordhelp-en"}));

  // Words in the book: John 3's chapter words from the study panel.
  goToChapter(c, 43, 3);
  frame->rail()->entry(Section::language)->click();
  ListRow* chapterWords = journey::waitShown<ListRow>(window, "study-tool-chapter-vocab");
  ASSERT_NE(chapterWords, nullptr);
  QTest::mouseClick(chapterWords, Qt::LeftButton);
  ChapterVocabPage* chapter = journey::waitShown<ChapterVocabPage>(window);
  ASSERT_NE(chapter, nullptr);
  const int collected = chapter->collectAll();
  ASSERT_GT(collected, 0);
  ASSERT_TRUE(popPage(chapter));

  // "내 단어장" → "내 단어장·복습" on its list, then its third tab.
  ListRow* mine = journey::waitShown<ListRow>(window, "study-tool-my-vocabulary");
  ASSERT_NE(mine, nullptr);
  QTest::mouseClick(mine, Qt::LeftButton);
  MyVocabularyPage* page = journey::waitShown<MyVocabularyPage>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->list()->entries().size(), static_cast<size_t>(collected));
  drillJourneyTab(page, 2);
  BlankDrill* drill = page->blankDrill();
  ASSERT_NE(drill, nullptr) << "the King James text and the English word help are installed";
  ASSERT_TRUE(test::waitUntil([&] { return drill->run().question().has_value(); }));
  BlankQuestion q = *drill->run().question();
  ASSERT_GE(q.options.size(), 2) << "John 3 has more than one word to ask";
  QLabel* score = journey::waitShown<QLabel>(window, "blank-drill-score");
  ASSERT_NE(score, nullptr);
  EXPECT_TRUE(score->text().startsWith(QStringLiteral("요한복음 3:%1 · ").arg(q.row.verse)))
      << score->text().toStdString();
  EXPECT_TRUE(score->text().endsWith("맞힘 0 / 0"));
  EXPECT_EQ(c.state<ReaderState>().currentVersion->lookupVerseText(43, 3, q.row.verse), q.row.text)
      << "the verse is the reader's own John 3";
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-drill-question-ko"));

  // Wrong first: the score counts the answer only, and the word's panel opens under the verse.
  QString wrong;
  for (const QString& o : q.options)
    if (o != q.answer()) wrong = o;
  Chip* wrongChip = drillJourneyOption(window, wrong);
  ASSERT_NE(wrongChip, nullptr);
  QTest::mouseClick(wrongChip, Qt::LeftButton);
  WordPopupView* panel = journey::waitShown<WordPopupView>(window, "blank-drill-word");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(journey::waitShown<QLabel>(window, "blank-drill-score")->text().section(QStringLiteral("   "), 1),
            "맞힘 0 / 1");
  // The headline is the word as written, followed by its dictionary form when that differs ("condemned → condemn").
  EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("word-headline"))->text().toLower().startsWith(q.answer()));
  EXPECT_FALSE(drillJourneyOption(window, q.answer())->isEnabled());
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-drill-wrong-ko"));

  // "다음 문제", answered right.
  QPushButton* next = journey::waitShown<QPushButton>(window, "blank-drill-next");
  ASSERT_NE(next, nullptr);
  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !drill->run().chosen().has_value(); }));
  q = *drill->run().question();
  Chip* rightChip = drillJourneyOption(window, q.answer());
  ASSERT_NE(rightChip, nullptr);
  QTest::mouseClick(rightChip, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return drill->run().chosen().has_value(); }));
  EXPECT_EQ(drill->run().correct(), 1);
  EXPECT_EQ(drill->run().answered(), 2);
  ASSERT_NE(journey::waitShown<WordPopupView>(window, "blank-drill-word"), nullptr);
  EXPECT_TRUE(journey::waitShown<QLabel>(window, "blank-drill-score")->text().endsWith("맞힘 1 / 2"));
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-drill-right-ko"));

  // "자주 나오는 낱말": the frequent words of John, and one of them into the book.
  drillJourneyTab(page, 3);
  FrequentWordsTab* frequent = page->frequentWords();
  ASSERT_NE(frequent, nullptr);
  // The words come in under the header once it has painted.
  ASSERT_TRUE(test::waitUntil([&] {
    return frequent->countedBook() == 43 && journey::shownChild<ListRow>(*frequent, "frequent-word-row") != nullptr;
  }));
  test::settle();  // and are laid out
  ASSERT_EQ(frequent->words().size(), static_cast<size_t>(kFrequentWordLimit));
  EXPECT_TRUE(
      journey::waitShown<QLabel>(window, "frequent-words-header")->text().startsWith("요한복음에 자주 나오는 낱말 ("));
  const FrequentWord top = frequent->words().front();
  ListRow* topRow = nullptr;
  for (ListRow* row : frequent->findChildren<ListRow*>(QStringLiteral("frequent-word-row")))
    if (row->isVisible() && row->property("lemma").toString() == top.lemma) topRow = row;
  ASSERT_NE(topRow, nullptr);
  const bool had = c.userDatabase->findVocab("en", top.lemma).has_value();
  QToolButton* add = topRow->findChild<QToolButton*>(QStringLiteral("frequent-word-add"));
  EXPECT_EQ(add->isEnabled(), !had);
  if (!had) {
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return c.userDatabase->findVocab("en", top.lemma).has_value(); }));
  }
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-frequent-ko"));

  // The study tools' "빈칸 채우기" opens the page on the drill.
  QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("page-back")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<MyVocabularyPage>(window) == nullptr; }));
  ListRow* blanks = journey::waitShown<ListRow>(window, "study-tool-fill-blank");
  ASSERT_NE(blanks, nullptr) << "the drill's entry shows once the drill exists";
  ASSERT_NE(journey::waitShown<ListRow>(window, "study-tool-frequent-words"), nullptr);
  QTest::mouseClick(blanks, Qt::LeftButton);
  page = journey::waitShown<MyVocabularyPage>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->tab(), MyVocabularyPage::Tab::blanks);
  ASSERT_NE(page->blankDrill(), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return page->blankDrill()->run().question().has_value(); }));
  EXPECT_EQ(page->blankDrill()->run().answered(), 0) << "a new page keeps its own score";

  // Both tabs in English, the language chosen as the settings do it.
  QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("page-back")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<MyVocabularyPage>(window) == nullptr; }));
  setUiLanguage(c, UiLang::en);
  test::settle();
  blanks = journey::waitShown<ListRow>(window, "study-tool-fill-blank");
  ASSERT_NE(blanks, nullptr);
  QTest::mouseClick(blanks, Qt::LeftButton);
  page = journey::waitShown<MyVocabularyPage>(window);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return page->blankDrill() && page->blankDrill()->run().question().has_value(); }));
  score = journey::waitShown<QLabel>(window, "blank-drill-score");
  EXPECT_TRUE(score->text().startsWith("John 3:")) << score->text().toStdString();
  EXPECT_TRUE(score->text().endsWith("Right 0 / 0"));
  q = *page->blankDrill()->run().question();
  QTest::mouseClick(drillJourneyOption(window, q.answer()), Qt::LeftButton);
  ASSERT_NE(journey::waitShown<WordPopupView>(window, "blank-drill-word"), nullptr);
  EXPECT_EQ(journey::waitShown<QPushButton>(window, "blank-drill-next")->text(), "Next question");
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-drill-en"));
  drillJourneyTab(page, 3);
  ASSERT_NE(page->frequentWords(), nullptr);
  QLabel* header = journey::waitShown<QLabel>(window, "frequent-words-header");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->text().startsWith("Frequent words in John (")) << header->text().toStdString();
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-frequent-en"));
  setUiLanguage(c, UiLang::ko);
}

}  // namespace
}  // namespace tarvene

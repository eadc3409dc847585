// Practising the collected words through the program's own composition: the
// King James vocabulary from the module manager, John 3's words collected from
// its chapter page, the study panel's "내 단어장" opening the vocabulary page
// on its list, and a flash card answered "알아요" that climbs to box 1 and is
// due a day later on the program's clock; then the page in English.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/l10n/localize.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/my_vocabulary_page.h"
#include "learning_ui/study_panel.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "reader/data/navigation.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

TEST(JourneyVocabularyPractice, CollectedWordsAsListAndFlashCards) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  const test::FakePlugins plugins = test::installFakePlugins();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"vocab-en-kjv"}));

  // John 3's chapter words into the book from the study panel's chapter vocabulary.
  goToChapter(c, 43, 3);
  frame->rail()->entry(Section::language)->click();
  ListRow* chapterWords = journey::waitShown<ListRow>(window, "study-tool-chapter-vocab");
  ASSERT_NE(chapterWords, nullptr);
  QTest::mouseClick(chapterWords, Qt::LeftButton);
  ChapterVocabPage* chapter = journey::waitShown<ChapterVocabPage>(window);
  ASSERT_NE(chapter, nullptr);
  ASSERT_EQ(chapter->book(), 43);
  const int collected = chapter->collectAll();
  ASSERT_GT(collected, 0);
  ASSERT_TRUE(popPage(chapter));
  // The program's clock from here on, standing at the time it had: answers and due times are read from it.
  auto clock = std::make_shared<FakeClock>(c.clock().now());
  c.setClock(clock);

  // "내 단어장" in the study tools opens the page on its list, filtered to English.
  ListRow* mine = journey::waitShown<ListRow>(window, "study-tool-my-vocabulary");
  ASSERT_NE(mine, nullptr) << "the study panel offers the vocabulary page once it exists";
  EXPECT_TRUE(journey::shownChild<ListRow>(window, QStringLiteral("study-tool-fill-blank")))
      << "the English drills' entries show with the English Bible";
  QTest::mouseClick(mine, Qt::LeftButton);
  MyVocabularyPage* page = journey::waitShown<MyVocabularyPage>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->tab(), MyVocabularyPage::Tab::list);
  EXPECT_EQ(page->list()->entries().size(), static_cast<size_t>(collected));
  EXPECT_EQ(journey::waitShown<QLabel>(window, "my-vocabulary-title")->text(), "내 단어장·복습");
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-practice-list-ko"));
  // "성경 단어장" in the app bar, with a vocabulary module installed: the chapter vocabulary on its own defaults.
  auto* bibleVocab = journey::waitShown<QPushButton>(window, "my-vocabulary-bible-vocab");
  ASSERT_NE(bibleVocab, nullptr);
  EXPECT_EQ(bibleVocab->text(), "성경 단어장");
  QTest::mouseClick(bibleVocab, Qt::LeftButton);
  ChapterVocabPage* fromHub = journey::waitShown<ChapterVocabPage>(window);
  ASSERT_NE(fromHub, nullptr);
  ASSERT_TRUE(popPage(fromHub));
  ASSERT_EQ(journey::waitShown<MyVocabularyPage>(window), page);

  // "낱말 카드": the first due card, its meaning, then "알아요".
  auto* tabs = page->findChild<QTabBar*>(QStringLiteral("my-vocabulary-tabs"));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(test::waitUntil([&] { return page->tab() == MyVocabularyPage::Tab::cards; }));
  FlashCardReview* cards = page->cards();
  ASSERT_TRUE(cards->card());
  const VocabEntry first = *cards->card();
  EXPECT_EQ(first.box, 0);
  QPushButton* reveal = journey::waitShown<QPushButton>(window, "flash-card-reveal");
  ASSERT_NE(reveal, nullptr);
  QTest::mouseClick(reveal, Qt::LeftButton);
  QPushButton* known = journey::waitShown<QPushButton>(window, "flash-card-known");
  ASSERT_NE(known, nullptr);
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-practice-card-ko"));
  QTest::mouseClick(known, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !cards->card() || cards->card()->uid != first.uid; }));
  const VocabEntry answered = *c.userDatabase->findVocab(first.lang, first.word);
  EXPECT_EQ(answered.box, 1);
  EXPECT_EQ(answered.due, clock->now().addDays(1));
  EXPECT_EQ(journey::waitShown<QLabel>(window, "flash-card-count")->text(),
            QStringLiteral("남은 카드 %1 · 단어장 %2").arg(collected - 1).arg(collected));

  // The page in English.
  setUiLang(UiLang::en);
  test::settle();
  // Its back button leads to the study panel again.
  QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("page-back")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<MyVocabularyPage>(window) == nullptr; }));
  mine = journey::waitShown<ListRow>(window, "study-tool-my-vocabulary");
  ASSERT_NE(mine, nullptr);
  QTest::mouseClick(mine, Qt::LeftButton);
  page = journey::waitShown<MyVocabularyPage>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(journey::waitShown<QLabel>(window, "my-vocabulary-title")->text(), "My vocabulary & review");
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-practice-list-en"));
  setUiLang(UiLang::ko);
}

}  // namespace
}  // namespace tarvene

// Learning the words of a chapter through the program's own composition: the
// King James vocabulary from the module manager, its study tool on the home
// page, the reader's more-menu extracting an English chapter's words, John 3's
// chapter vocabulary with the ★
// filter and "모두 내 단어장에", the quiz whose score the header and the
// chapter picker show and whose wrong answers go into the vocabulary book,
// and the word extraction printed through the browser; then the page in English.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/page_stack.h"
#include "core/ui/print_service.h"
#include "core/ui/segmented_picker.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "home/study_tools.h"
#include "journey_steps.h"
#include "learning/vocab_book.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/chapter_word_extraction_page.h"
#include "learning_ui/extracted_words_dialog.h"
#include "learning_ui/vocab_quiz_view.h"
#include "learning_ui/vocab_word_card.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "plans/ui/chapter_picker_sheet.h"
#include "reader/data/navigation.h"
#include "reader/ui/reader_more_menu.h"
#include "reader/ui/reader_page.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

ChapterVocabPage* shownVocabPage(QWidget& window) {
  ChapterVocabPage* page = nullptr;
  test::waitUntil([&] { return (page = journey::shownChild<ChapterVocabPage>(window)) != nullptr; });
  return page;
}

// Taps the segment of the tab (its place among the segments shown).
void clickTab(ChapterVocabPage* page, int value) {
  auto* tabs = page->findChild<SegmentedPicker*>(QStringLiteral("chapter-vocab-tabs"));
  for (int i = 0; i < tabs->options().size(); ++i)
    if (tabs->options()[i].first.toInt() == value)
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(i).center());
  test::settle();
}

QString wordsTabLabel(ChapterVocabPage* page) {
  return page->findChild<SegmentedPicker*>(QStringLiteral("chapter-vocab-tabs"))->options().front().second;
}

TEST(JourneyVocabulary, ChapterWordsQuizAndPrint) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  const test::FakePlugins plugins = test::installFakePlugins();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  const auto before = readerMenuItems(c, {});
  EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const ReaderMenuItem& i) {
    return i.entry == ReaderMenu::vocab;
  })) << "an English version's chapter words come from the learning bank, with no vocab module";

  // The King James vocabulary from the module manager; its study tool shows on the home page.
  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"vocab-en-kjv"}));
  goToChapter(c, 43, 3);
  // The study tools (the one list the home page, the help page and the search page show) offer it.
  const auto tools = studyToolEntries(c);
  const auto tool = std::find_if(tools.begin(), tools.end(), [](const StudyToolEntry& e) {
    return e.key == QStringLiteral("study-tool-vocab-vocab-en-kjv");
  });
  ASSERT_NE(tool, tools.end()) << "the study tools offer the installed vocabulary";
  EXPECT_EQ(tool->title, QStringLiteral("KJV 장별 영어 단어장"));
  tool->action(journey::shownReader(frame));
  ChapterVocabPage* page = shownVocabPage(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->book(), 43);
  EXPECT_EQ(page->chapter(), 3);
  ASSERT_TRUE(popPage(page));

  // John 3 in the reader: its more-menu's "장별 단어 추출" extracts the English version's words; the
  // study tool opens the chapter vocabulary.
  frame->rail()->entry(Section::bible)->click();
  ReaderPage* reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);
  const auto items = readerMenuItems(c, {});
  ASSERT_TRUE(
      std::any_of(items.begin(), items.end(), [](const ReaderMenuItem& i) { return i.entry == ReaderMenu::vocab; }));
  runReaderMenuEntry(reader, frame->sharedController(), ReaderMenu::vocab);
  ChapterWordExtractionPage* extraction = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (extraction = journey::shownChild<ChapterWordExtractionPage>(window)) != nullptr; }));
  ASSERT_TRUE(popPage(extraction));
  tool->action(reader);
  page = shownVocabPage(window);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->module());
  EXPECT_EQ(page->module()->id(), "vocab-en-kjv");
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("chapter-vocab-chapter-text"))->text(), "요한복음 3장");
  const size_t all = page->shownWords().size();
  EXPECT_EQ(wordsTabLabel(page), QStringLiteral("단어 %1").arg(all));
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-john-3-ko"));

  // ★ off: only the harder words stay; "모두 내 단어장에 (n)" adds those n, and a second press none.
  QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("chapter-vocab-level-1")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return page->shownWords().size() < all; }));
  const size_t hard = page->shownWords().size();
  EXPECT_EQ(wordsTabLabel(page), QStringLiteral("단어 %1").arg(hard));
  EXPECT_EQ(page->findChildren<VocabWordCard*>().size(), hard);
  QPushButton* collect = page->findChild<QPushButton*>(QStringLiteral("chapter-vocab-collect-all"));
  ASSERT_TRUE(collect && collect->isVisible());
  EXPECT_EQ(collect->text(), QStringLiteral("모두 내 단어장에 (%1)").arg(hard));
  collect->click();
  EXPECT_EQ(vocabStore(c).find(QStringLiteral("en"), page->shownWords().front().term)->chapter, 3);
  EXPECT_TRUE(page->notYetCollected().empty());
  EXPECT_FALSE(collect->isVisible());
  EXPECT_EQ(page->collectAll(), 0) << "twice adds none";
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-collected-ko"));

  // The quiz: at most ten questions; the first answered wrongly, the rest rightly.
  clickTab(page, 2);
  VocabQuizView* quiz = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (quiz = page->quiz()) != nullptr; }));
  const int asked = static_cast<int>(quiz->run().questions().size());
  ASSERT_GT(asked, 0);
  ASSERT_LE(asked, 10);
  std::vector<QString> wrongTerms;
  for (int i = 0; i < asked; ++i) {
    const QuizQuestion* question = quiz->run().current();
    ASSERT_NE(question, nullptr);
    const int pick = i == 0 ? (question->correctIndex + 1) % 4 : question->correctIndex;
    if (i == 0) wrongTerms.push_back(question->item.term);
    QWidget* tile = nullptr;
    for (QWidget* t : quiz->findChildren<QWidget*>(QStringLiteral("vocab-quiz-option")))
      if (t->isVisible() && t->property("optionIndex").toInt() == pick) tile = t;
    ASSERT_NE(tile, nullptr);
    // The first by the pointer, the rest by the keys: Enter on the focused
    // option answers, and the focus goes on to "다음 문제", where Enter goes on.
    if (i == 0) {
      QTest::mouseClick(tile, Qt::LeftButton);
    } else {
      tile->setFocus(Qt::TabFocusReason);
      QTest::keyClick(tile, Qt::Key_Return);
    }
    QPushButton* next = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      next = nullptr;
      for (QPushButton* b : quiz->findChildren<QPushButton*>(QStringLiteral("vocab-quiz-next")))
        if (b->isVisible()) next = b;
      return next != nullptr;
    })) << "question " << i;
    if (i == 0) {
      test::grabScreenshot(window, QStringLiteral("journey-vocabulary-quiz-answered-ko"));
      next->click();
    } else {
      EXPECT_EQ(QApplication::focusWidget(), next)
          << "question " << i << ": the focus is on "
          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : next, Qt::Key_Return);
    }
    test::settle();
  }
  const int percent = quizPercent(asked - 1, asked);
  ASSERT_TRUE(test::waitUntil([&] { return quiz->run().finished(); }));
  EXPECT_EQ(c.settings().getInt(QStringLiteral("vocabQuiz:vocab-en-kjv:43:3")), percent);
  QLabel* score = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (score = journey::shownChild<QLabel>(window, "vocab-quiz-score")); }));
  EXPECT_EQ(score->text(), QStringLiteral("%1점").arg(percent));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("chapter-vocab-best"))->text(),
            QStringLiteral("  최고 %1점").arg(percent));
  // The wrong answer into the vocabulary book (unless ★ had put it there already).
  const bool alreadyIn = vocabStore(c).contains(QStringLiteral("en"), wrongTerms.front());
  if (QPushButton* add = journey::shownChild<QPushButton>(window, QStringLiteral("vocab-quiz-add-wrong"))) {
    EXPECT_FALSE(alreadyIn);
    add->click();
    test::settle();
  } else {
    EXPECT_TRUE(alreadyIn);
  }
  EXPECT_TRUE(vocabStore(c).contains(QStringLiteral("en"), wrongTerms.front()));
  EXPECT_FALSE(journey::shownChild<QPushButton>(window, QStringLiteral("vocab-quiz-add-wrong")));
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-quiz-score-ko"));

  // The chapter picker's cell of John 3 shows the score.
  page->findChild<QPushButton*>(QStringLiteral("chapter-vocab-chapter"))->click();
  ChapterPickerSheet* picker = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (picker = journey::shownChild<ChapterPickerSheet>(window)) != nullptr; }));
  QWidget* cell = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (cell = picker->findChild<QWidget*>(QStringLiteral("chapter-picker-3"))); }));
  EXPECT_EQ(cell->accessibleDescription(), QString::number(percent));
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-picker-ko"));
  QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("chapter-picker-4")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return page->chapter() == 4; })) << "the picked chapter is shown";
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("chapter-vocab-chapter-text"))->text(), "요한복음 4장");
  page->findChild<QToolButton*>(QStringLiteral("chapter-vocab-previous"))->click();
  ASSERT_EQ(page->chapter(), 3);

  // Extraction → print: the page is served to the browser.
  clickTab(page, 0);
  page->findChild<QToolButton*>(QStringLiteral("chapter-vocab-extract"))->click();
  ExtractedWordsDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = journey::shownChild<ExtractedWordsDialog>(window)) != nullptr; }));
  EXPECT_EQ(dialog->pickedWords().size(), hard) << "the words under the ★ filter";
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-extraction-ko"));
  plugins.urls->opened.clear();
  dialog->findChild<QPushButton*>(QStringLiteral("vocab-extraction-print"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return !plugins.urls->opened.isEmpty(); }));
  EXPECT_EQ(test::printPageAddress(plugins.urls->opened.front()).host(), QStringLiteral("127.0.0.1"));
  stopPrintServer();
  dialog->findChild<QPushButton*>(QStringLiteral("vocab-extraction-close"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return !journey::shownChild<ExtractedWordsDialog>(window); }));

  // In English the page reads again in place, keeping its chapter and score.
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(test::waitUntil([&] {
    page = journey::shownChild<ChapterVocabPage>(window);
    return page && page->findChild<QLabel*>(QStringLiteral("chapter-vocab-chapter-text"))->text() == "John 3";
  }));
  ASSERT_TRUE(journey::crossFadeDone(window));
  EXPECT_TRUE(wordsTabLabel(page).startsWith(QStringLiteral("Words ")));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("chapter-vocab-best"))->text(),
            QStringLiteral("  Best %1 points").arg(percent));
  // The chapter's line is shown whole, not clipped between the arrows.
  for (const char* name : {"chapter-vocab-chapter-text", "chapter-vocab-best"}) {
    const auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
  }
  test::grabScreenshot(window, QStringLiteral("journey-vocabulary-john-3-en"));
  setUiLanguage(c, UiLang::ko);
}

}  // namespace
}  // namespace tarvene

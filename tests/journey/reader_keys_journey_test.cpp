// The reader by keyboard and by hand, through the program's own composition.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "search/ui/search_page.h"
#include "search/ui/search_result_list.h"
#include "support/test_support.h"

namespace tarvene {
namespace reader_keys_journey {

constexpr int kJohn = 43;

// The program on empty folders with the King James Version installed from the welcome page.
HomeFrame* startWithKjv(MainWindow& window) {
  window.resize(1280, 800);
  appMain(window, {});
  window.show();
  HomeFrame* frame = nullptr;
  if (!test::waitUntil([&] { return (frame = window.findChild<HomeFrame*>()) != nullptr; }, 20000)) return nullptr;
  AppController& c = frame->controller();
  QPushButton* choose = nullptr;
  if (!test::waitUntil([&] { return (choose = window.findChild<QPushButton*>("welcome-choose-bibles")); }, 20000))
    return nullptr;
  if (!test::waitUntil([&] { return c.moduleManager->catalogue().has_value(); }, 20000)) return nullptr;
  choose->click();
  ModuleManagerPage* manager = nullptr;
  if (!test::waitUntil([&] { return (manager = window.findChild<ModuleManagerPage*>()) != nullptr; })) return nullptr;
  QToolButton* button = nullptr;
  if (!test::waitUntil([&] {
        QWidget* row = manager->findChild<QWidget*>(QStringLiteral("catalogue-en-kjv"));
        button = row ? row->findChild<QToolButton*>("catalogue-download") : nullptr;
        return button && button->isEnabled();
      }, 20000))
    return nullptr;
  button->click();
  if (!test::waitUntil([&] { return !frame->readerOnly() && frame->pushedCount() == 0; }, 60000)) return nullptr;
  return frame;
}

ReaderPage* shownReader(HomeFrame* frame) {
  ReaderPage* page = nullptr;
  test::waitUntil([&] {
    page = nullptr;
    for (auto* p : frame->findChildren<ReaderPage*>())
      if (p->isVisible() && !p->showsWelcome()) page = p;
    return page != nullptr;
  }, 20000);
  return page;
}

VerseList* listOf(ReaderPage* page) {
  return page && page->currentTextArea() ? page->currentTextArea()->currentList() : nullptr;
}

VerseActionSheet* tapVerse(ReaderPage* page, int verse) {
  VerseList* list = listOf(page);
  if (!list) return nullptr;
  list->scrollToVerse(verse);
  const int index0 = list->paragraphIndexForVerse(verse);
  test::waitUntil([&] {
    const QRect r = list->view()->paragraphViewportRect(index0);
    return r.top() >= 0 && r.bottom() < list->view()->viewport()->height();
  });
  const int index = list->paragraphIndexForVerse(verse);
  if (index < 0) return nullptr;
  const QRect shown = list->view()->paragraphViewportRect(index);
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, shown.center());
  VerseActionSheet* sheet = nullptr;
  test::waitUntil([&] {
    sheet = page->window()->findChild<VerseActionSheet*>();
    return sheet && sheet->isVisible();
  });
  return sheet;
}

TEST(JourneyReaderKeys, Explore) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startWithKjv(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  auto& reader = c.state<ReaderState>();
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  goToChapter(c, kJohn, 3);
  test::settle();
  page = shownReader(frame);
  qDebug() << "page" << page << listOf(page) << (int)c.section;
  VerseActionSheet* sheet = tapVerse(page, 16);
  test::grabScreenshot(window, QStringLiteral("explore-sheet-0"));
  ASSERT_NE(sheet, nullptr);
  test::settle();
  test::grabScreenshot(window, QStringLiteral("explore-sheet-1"));
  for (auto* t : sheet->findChildren<QWidget*>(QRegularExpression("^action-"))) qDebug() << t->objectName() << t->geometry();
  sheet->findChild<QAbstractButton*>("mark-bookmark")->click();
  test::settle();
  test::settle();
  sheet = window.findChild<VerseActionSheet*>();
  test::grabScreenshot(window, QStringLiteral("explore-sheet-2"));
  for (auto* t : sheet->findChildren<QWidget*>(QRegularExpression("^action-"))) qDebug() << t->objectName() << t->geometry() << t->isVisible();
  qDebug() << "focus" << QApplication::focusWidget();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  test::settle();
  qDebug() << "focus after" << QApplication::focusWidget();
  VerseList* list = listOf(page);
  qDebug() << "scroll" << list->view()->verticalScrollBar()->value();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : (QWidget*)&window, Qt::Key_PageDown);
  test::settle();
  qDebug() << "scroll after pgdn" << list->view()->verticalScrollBar()->value();
  Q_UNUSED(reader);
}

}  // namespace reader_keys_journey
}  // namespace tarvene

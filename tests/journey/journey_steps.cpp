/*
 * Drives the program's real widgets with clicks and hands the journey tests what appears. Steps
 * look their targets up by type or object name inside a wait and report a failure as false or a
 * null pointer rather than asserting, so the calling test decides whether to go on. The frame from
 * startProgram feeds the later steps; both install routes end in downloadFromManager, and tapVerse
 * relies on shownList and verseInView. Returned widgets still belong to the window, so fetch them
 * again after a screen is rebuilt.
 */
#include "journey_steps.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "home/home_frame.h"
#include "home/root_view.h"
#include "home/section_navigation.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "support/test_support.h"

namespace tarvene::journey {

HomeFrame* startProgram(MainWindow& window, QSize size) {
  window.resize(size);
  appMain(window, {});
  window.show();
  HomeFrame* frame = nullptr;
  test::waitUntil([&] { return (frame = window.findChild<HomeFrame*>()) != nullptr; }, 20000);
  return frame;
}

bool downloadFromLibrary(QWidget& window, HomeFrame* frame, std::initializer_list<const char*> ids) {
  frame->rail()->entry(Section::library)->click();
  if (!test::waitUntil([&] { return shownChild<ModuleManagerPage>(window) != nullptr; })) return false;
  // The first failure ends the loop; modules installed before it stay installed.
  for (const char* id : ids)
    if (!downloadFromManager(window, frame->controller(), QString::fromLatin1(id))) return false;
  return true;
}

bool downloadFromManager(QWidget& window, AppController& controller, const QString& id) {
  QToolButton* button = nullptr;
  const bool offered = test::waitUntil(
      [&] {
        // Page, row and button are looked up afresh on each pass, so no pointer from a replaced
        // page is kept. Waiting for the enabled state matters because click() does nothing on a
        // disabled button.
        ModuleManagerPage* manager = shownChild<ModuleManagerPage>(window);
        QWidget* row = manager ? manager->findChild<QWidget*>(QStringLiteral("catalogue-") + id) : nullptr;
        button = row ? row->findChild<QToolButton*>("catalogue-download") : nullptr;
        return button && button->isEnabled();
      },
      20000);
  if (!offered) return false;
  button->click();
  return test::waitUntil([&] { return controller.moduleManager->installedRecord(id) != nullptr; }, 60000);
}

bool installFromWelcome(MainWindow& window, HomeFrame* frame, const QString& id) {
  if (!frame) return false;
  AppController& c = frame->controller();
  QPushButton* choose = nullptr;
  if (!test::waitUntil([&] { return (choose = window.findChild<QPushButton*>("welcome-choose-bibles")); }, 20000))
    return false;
  if (!test::waitUntil([&] { return c.moduleManager->catalogue().has_value(); }, 20000)) return false;
  choose->click();
  if (!downloadFromManager(window, c, id)) return false;
  // The installed record alone is not enough: the frame must also have left its reader-only state
  // and have no page pushed on top.
  return test::waitUntil([&] { return !frame->readerOnly() && frame->pushedCount() == 0; }, 60000);
}

ReaderPage* shownReader(HomeFrame* frame) {
  ReaderPage* page = nullptr;
  test::waitUntil(
      [&] {
        page = nullptr;
        // There is no break, so the last match wins if several readers are visible.
        for (auto* p : frame->findChildren<ReaderPage*>())
          if (p->isVisible() && !p->showsWelcome()) page = p;
        return page != nullptr;
      },
      20000);
  return page;
}

VerseList* shownList(ReaderPage* page) {
  return page && page->currentTextArea() ? page->currentTextArea()->currentList() : nullptr;
}

bool verseInView(VerseList* list, int verse) {
  if (!list || !list->view()) return false;
  const int index = list->paragraphIndexForVerse(verse);
  if (index < 0) return false;
  const QRect shown = list->view()->paragraphViewportRect(index);
  // Only the top edge counts: in a 600 px viewport a verse starting at 590 passes, while one
  // starting at -1 fails even if the rest of it shows.
  return shown.top() >= 0 && shown.top() < list->view()->viewport()->height();
}

VerseActionSheet* tapVerse(ReaderPage* page, int verse, Qt::MouseButton button) {
  VerseList* list = shownList(page);
  if (!list) return nullptr;
  const bool inView = test::waitUntil([&] {
    list->scrollToVerse(verse);
    test::settle();
    return verseInView(list, verse);
  });
  if (!inView) return nullptr;
  const int index = list->paragraphIndexForVerse(verse);
  const QRect shown = list->view()->paragraphViewportRect(index);
  // A word of an English or Chinese text answers with its own card: the tap
  // goes where the verse has no word (a blank between words, a line's end).
  QPoint at = shown.center();
  const auto& paragraph = *list->view()->paragraphs()[static_cast<size_t>(index)];
  // Takes a viewport point and tests it in the paragraph's own coordinates: with the paragraph at
  // (20, 300), (120, 310) becomes (100, 10).
  auto free = [&](QPoint p) {
    const QPointF local = QPointF(p - shown.topLeft());
    return !paragraph.wordAt(local) && !paragraph.hoverTargetAt(local);
  };
  if (button == Qt::LeftButton && !free(at)) {
    bool found = false;
    // Searches outward from the middle: for a centre at y 330 the rows are 330, 333, 327, 336,
    // 324, each scanned rightwards from the centre. If no point is free, the click stays at the
    // centre.
    for (int dy = 0; dy < shown.height() / 2 && !found; dy += 3)
      for (int y : {shown.center().y() + dy, shown.center().y() - dy})
        for (int x = shown.center().x(); x < shown.right() - VerseParagraph::kSideColumn && !found; x += 2)
          if (free(QPoint(x, y))) {
            at = QPoint(x, y);
            found = true;
          }
  }
  // Beside the study pane a tap shows the verse there (the reader flashes it)
  // and opens no sheet: the wait ends on either.
  auto& state = page->controller().state<ReaderState>();
  const bool besidePane = button == Qt::LeftButton && page->studyPane() && page->studyPane()->isVisible() &&
                          state.selectedVerses.empty();
  // A flash left over from an earlier tap on the same verse would end the wait below at once.
  if (besidePane) state.flashVerse.reset();
  QTest::mouseClick(list->view()->viewport(), button, {}, at);
  VerseActionSheet* sheet = nullptr;
  test::waitUntil([&] {
    sheet = shownChild<VerseActionSheet>(*page->window());
    return sheet || (besidePane && state.flashVerse == verse);
  });
  // The flash can end the wait before a sheet is visible, so look once more after settling.
  if (besidePane && !sheet) {
    test::settle();
    sheet = shownChild<VerseActionSheet>(*page->window());
  }
  return sheet;
}

bool crossFadeDone(QWidget& window) {
  return test::waitUntil([&] {
    // A running fade is recognised by a graphics effect on a label directly under a RootView;
    // deeper labels do not count.
    for (auto* root : window.findChildren<RootView*>())
      for (auto* shot : root->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (shot->graphicsEffect()) return false;
    return true;
  });
}

}  // namespace tarvene::journey

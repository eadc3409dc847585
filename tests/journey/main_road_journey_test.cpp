// The reader's main road through the program's own composition, as a reader
// would walk it: two Bibles from the module manager, John 3 with a parallel,
// marks and a memo on 3:16, a search that opens John 4:10, back to the
// results, a version switch from the app bar, then a restart on the same
// folders that finds everything where it was left.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/actions/module_actions.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "modules/ui/import_dialogs.h"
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
namespace {

constexpr int kJohn = 43;

void clickRail(HomeFrame* frame, Section section) {
  ASSERT_NE(frame->rail(), nullptr);
  RailEntry* entry = frame->rail()->entry(section);
  ASSERT_NE(entry, nullptr);
  entry->click();
}

void closeSheet(QWidget* window) {
  auto* sheet = window->findChild<VerseActionSheet*>();
  if (!sheet) return;
  QTest::keyClick(sheet, Qt::Key_Escape);
  test::waitUntil([&] {
    auto* s = window->findChild<VerseActionSheet*>();
    return !s || !s->isVisible();
  });
}

// Ticks one version in the parallel-view sheet from the app bar's action and applies it.
void chooseParallel(QWidget& window, ReaderPage* page, const QString& id) {
  page->rebuildNow();
  auto* parallel = page->appBar()->findChild<QToolButton*>("parallel");
  ASSERT_NE(parallel, nullptr) << "the parallel action is in the app bar at 1280 px";
  parallel->click();
  QCheckBox* box = nullptr;
  const QString name = QStringLiteral("parallel-") + id;
  ASSERT_TRUE(test::waitUntil([&] { return (box = window.findChild<QCheckBox*>(name)) != nullptr; }));
  box->click();
  test::settle();  // the sheet rebuilds with the choice after the click
  QPushButton* apply = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    apply = window.findChild<QPushButton*>("parallel-apply");
    auto* shown = window.findChild<QCheckBox*>(name);
    return apply && shown && shown->isChecked();
  }));
  apply->click();
}

TEST(JourneyMainRoad, InstallReadMarkSwitchAndRestart) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_NE(frame, nullptr);
    AppController& c = frame->controller();

    // King James from the welcome page, then the World English Bible from the library section.
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
    ModuleManagerPage* manager = nullptr;
    clickRail(frame, Section::library);
    ASSERT_TRUE(test::waitUntil([&] {
      manager = window.findChild<ModuleManagerPage*>();
      return manager && manager->isVisible();
    }));
    ASSERT_TRUE(journey::downloadFromManager(window, c, QStringLiteral("en-web")));
    // The Bible-pack heading stands over packs, never alone.
    if (QWidget* packs = manager->findChild<QWidget*>("bilingual-packs-section")) {
      EXPECT_FALSE(packs->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^pack-(?!open)"))).isEmpty());
    }
    // "서버 주소" asks for the module server's address, filled with the one in use; "취소" changes nothing.
    manager->findChild<QAbstractButton*>("module-server-address")->click();
    ServerAddressDialog* address = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (address = window.findChild<ServerAddressDialog*>()) && address->isVisible(); }));
    EXPECT_EQ(address->field()->text(), moduleServerAddress(c));
    EXPECT_FALSE(address->field()->text().isEmpty());
    test::grabScreenshot(*address, QStringLiteral("journey-server-address-ko"));
    address->findChild<QPushButton*>("server-address-cancel")->click();
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<ServerAddressDialog*>() == nullptr; }));
    clickRail(frame, Section::bible);
    ReaderPage* page = journey::shownReader(frame);
    ASSERT_NE(page, nullptr);
    auto& reader = c.state<ReaderState>();
    ASSERT_TRUE(reader.currentVersion);
    EXPECT_EQ(reader.currentVersion->id, QStringLiteral("en-kjv"));

    // John 3, with WEB beside it from the parallel action.
    goToChapter(c, kJohn, 3);
    page->rebuildNow();
    chooseParallel(window, page, QStringLiteral("en-web"));
    ASSERT_TRUE(test::waitUntil([&] { return reader.parallels.size() == 1 && reader.parallels[0]; }));
    EXPECT_EQ(reader.parallels[0]->id, QStringLiteral("en-web"));
    EXPECT_EQ(reader.book, kJohn);
    EXPECT_EQ(reader.chapter, 3);
    test::grabScreenshot(window, QStringLiteral("journey-john3-parallel-ko"));
    // The chips over the text change a pane's version; the link toggle reaches separate panes and back.
    QToolButton* link = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      return (link = journey::shownChild<QToolButton>(window, "link-toggle")) != nullptr;
    })) << "the version chips and the link toggle stand over the parallel text";
    EXPECT_NE(window.findChild<QToolButton*>("version-0"), nullptr);
    link->click();
    ASSERT_TRUE(test::waitUntil([&] { return !c.settings().flag(QStringLiteral("parallelLinked"), true); }));
    test::settle();
    ASSERT_TRUE(test::waitUntil(
        [&] { return (link = journey::shownChild<QToolButton>(window, "link-toggle")) && !link->isChecked(); }));
    test::grabScreenshot(window, QStringLiteral("journey-john3-separate-ko"));
    link->click();
    ASSERT_TRUE(test::waitUntil([&] { return c.settings().flag(QStringLiteral("parallelLinked"), false); }));
    test::settle();

    // 3:16: a highlight, a bookmark and a memo, and the sheet shows all three when opened again.
    page = journey::shownReader(frame);
    VerseActionSheet* sheet = journey::tapVerse(page, 16);
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QAbstractButton*>("highlight-yellow")->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return reader.marks.contains(16) && reader.marks.at(16).highlight.has_value(); }));
    ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QAbstractButton*>("mark-bookmark") != nullptr; }));
    test::settle();
    window.findChild<QAbstractButton*>("mark-bookmark")->click();
    ASSERT_TRUE(test::waitUntil([&] { return reader.marks.contains(16) && reader.marks.at(16).bookmark; }));
    sheet = window.findChild<VerseActionSheet*>();
    sheet->memoField()->setPlainText(QStringLiteral("God so loved"));
    sheet->findChild<QPushButton*>("memo-save")->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return reader.marks.contains(16) && reader.marks.at(16).note == QStringLiteral("God so loved"); }));
    test::waitUntil([&] {
      auto* s = window.findChild<VerseActionSheet*>();
      return !s || !s->isVisible();
    });
    test::settle();
    sheet = journey::tapVerse(journey::shownReader(frame), 16);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->mark().bookmark);
    EXPECT_TRUE(sheet->mark().highlight.has_value());
    EXPECT_EQ(sheet->memoField()->toPlainText(), QStringLiteral("God so loved"));
    auto* bookmark = sheet->findChild<QAbstractButton*>("mark-bookmark");
    ASSERT_NE(bookmark, nullptr);
    EXPECT_TRUE(bookmark->isChecked());
    EXPECT_EQ(window.findChildren<VerseActionSheet*>().size(), 1) << "one tap opens one sheet";
    test::grabScreenshot(window, QStringLiteral("journey-verse-sheet-ko"));

    // "여러 절" selects 3:16, and a tap on 3:17 adds it.
    const QString select = QStringLiteral("action-") + verseActionLabel(VerseAction::select);
    auto* several = sheet->findChild<QAbstractButton*>(select);
    ASSERT_NE(several, nullptr);
    several->click();
    ASSERT_TRUE(test::waitUntil([&] { return reader.selectedVerses == std::set<int>{16}; }));
    test::settle();
    page = journey::shownReader(frame);
    {
      VerseList* list = journey::shownList(page);
      ASSERT_NE(list, nullptr);
      const QRect shown = list->view()->paragraphViewportRect(list->paragraphIndexForVerse(17));
      QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, shown.center());
    }
    ASSERT_TRUE(test::waitUntil([&] { return reader.selectedVerses == std::set<int>{16, 17}; }));
    QTest::keyClick(page, Qt::Key_Escape);  // back clears the selection
    ASSERT_TRUE(test::waitUntil([&] { return reader.selectedVerses.empty(); }));
    test::settle();

    // The app bar's version button switches the main version to WEB.
    page = journey::shownReader(frame);
    page->rebuildNow();
    auto* switcher = page->appBar()->findChild<QToolButton*>("version-switcher");
    ASSERT_NE(switcher, nullptr) << "the version button is the version menu";
    EXPECT_FALSE(switcher->text().contains(QStringLiteral("en-kjv"), Qt::CaseInsensitive));
    QAction* toWeb = switcher->menu() ? switcher->menu()->findChild<QAction*>("switch-en-web") : nullptr;
    ASSERT_NE(toWeb, nullptr);
    toWeb->trigger();
    ASSERT_TRUE(test::waitUntil(
        [&] { return reader.currentVersion && reader.currentVersion->id == QStringLiteral("en-web"); }));
    // WEB left the parallels; KJV goes beside it from the same sheet, and 3:16 is read.
    EXPECT_TRUE(reader.parallels.empty());
    chooseParallel(window, page, QStringLiteral("en-kjv"));
    ASSERT_TRUE(test::waitUntil([&] { return reader.parallels.size() == 1 && reader.parallels[0]; }));
    goToChapter(c, kJohn, 3, 16);
    page = journey::shownReader(frame);
    VerseList* list = journey::shownList(page);
    ASSERT_NE(list, nullptr);
    list->scrollToVerse(16);
    test::settle();
    journey::tapVerse(page, 16);
    closeSheet(&window);
    test::settle();
  }

  // A second start on the same folders: John 3 in WEB with KJV beside it, the marks of 3:16, and 3:16 in view.
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  // The program opens on home; in English its help card reads "Help & shortcuts", ampersand and all.
  ASSERT_TRUE(test::waitUntil([&] { return frame->rail() != nullptr; }, 20000));
  setUiLanguage(frame->controller(), UiLang::en);
  QPushButton* help = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* b : window.findChildren<QPushButton*>())
      if (b->isVisible() && b->text().contains(QStringLiteral("shortcuts"))) help = b;
    return help != nullptr;
  }));
  EXPECT_EQ(help->text(), QStringLiteral("Help && shortcuts")) << "a single & would be taken for a mnemonic";
  test::grabScreenshot(window, QStringLiteral("journey-home-en"));
  setUiLanguage(frame->controller(), UiLang::ko);
  // The rail's Bible entry goes back to reading.
  ASSERT_TRUE(test::waitUntil([&] { return frame->rail() != nullptr; }, 20000));
  clickRail(frame, Section::bible);
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  auto& reader = frame->controller().state<ReaderState>();
  ASSERT_TRUE(reader.currentVersion);
  EXPECT_EQ(reader.currentVersion->id, QStringLiteral("en-web"));
  EXPECT_EQ(reader.book, kJohn);
  EXPECT_EQ(reader.chapter, 3);
  ASSERT_EQ(reader.parallels.size(), 1u);
  EXPECT_EQ(reader.parallels[0]->id, QStringLiteral("en-kjv"));
  ASSERT_TRUE(test::waitUntil([&] { return reader.marks.contains(16); }));
  EXPECT_TRUE(reader.marks.at(16).bookmark);
  EXPECT_TRUE(reader.marks.at(16).highlight.has_value());
  EXPECT_EQ(reader.marks.at(16).note, QStringLiteral("God so loved"));
  EXPECT_EQ(reader.flashVerse, 16);
  EXPECT_TRUE(test::waitUntil([&] { return journey::verseInView(journey::shownList(page), 16); }))
      << "3:16 is in view again";
  test::grabScreenshot(window, QStringLiteral("journey-restart-ko"));
}

// Through the rail's search section: "living water" lists John 4:10, which
// opens focused and in view, and the search section keeps its query and hits.
TEST(JourneySearch, LivingWaterOpensJohnFourTenAndKeepsTheResults) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  auto& reader = c.state<ReaderState>();
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  // "living water" from the search section; John 4:10 opens focused and in view.
  page = journey::shownReader(frame);
  clickRail(frame, Section::search);
  SearchPage* searchPage = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (searchPage = window.findChild<SearchPage*>()) && searchPage->isVisible(); }));
  auto* field = searchPage->findChild<QLineEdit*>("search-field");
  // Typed straight away: the keys go where the focus is, and the field has it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget* typing = QApplication::focusWidget();
  ASSERT_EQ(typing, field) << "the focus is on " << (typing ? typing->metaObject()->className() : "nothing");
  QTest::keyClicks(typing, QStringLiteral("living water"));
  EXPECT_EQ(field->text(), QStringLiteral("living water"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  SearchResultView* results = nullptr;
  int row = -1;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        results = searchPage->findChild<SearchResultView*>();
        if (!results || !results->model()) return false;
        for (int i = 0; i < results->model()->rowCount(); ++i) {
          const QModelIndex index = results->model()->index(i, 0);
          if (index.data(SearchResultModel::bookRole).toInt() == kJohn &&
              index.data(SearchResultModel::verseRole).toInt() == 10) {
            row = i;
            return true;
          }
        }
        return false;
      },
      20000))
      << (results && results->model() ? results->model()->rowCount() : -1) << " rows; "
      << (results && results->model() && results->model()->rowCount() > 0
              ? results->model()->index(0, 0).data(SearchResultModel::titleRole).toString().toStdString()
              : std::string());
  const int hits = results->model()->rowCount();
  QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->showRow(row).center());
  ASSERT_TRUE(test::waitUntil([&] { return reader.book == kJohn && reader.chapter == 4; }));
  page = journey::shownReader(frame);
  ASSERT_TRUE(test::waitUntil([&] {
    VerseList* list = journey::shownList(page);
    // Taken by the list; its two-second tint a loaded machine can miss.
    return page->isVisible() && list && !reader.targetVerse && reader.flashVerse == 10;
  }));
  ASSERT_TRUE(test::waitUntil([&] { return journey::verseInView(journey::shownList(page), 10); }))
      << "John 4:10 is scrolled into view";
  test::settle();
  EXPECT_TRUE(journey::verseInView(journey::shownList(page), 10));
  test::grabScreenshot(window, QStringLiteral("journey-search-hit-ko"));

  // Back: the search screen still holds its query and its results.
  clickRail(frame, Section::search);
  ASSERT_TRUE(
      test::waitUntil([&] { return (searchPage = window.findChild<SearchPage*>()) && searchPage->isVisible(); }));
  EXPECT_EQ(searchPage->findChild<QLineEdit*>("search-field")->text(), QStringLiteral("living water"));
  EXPECT_EQ(QApplication::focusWidget(), searchPage->findChild<QLineEdit*>("search-field"))
      << "the field takes the focus again each time the section shows";
  ASSERT_TRUE(test::waitUntil([&] {
    results = searchPage->findChild<SearchResultView*>();
    return results && results->model() && results->model()->rowCount() == hits;
  }));
  clickRail(frame, Section::bible);

  // Home: a reference typed into the quick box opens the reader there; the
  // cards then show it as the place to continue, and a recent place's chip
  // goes back to John 4.
  clickRail(frame, Section::home);
  QLineEdit* quick = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (quick = journey::shownChild<QLineEdit>(window, "home-go")) != nullptr; }));
  quick->setText(QStringLiteral("시 23:1"));  // typed as an input method would commit it
  QTest::keyClick(quick, Qt::Key_Return);
  ASSERT_TRUE(
      test::waitUntil([&] { return reader.book == 19 && reader.chapter == 23 && c.section == Section::bible; }));
  clickRail(frame, Section::home);
  QAbstractButton* john = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    QStringList texts;
    for (auto* label : window.findChildren<QLabel*>())
      if (label->isVisible()) texts << label->text();
    john = nullptr;
    for (auto* chip : window.findChildren<QAbstractButton*>(QStringLiteral("recent-place")))
      if (chip->isVisible() && chip->text() == QStringLiteral("요 4장")) john = chip;
    return texts.contains(QStringLiteral("시편 23장")) && john;
  }));
  test::grabScreenshot(window, QStringLiteral("journey-home-cards-ko"));
  john->click();
  EXPECT_TRUE(
      test::waitUntil([&] { return reader.book == kJohn && reader.chapter == 4 && c.section == Section::bible; }));

  // A verse typed on the home page opens in view, and stays there once the chapter's heights settle.
  clickRail(frame, Section::home);
  ASSERT_TRUE(test::waitUntil([&] { return (quick = journey::shownChild<QLineEdit>(window, "home-go")) != nullptr; }));
  EXPECT_NE(journey::shownChild<QWidget>(window, QStringLiteral("home-dictionaries")), nullptr)
      << "a row leads to the dictionaries section";
  quick->setText(QStringLiteral("요 3:16"));
  QTest::keyClick(quick, Qt::Key_Return);
  ASSERT_TRUE(
      test::waitUntil([&] { return reader.book == kJohn && reader.chapter == 3 && c.section == Section::bible; }));
  VerseList* list = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        list = journey::shownList(journey::shownReader(frame));
        return list && list->view()->isLaidOut() && !list->view()->isScrollAnimating() &&
               list->view()->pendingLayoutCount() == 0 && journey::verseInView(list, 16);
      },
      10000))
      << "John 3:16 is in view after the jump from home";
  test::settle();
  EXPECT_TRUE(journey::verseInView(list, 16));
}

}  // namespace
}  // namespace tarvene

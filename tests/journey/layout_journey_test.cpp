// The reader and the library at the sizes and in the languages people use,
// through the program's own composition: the reader's width rules beside the
// rail, the rail on a short window, long book names and tile labels, language
// names and sizes in the module manager, an imported one-book Bible opened
// from its row and read beside a full one, and the application's release as
// the module catalogue announces it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/page_stack.h"
#include "core/ui/verse_action_button.h"
#include "core/versions.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/root_view.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/import_dialogs.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/go_to_panel.h"
#include "reader/ui/pane_positions.h"
#include "reader/ui/reader_layout.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/separate_panes.h"
#include "reader/ui/verse_action_sheet.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace layout_journey {
namespace {

constexpr int kJohn = 43;

using journey::shownReader;
using journey::startProgram;

// King James from the welcome page, the World English Bible from the library section.
void installTwoBibles(MainWindow& window, HomeFrame* frame) {
  ASSERT_TRUE(journey::installFromWelcome(window, frame, QStringLiteral("en-kjv")));
  frame->rail()->entry(Section::library)->click();
  ASSERT_TRUE(journey::downloadFromManager(window, frame->controller(), QStringLiteral("en-web")));
  test::settle();
}

void resizeAndSettle(MainWindow& window, int width, int height) {
  window.resize(width, height);
  test::settle();
  test::settle();
}

// Triggers an entry of the reader's "더 보기" menu as the menu would.
bool runMoreMenuEntry(ReaderPage* page, const char* name) {
  auto* more = page->appBar() ? page->appBar()->findChild<QToolButton*>("more") : nullptr;
  if (!more || !more->menu()) return false;
  QMetaObject::invokeMethod(more->menu(), "aboutToShow");
  auto* entry = more->menu()->findChild<QAction*>(QString::fromLatin1(name));
  if (!entry) return false;
  entry->trigger();
  return true;
}

// The parallel-view settings are open (a dialog or a sheet) with WEB to tick; closes them again.
bool parallelSettingsOpen(MainWindow& window) {
  QCheckBox* box = nullptr;
  const bool open = test::waitUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible())
        for (auto* b : top->findChildren<QCheckBox*>(QStringLiteral("parallel-en-web")))
          if (b->isVisible()) box = b;
    return box != nullptr;
  });
  if (box) {
    QTest::keyClick(box->window() == &window ? box : box->window(), Qt::Key_Escape);
    test::waitUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* b : top->findChildren<QCheckBox*>(QStringLiteral("parallel-en-web")))
          if (b->isVisible()) return false;
      return true;
    });
    test::settle();
  }
  return open;
}

// Every rail entry lies inside the rail's visible list.
bool allRailEntriesInView(SectionRail* rail) {
  auto* area = rail->findChild<QScrollArea*>();
  for (auto* entry : rail->findChildren<RailEntry*>(QRegularExpression(QStringLiteral("^rail-entry-")))) {
    const QRect inView(entry->mapTo(area->viewport(), QPoint(0, 0)), entry->size());
    if (!area->viewport()->rect().contains(inView)) return false;
  }
  return true;
}

TEST(JourneyLayout, TheReaderFollowsItsPageAreaAndKeepsEveryControlReachable) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_NO_FATAL_FAILURE(installTwoBibles(window, frame));
  frame->rail()->entry(Section::bible)->click();
  goToChapter(c, kJohn, 3);
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);

  // The width rules read the area beside the rail: at 1000 px the compact rail
  // leaves 916 px and the parallel action shows; at 960 px the window is still
  // above 900 but the page is not, and the action goes to the more-menu.
  const struct {
    int window;
    bool parallelInBar;
  } widths[] = {{1280, true}, {1000, true}, {960, false}, {840, false}, {480, false}};
  for (const auto& w : widths) {
    SCOPED_TRACE(w.window);
    resizeAndSettle(window, w.window, 720);
    page = shownReader(frame);
    ASSERT_NE(page, nullptr);
    page->rebuildNow();
    EXPECT_EQ(page->appBar()->findChild<QToolButton*>("parallel") != nullptr, w.parallelInBar);
    // The version's title fits its button as cut, so the button never cuts it again in the middle.
    auto* switcher = page->appBar()->findChild<QToolButton*>("version-switcher");
    ASSERT_NE(switcher, nullptr);
    EXPECT_LE(switcher->fontMetrics().horizontalAdvance(switcher->text()) + switcher->iconSize().width() + 8,
              switcher->width())
        << switcher->text().toStdString();
    if (w.window < 840) {
      EXPECT_EQ(frame->rail(), nullptr);
    } else {
      ASSERT_NE(frame->rail(), nullptr);
      EXPECT_EQ(pageAreaWidth(page), w.window - frame->rail()->width());
    }
    // Reachable either way: from the bar when it is there, else from the more-menu.
    if (w.parallelInBar) {
      page->appBar()->findChild<QToolButton*>("parallel")->click();
    } else {
      ASSERT_TRUE(runMoreMenuEntry(page, "menu-parallel"));
    }
    EXPECT_TRUE(parallelSettingsOpen(window));
    if (w.window == 840 || w.window == 480)
      test::grabScreenshot(window, QStringLiteral("journey-layout-reader-%1-ko").arg(w.window));
  }

  // 840 px wide: the compact rail shows every section (the dictionaries among
  // them) on a window of full height; on a short window the rest is one press
  // of its scroll hint away.
  resizeAndSettle(window, 840, 800);
  SectionRail* rail = frame->rail();
  ASSERT_NE(rail, nullptr);
  EXPECT_TRUE(rail->compact());
  EXPECT_TRUE(allRailEntriesInView(rail));
  EXPECT_FALSE(rail->scrollHint()->isVisible());
  resizeAndSettle(window, 840, 420);
  rail = frame->rail();
  ASSERT_NE(rail, nullptr);
  EXPECT_FALSE(allRailEntriesInView(rail));
  ASSERT_TRUE(test::waitUntil([&] { return rail->scrollHint()->isVisible(); })) << "a hidden entry shows a hint";
  test::grabScreenshot(window, QStringLiteral("journey-layout-rail-short-ko"));
  QTest::mouseClick(rail->scrollHint(), Qt::LeftButton);
  test::settle();
  RailEntry* library = rail->entry(Section::library);
  auto* area = rail->findChild<QScrollArea*>();
  EXPECT_TRUE(
      area->viewport()->rect().contains(QRect(library->mapTo(area->viewport(), QPoint(0, 0)), library->size())));
  EXPECT_FALSE(rail->scrollHint()->isVisible());

  // English and dark: the same rail and reader at 840 px.
  setUiLanguage(c, UiLang::en);
  setThemeMode(c, ThemeMode::dark);
  for (const int width : {840, 480}) {
    resizeAndSettle(window, width, 720);
    ASSERT_TRUE(test::waitUntil([&] {
      ReaderPage* shownPage = shownReader(frame);
      auto* title =
          shownPage && shownPage->appBar() ? shownPage->appBar()->findChild<QAbstractButton*>("reader-title") : nullptr;
      return title && title->isVisible() && title->text().startsWith(QStringLiteral("John")) &&
             frame->findChildren<ReaderPage*>().size() == 1;
    }));
    EXPECT_TRUE(journey::crossFadeDone(window));
    test::grabScreenshot(window, QStringLiteral("journey-layout-reader-%1-en-dark").arg(width));
  }
  setThemeMode(c, ThemeMode::light);
  setUiLanguage(c, UiLang::ko);
}

TEST(JourneyLayout, LongBookNamesAndTileLabelsStayWhole) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_NO_FATAL_FAILURE(installTwoBibles(window, frame));
  frame->rail()->entry(Section::bible)->click();

  for (const UiLang lang : {UiLang::en, UiLang::zh, UiLang::ko}) {
    const QString tag = lang == UiLang::en   ? QStringLiteral("en")
                        : lang == UiLang::zh ? QStringLiteral("zh")
                                             : QStringLiteral("ko");
    SCOPED_TRACE(tag.toStdString());
    setUiLanguage(c, lang);
    setThemeMode(c, lang == UiLang::zh ? ThemeMode::dark : ThemeMode::light);
    // Deuteronomy, Song of Solomon and Lamentations in the Old Testament; 1 and 2 Thessalonians in the New.
    for (const auto& [current, books] :
         {std::pair{5, std::vector<int>{5, 22, 25}}, std::pair{52, std::vector<int>{52, 53}}}) {
      goToChapter(c, current, 1);
      ReaderPage* page = shownReader(frame);
      ASSERT_NE(page, nullptr);
      page->rebuildNow();
      auto* title = page->appBar()->findChild<QAbstractButton*>("reader-title");
      ASSERT_NE(title, nullptr);
      title->click();  // the title opens the go-to panel
      GoToPanel* panel = nullptr;
      ASSERT_TRUE(test::waitUntil([&] { return (panel = window.findChild<GoToPanel*>()) && panel->isVisible(); }));
      test::settle();
      EXPECT_TRUE(journey::crossFadeDone(window));
      for (int book : books) {
        auto* button = panel->findChild<QPushButton*>(QStringLiteral("book-%1").arg(book));
        ASSERT_NE(button, nullptr) << book;
        const auto info = std::find_if(c.state<ReaderState>().books.begin(), c.state<ReaderState>().books.end(),
                                       [&](const BookInfo& b) { return b.id == book; });
        ASSERT_NE(info, c.state<ReaderState>().books.end());
        EXPECT_EQ(button->text(), info->name) << "the whole name, not an elided or clipped one";
        button->ensurePolished();
        const int room = button->width() - 12;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), room) << info->name.toStdString();
      }
      test::grabScreenshot(*panel->window(), QStringLiteral("journey-layout-goto-%1-%2").arg(current).arg(tag));
      QTest::keyClick(panel->window(), Qt::Key_Escape);
      ASSERT_TRUE(test::waitUntil([&] {
        auto* p = window.findChild<GoToPanel*>();
        return !p || !p->isVisible();
      }));
      test::settle();
    }

    // The verse sheet's tiles: every label whole or elided within its tile, "여러 절" whole.
    goToChapter(c, kJohn, 3);
    ReaderPage* page = shownReader(frame);
    ASSERT_NE(page, nullptr);
    showVerseActionSheet(page, c, c.state<ReaderState>().rows.at(15));
    VerseActionSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = window.findChild<VerseActionSheet*>()) && sheet->isVisible(); }));
    test::settle();
    const auto tiles = sheet->findChildren<VerseActionButton*>();
    ASSERT_FALSE(tiles.isEmpty());
    for (VerseActionButton* tile : tiles) {
      EXPECT_LE(QFontMetrics(tile->labelFont()).horizontalAdvance(tile->shownLabel()), VerseActionButton::kWidth);
      EXPECT_TRUE(tile->shownLabel() == tile->text() || tile->shownLabel().endsWith(QChar(0x2026)))
          << tile->shownLabel().toStdString();
    }
    auto* several =
        sheet->findChild<VerseActionButton*>(QStringLiteral("action-") + verseActionLabel(VerseAction::select));
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->shownLabel(), several->text());
    EXPECT_TRUE(journey::crossFadeDone(window));
    test::grabScreenshot(window, QStringLiteral("journey-layout-verse-sheet-") + tag);
    QTest::keyClick(sheet, Qt::Key_Escape);
    test::waitUntil([&] {
      auto* s = window.findChild<VerseActionSheet*>();
      return !s || !s->isVisible();
    });
    test::settle();
  }
  setThemeMode(c, ThemeMode::light);
}

// A one-book Bible in USFM, Jude alone.
QString writeJude(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("jude.usfm"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(
      "\\id JUD My Jude\n\\h Jude\n\\c 1\n"
      "\\v 1 Jude, the servant of Jesus Christ, and brother of James.\n"
      "\\v 2 Mercy unto you, and peace, and love, be multiplied.\n");
  return path;
}

TEST(JourneyLibrary, LanguageNamesSizesAndAnImportedBibleReadFromItsRow) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  test::installFakePlugins();
  MainWindow window;
  HomeFrame* frame = startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_NO_FATAL_FAILURE(installTwoBibles(window, frame));

  // In English: language names, real sizes, and the newest update's title in English.
  setUiLanguage(c, UiLang::en);
  test::settle();
  ModuleManagerPage* manager = journey::shownChild<ModuleManagerPage>(window);
  ASSERT_NE(manager, nullptr);
  manager->rebuildNow();
  auto rowText = [&](const QString& name) {
    QWidget* row = manager->findChild<QWidget*>(name);
    QString all;
    if (row)
      for (auto* label : row->findChildren<QLabel*>()) all += label->text() + QLatin1Char('\n');
    return all;
  };
  EXPECT_EQ(manager->findChild<QLabel*>("module-page-title")->text(), localize("자료 관리"));
  EXPECT_NE(localize("자료 관리"), QString::fromUtf8("자료 관리"));
  // The download's real size, in megabytes with one decimal (the bundled KJV's size follows its data).
  const QRegularExpression kjvSize(QString::fromUtf8("English · [1-9][0-9]*\\.[0-9] MB"));
  EXPECT_TRUE(rowText("catalogue-en-kjv").contains(kjvSize)) << rowText("catalogue-en-kjv").toStdString();
  EXPECT_TRUE(rowText("catalogue-core").contains(QStringLiteral("Multiple languages · 8 KB")))
      << rowText("catalogue-core").toStdString();
  EXPECT_FALSE(rowText("catalogue-core").contains(QStringLiteral("0.0 MB")));
  EXPECT_TRUE(rowText("recent-updates").contains(QStringLiteral("World English Bible (WEB)")))
      << rowText("recent-updates").toStdString();
  EXPECT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-library-en"));
  setThemeMode(c, ThemeMode::dark);
  test::settle();
  EXPECT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-library-en-dark"));
  setThemeMode(c, ThemeMode::light);
  setUiLanguage(c, UiLang::ko);
  test::settle();
  manager = journey::shownChild<ModuleManagerPage>(window);
  manager->rebuildNow();
  EXPECT_TRUE(rowText("catalogue-en-kjv").contains(QRegularExpression(QString::fromUtf8("영어 · [1-9][0-9]*\\.[0-9] MB"))))
      << rowText("catalogue-en-kjv").toStdString();
  EXPECT_TRUE(rowText("recent-updates").contains(QString::fromUtf8("세계 영어 성경 (WEB)")));
  EXPECT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-library-ko"));

  // Jude alone, imported from "내 성경 가져오기".
  QTemporaryDir files;
  test::fakes().fileDialogs->openAnswers.push_back(writeJude(files));
  manager->findChild<QWidget*>("import-bible-file")->setFocus();
  QTest::mouseClick(manager->findChild<QWidget*>("import-bible-file"), Qt::LeftButton);
  ImportBibleDialog* dialog = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (dialog = window.findChild<ImportBibleDialog*>()) && dialog->isVisible(); }));
  dialog->agreeBox()->setChecked(true);
  dialog->importButton()->click();
  QWidget* row = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        manager = journey::shownChild<ModuleManagerPage>(window);
        if (!manager) return false;
        const auto rows = manager->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^my-bible-")));
        row = rows.isEmpty() ? nullptr : rows.front();
        return row && row->isVisible() && !c.state<ModuleJobState>().moduleBusy;
      },
      20000));
  const QString id = row->objectName().mid(QStringLiteral("my-bible-").size());
  // The import's result sheet, closed with "확인" as a reader would.
  QPushButton* done = nullptr;
  if (test::waitUntil(
          [&] { return (done = journey::shownChild<QPushButton>(window, QStringLiteral("run-close"))) != nullptr; }))
    done->click();
  ASSERT_TRUE(test::waitUntil(
      [&] { return journey::shownChild<QPushButton>(window, QStringLiteral("run-close")) == nullptr; }));
  test::settle();
  manager = journey::shownChild<ModuleManagerPage>(window);
  ASSERT_NE(manager, nullptr);
  row = manager->findChild<QWidget*>(QStringLiteral("my-bible-") + id);
  ASSERT_NE(row, nullptr);
  test::grabScreenshot(window, QStringLiteral("journey-library-imported-ko"));

  // Its row opens it in the reader.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
  auto& reader = c.state<ReaderState>();
  ASSERT_TRUE(test::waitUntil([&] { return reader.currentVersion && reader.currentVersion->id == id; }))
      << id.toStdString();
  EXPECT_EQ(c.section, Section::bible);
  EXPECT_EQ(frame->pushedCount(), 0);
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);

  // KJV beside it; John, which Jude alone lacks, keeps KJV's text on screen.
  setParallelBibles(c, {QStringLiteral("en-kjv")});
  goToChapter(c, kJohn, 3);
  test::settle();
  ASSERT_EQ(reader.parallels.size(), 1u);
  EXPECT_EQ(reader.parallels[0]->id, QStringLiteral("en-kjv"));
  EXPECT_TRUE(reader.rows.empty());
  page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return page->currentTextArea() && page->currentTextArea()->isSeparate(); }));
  SeparatePanes* panes = page->currentTextArea()->separatePanes();
  ASSERT_NE(panes, nullptr);
  ASSERT_NE(panes->parallelPane(0), nullptr);
  EXPECT_FALSE(panes->parallelPane(0)->showsEmptyNotice()) << "KJV's John 3 stays in view";
  EXPECT_TRUE(isParallelLinked(c)) << "the choice of linked panes is not changed behind the reader's back";
  test::grabScreenshot(window, QStringLiteral("journey-one-book-bible-ko"));
  // Back in Jude the two read together again.
  goToChapter(c, 65, 1);
  test::settle();
  EXPECT_FALSE(reader.rows.empty());
  EXPECT_TRUE(test::waitUntil([&] { return !page->currentTextArea()->isSeparate(); }));

  // The catalogue's release of the application is the program's: a newer one lights the more button.
  EXPECT_EQ(appUpdateStatus(c), AppUpdateStatus::upToDate);
  auto catalogue = *c.moduleManager->catalogue();
  catalogue.appUpdateInfo = AppUpdateInfo{};
  catalogue.appUpdateInfo->version = QStringLiteral("99.0.0");
  c.moduleManager->setCatalogue(catalogue);
  EXPECT_EQ(appUpdateStatus(c), AppUpdateStatus::available);
  EXPECT_TRUE(readerUpdateBadge(c));
}

}  // namespace
}  // namespace layout_journey
}  // namespace tarvene

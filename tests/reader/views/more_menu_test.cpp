// The reader's more-menu: its items follow the state of the moment it opens,
// entries without a screen in this build stay out, and the badges are the
// reader's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include "home/reader_host_links.h"
#include "modules/module_install.h"
#include "notes/note_links.h"
#include "core/routes.h"
#include "reader/reader_setup.h"
#include "reader/ui/reader_more_menu.h"
#include "reader/views/bookmarks_page.h"
#include "screen_fixture.h"
#include "search/search_links.h"
#include "speech/speech_controller.h"
#include "study/study_links.h"
#include "support/test_support.h"

namespace tarvene::test {
namespace {

class MoreMenuTest : public ScreenTest {
 protected:
  MoreMenuTest()
      : savedStudy(studyLinks()),
        savedSearch(searchLinks()),
        savedNotes(noteLinks()),
        savedHost(readerHostLinks()),
        savedRoutes(routeTable()) {
    routeTable().clear();
    registerReaderScreens();
    studyLinks() = StudyLinks{};
    searchLinks() = SearchLinks{};
    noteLinks() = NoteLinks{};
    readerHostLinks() = ReaderHostLinks{};
    openKjv(43, 1);
    install("web", "en", {43});
    install("rv", "es", {43});
  }
  ~MoreMenuTest() override {
    studyLinks() = savedStudy;
    searchLinks() = savedSearch;
    noteLinks() = savedNotes;
    readerHostLinks() = savedHost;
    routeTable() = savedRoutes;
  }
  static void standIn(const char* id) { routeTable().add({QString::fromLatin1(id), [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* { return new QWidget; }, {}}); }
  std::vector<ReaderMenu> entries(const ReaderMenuBadges& badges = {}) {
    std::vector<ReaderMenu> out;
    for (const auto& item : readerMenuItems(controller, badges)) out.push_back(item.entry);
    return out;
  }
  const ReaderMenuItem* find(const std::vector<ReaderMenuItem>& items, ReaderMenu entry) {
    for (const auto& item : items)
      if (item.entry == entry) return &item;
    return nullptr;
  }
  StudyLinks savedStudy;
  SearchLinks savedSearch;
  NoteLinks savedNotes;
  ReaderHostLinks savedHost;
  RouteTable savedRoutes;
};

TEST_F(MoreMenuTest, EntriesOfThisBuildInOrder) {
  EXPECT_EQ(entries(),
            (std::vector<ReaderMenu>{ReaderMenu::book, ReaderMenu::parallel, ReaderMenu::stickies, ReaderMenu::marks,
                                     ReaderMenu::present, ReaderMenu::view, ReaderMenu::modules}));
  // Entries whose screens a library provides appear once it does.
  standIn("commentary/pane");
  standIn("search/topical-index");
  standIn("home/about");
  readerHostLinks().aboutPageTitle = [] { return QStringLiteral("About"); };
  standIn("notes/list");
  standIn("dictionary/screen");
  standIn("atlas/hub");
  standIn("original/lexicon");
  readerHostLinks().screenSetsSheet = [](QWidget*, AppController&) {};
  EXPECT_EQ(entries(),
            (std::vector<ReaderMenu>{
                ReaderMenu::commentary, ReaderMenu::book, ReaderMenu::parallel, ReaderMenu::notes, ReaderMenu::stickies,
                ReaderMenu::facts, ReaderMenu::topics, ReaderMenu::dictionary, ReaderMenu::lexicon, ReaderMenu::marks,
                ReaderMenu::present, ReaderMenu::view, ReaderMenu::layouts, ReaderMenu::modules, ReaderMenu::about}));
  const auto labelled = readerMenuItems(controller, {});
  EXPECT_EQ(find(labelled, ReaderMenu::notes)->label, localize("노트"));
  EXPECT_EQ(find(labelled, ReaderMenu::layouts)->label, localize("화면 묶음"));
  // Read aloud can be stopped from here while a reading runs.
  speechController(controller).current = SpeechController::Reading{43, 1, 1};
  const auto items = readerMenuItems(controller, {});
  ASSERT_NE(find(items, ReaderMenu::listen), nullptr);
  EXPECT_EQ(find(items, ReaderMenu::listen)->label, localize("읽기 멈추기"));
  speechController(controller).current.reset();
}

// "언어 학습" stands between the chapter words and the book view once the
// section exists, and puts the language-learning section in the reader's place.
TEST_F(MoreMenuTest, LanguageStudyOpensTheLearningSection) {
  standIn("learning/chapter-words");
  EXPECT_EQ(find(readerMenuItems(controller, {}), ReaderMenu::study), nullptr) << "no learning section in the build";
  standIn("section/language");
  const auto items = readerMenuItems(controller, {});
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].entry, ReaderMenu::vocab);
  EXPECT_EQ(items[1].entry, ReaderMenu::study);
  EXPECT_EQ(items[1].label, localize("언어 학습"));
  EXPECT_EQ(items[2].entry, ReaderMenu::book);
  controller.section = Section::bible;
  int changes = 0;
  QObject::connect(&controller, &AppController::changed, [&] { ++changes; });
  runReaderMenuEntry(nullptr, shared(), ReaderMenu::study);
  EXPECT_EQ(controller.section, Section::language);
  EXPECT_GE(changes, 1);
}

// "장별 단어 추출": an English or Chinese version's words come from the learning
// bank with no vocab module; another language's chapter vocabulary needs one.
TEST_F(MoreMenuTest, TheChapterWordsEntryFollowsTheVersionsLanguage) {
  standIn("learning/chapter-vocabulary");
  EXPECT_EQ(find(readerMenuItems(controller, {}), ReaderMenu::vocab), nullptr) << "the extraction is not built in";
  standIn("learning/chapter-words");
  const auto english = readerMenuItems(controller, {});
  ASSERT_NE(find(english, ReaderMenu::vocab), nullptr);
  EXPECT_EQ(find(english, ReaderMenu::vocab)->label, localize("장별 단어 추출"));
  openBibleVersion(controller, "rv");
  EXPECT_EQ(find(readerMenuItems(controller, {}), ReaderMenu::vocab), nullptr) << "Spanish without a vocab module";
}
TEST_F(MoreMenuTest, ParallelSecondLineAndBadges) {
  auto items = readerMenuItems(controller, {});
  EXPECT_EQ(find(items, ReaderMenu::parallel)->secondLine, localize("한영·한중처럼 여러 역본을 같이"));
  EXPECT_EQ(find(items, ReaderMenu::modules)->badgeCount, 0);
  setParallelBibles(controller, {QStringLiteral("web"), QStringLiteral("rv")});
  standIn("home/about");
  readerHostLinks().aboutPageTitle = [] { return QStringLiteral("About"); };
  items = readerMenuItems(controller, ReaderMenuBadges{3, true});
  EXPECT_EQ(find(items, ReaderMenu::parallel)->secondLine, moduleTitle(controller, QStringLiteral("web")) +
                                                               QStringLiteral(" · ") +
                                                               moduleTitle(controller, QStringLiteral("rv")));
  EXPECT_EQ(find(items, ReaderMenu::modules)->badgeCount, 3);
  EXPECT_TRUE(find(items, ReaderMenu::about)->dotBadge);
  EXPECT_FALSE(find(readerMenuItems(controller, {}), ReaderMenu::about)->dotBadge);
}

// The menu is filled anew at each opening, and choosing an entry closes it
// before the entry's page opens.
TEST_F(MoreMenuTest, RebuiltAtEachOpeningAndMarksOpensTheBookmarksPage) {
  QWidget reader;
  reader.resize(600, 600);
  reader.show();
  auto shared = this->shared();
  QMenu menu(&reader);
  populateReaderMoreMenu(&menu, &reader, shared, {});
  const auto secondLine = [&] {
    auto* action = menu.findChild<QWidgetAction*>(QStringLiteral("menu-parallel"));
    return action->defaultWidget()->findChild<QLabel*>(QStringLiteral("menu-second-line"))->toolTip();
  };
  EXPECT_EQ(secondLine(), localize("한영·한중처럼 여러 역본을 같이"));
  setParallelBibles(controller, {QStringLiteral("web")});
  populateReaderMoreMenu(&menu, &reader, shared, {});
  EXPECT_EQ(menu.actions().size(), 7);
  EXPECT_EQ(secondLine(), moduleTitle(controller, QStringLiteral("web")));

  menu.popup(reader.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
  // A menu that opens over the pointer gets the release of the click that
  // opened it: that release chooses nothing; a whole click on a row does.
  QWidget* marksRow = menu.findChild<QWidgetAction*>(QStringLiteral("menu-marks"))->defaultWidget();
  bool chosen = false;
  QObject::connect(menu.findChild<QWidgetAction*>(QStringLiteral("menu-marks")), &QAction::triggered,
                   [&] { chosen = true; });
  QTest::mouseRelease(marksRow, Qt::LeftButton, {}, marksRow->rect().center());
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(menu.isVisible());
  for (QAction* action : menu.actions())
    if (action->objectName() == QStringLiteral("menu-marks")) action->trigger();
  EXPECT_FALSE(menu.isVisible());
  // Without a frame the page is a window of its own.
  QWidget* page = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (qobject_cast<BookmarksPage*>(w) || w->findChild<BookmarksPage*>())) page = w;
  ASSERT_NE(page, nullptr);
  page->close();
}

// "노트" opens the list of all notes with a back button over the reader, and
// "화면 묶음" opens the screen-sets sheet over the reader.
TEST_F(MoreMenuTest, NotesAndScreenSetsOpenTheirScreensOverTheReader) {
  QWidget reader;
  bool notesWithBack = false;
  QWidget* sheetContext = nullptr;
  routeTable().add({QStringLiteral("notes/list"),
                    [&](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* {
                      notesWithBack = true;  // the pushed list, with its back button
                      auto* page = new QWidget;
                      page->setObjectName(QStringLiteral("fake-notes-page"));
                      return page;
                    },
                    {}});
  readerHostLinks().screenSetsSheet = [&](QWidget* context, AppController&) { sheetContext = context; };
  auto shared = this->shared();
  runReaderMenuEntry(&reader, shared, ReaderMenu::notes);
  EXPECT_TRUE(notesWithBack);
  QWidget* opened = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("fake-notes-page")) opened = w;
  ASSERT_NE(opened, nullptr);
  opened->close();
  runReaderMenuEntry(&reader, shared, ReaderMenu::layouts);
  EXPECT_EQ(sheetContext, &reader);
}

}  // namespace
}  // namespace tarvene::test

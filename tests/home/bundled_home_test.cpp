// The home frame on real data: the bundled King James Version installed
// through the registry, opened by the reader, and the
// user's notes and stickies in a user database (skipped when the bundled
// library was not built).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUrl>

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/theme.h"
#include "home/home_cards.h"
#include "home/home_dashboard.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/home_setup.h"
#include "home/section_navigation.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Each test starts with the King James Version installed and current, John 3 as the last place
// read, one note and two stickies in an in-memory user database, and the home section chosen. A
// fatal assertion or a skip in SetUp keeps the test body from running, so the tests use the
// controller without checking it.
class BundledHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::bundledController(http, dir.path());
    if (!controller) TARVENE_SKIP_WITHOUT_DATA("the bundled module library was not built");
    AppComposition composition;
    linkHome(composition);  // the program's own wiring of the home frame
    setUiLang(UiLang::ko);
    attachReader(*controller);
    ASSERT_TRUE(test::installBundled(*controller, {"en-kjv"}));
    ASSERT_TRUE(controller->state<ReaderState>().currentVersion);

    // This one instant serves as the database's clock and as the stickies' dates, so the times in
    // the data differ only by the offset given below and not by how fast the set-up runs.
    const QDateTime now = QDateTime::currentDateTime();
    controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [now] { return now; });
    Note note = initNote();
    note.title = QStringLiteral("주일 설교 준비");
    note.body = QStringLiteral("요 3:16 하나님의 사랑\n독생자를 주셨으니");
    controller->userDatabase->writeNoteRow(note, {});
    controller->userDatabase->upsertSticky(
        initSticky(43, 3, 16, StickyColor::yellow, QStringLiteral("외울 말씀"), std::nullopt, std::nullopt, now, now));
    controller->userDatabase->upsertSticky(initSticky(19, 23, 1, StickyColor::green,
                                                      QStringLiteral("목자 되신 하나님을 묵상하기"), std::nullopt,
                                                      std::nullopt, now.addSecs(-60), now.addSecs(-60)));
    // The section is set after the navigation, so the frames start on home even if going to the
    // chapter changed it.
    goToChapter(*controller, 43, 3);
    controller->section = Section::home;
  }
  // Theme and language are shared by the whole process, not held by the controller, so the values
  // a test sets would carry over into the next one.
  void TearDown() override {
    applyTheme(buildAppTheme(Brightness::light));
    setUiLang(UiLang::ko);
  }

  // Gives an empty string when no label has that name, so a missing label shows up as a failed
  // comparison and not as a null dereference.
  static QString labelText(QWidget& root, const char* name) {
    auto* l = root.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
  }

  // Members are destroyed in reverse order: the controller is released first, then the network
  // manager it was given, and the directory holding its files last.
  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
};

TEST_F(BundledHomeTest, OpensOnTheHomeSectionWithRealCards) {
  HomeFrame frame(controller);
  frame.resize(1280, 900);
  frame.show();
  frame.rebuildNow();
  QApplication::processEvents();
  ASSERT_FALSE(frame.readerOnly());
  auto* dashboard = qobject_cast<HomeDashboard*>(frame.page());
  ASSERT_TRUE(dashboard);

  // The verse is worked out from the dashboard's own time. A fresh clock reading could fall on the
  // next day if midnight passed after the page was built.
  const auto verse = verseOfTheDay(*controller, dashboard->now());
  ASSERT_TRUE(verse);
  EXPECT_EQ(labelText(*dashboard, "daily-verse-text"), verse->text);
  EXPECT_TRUE(labelText(*dashboard, "daily-verse-ref").contains(QStringLiteral("KJV")));

  QWidget* cont = dashboard->card(HomeCardId::continueReading);
  ASSERT_TRUE(cont);
  // The heading must equal one whole label, so the list itself is searched; the verse text is only
  // part of a label, so the joined string is searched.
  QStringList texts;
  for (auto* l : cont->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("요한복음 3장"))) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.join('|').contains(QStringLiteral("There was a man of the Pharisees")));
  EXPECT_TRUE(dashboard->card(HomeCardId::recentNotes)->findChild<QWidget*>("recent-note"));
  EXPECT_EQ(dashboard->card(HomeCardId::stickies)->findChildren<QWidget*>("sticky-tile").size(), 2);
}

TEST_F(BundledHomeTest, FrameScreenshotsAtTheLayoutWidths) {
  // 839: bottom bar; 840 and 1099: compact rail; 1100: full rail.
  const struct {
    // Both rail forms count as true, so 1099 and 1100 expect the same flags and differ only in
    // their screenshots.
    int width;
    bool rail, bar;
  } widths[] = {{839, false, true}, {840, true, false}, {1099, true, false}, {1100, true, false}};
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    reloadBookList(*controller);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        HomeFrame frame(controller);
        frame.resize(w.width, 1000);
        frame.show();
        frame.rebuildNow();
        QApplication::processEvents();
        EXPECT_EQ(frame.rail() != nullptr, w.rail);
        EXPECT_EQ(frame.bottomBar() != nullptr, w.bar);
        // Language, brightness and width are all in the name, which keeps the 2 × 2 × 4 = 16
        // images apart.
        test::grabScreenshot(frame, QStringLiteral("home_frame_kjv_%1_%2_%3")
                                        .arg(uiLangCode(lang))
                                        .arg(brightness == Brightness::dark ? "dark" : "light")
                                        .arg(w.width));
      }
    }
  }
}

}  // namespace
}  // namespace tarvene

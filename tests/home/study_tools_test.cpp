// Screen sets (their stored form, the order in which a set is applied, the
// sheet and its name dialog), the study-tool entries and their lookup of the
// original-language Bibles, and the help page, on the bundled module library
// where the reader's versions matter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "home/help_page.h"
#include "home/settings_page.h"
#include "home/home_frame.h"
#include "core/app_actions.h"
#include "core/routes.h"
#include "notes/notes_setup.h"
#include "reader/reader_setup.h"
#include "search/search_setup.h"
#include "home/screen_sets_sheet.h"
#include "home/study_tools.h"
#include "modules/module_install.h"
#include "notes/note_links.h"
#include "reader/data/navigation.h"
#include "reader/data/original_text_bible.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/data/screen_sets.h"
#include "reader/reader_state.h"
#include "reader/views/version_compare_page.h"
#include "search/search_host.h"
#include "search/search_links.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// The literals hold Korean text as UTF-8 bytes, so they are decoded explicitly.
QString u(const char* text) { return QString::fromUtf8(text); }

// ---- The stored form ----

TEST(ScreenSetStorage, ReadsEveryValidFormAndNothingOfAMalformedList) {
  // Expected values are written in member order: name, Bible, parallels, showGuide, fontScale,
  // showRuby, showStickies. The rows show that decoding is all or nothing: one element without a
  // name, or one member of the wrong type, gives an empty list even when the other elements are
  // good. A missing or null Bible is valid and means none.
  const struct {
    const char* name;
    const char* stored;
    std::vector<ScreenSet> expected;
  } cases[] = {
      {"full",
       R"([{"name":"설교","bible":"en-kjv","parallels":["en-web","es-rv1909"],"showGuide":false,"fontScale":1.25,"showRuby":false,"showStickies":false}])",
       {{u("설교"), u("en-kjv"), {u("en-web"), u("es-rv1909")}, false, 1.25, false, false}}},
      {"absent members take their defaults", R"([{"name":"a"}])", {{u("a"), std::nullopt, {}, true, 1.0, true, true}}},
      {"null Bible, integer scale",
       R"([{"name":"a","bible":null,"fontScale":2}])",
       {{u("a"), std::nullopt, {}, true, 2.0, true, true}}},
      {"legacy single parallel",
       R"([{"name":"옛","bible":"en-kjv","parallel":"en-web"}])",
       {{u("옛"), u("en-kjv"), {u("en-web")}, true, 1.0, true, true}}},
      {"parallels win over the legacy member",
       R"([{"name":"a","parallels":[],"parallel":"en-web"}])",
       {{u("a"), std::nullopt, {}, true, 1.0, true, true}}},
      {"an element without name hides every set", R"([{"name":"a"},{"bible":"en-kjv"}])", {}},
      {"name not a string", R"([{"name":3}])", {}},
      {"parallels not all strings", R"([{"name":"a","parallels":["en-web",1]}])", {}},
      {"switch not a boolean", R"([{"name":"a","showRuby":"yes"}])", {}},
      {"scale not a number", R"([{"name":"a","fontScale":"1.2"}])", {}},
      {"not a list", R"({"name":"a"})", {}},
      {"not JSON", "[{", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-fatal check, so one wrong row does not keep the later rows from being tried.
    EXPECT_EQ(decodeScreenSets(QString::fromUtf8(c.stored)), c.expected);
  }
}

TEST(ScreenSetStorage, WritesTheMembersInTheirOrderAndReadsThemBack) {
  const std::vector<ScreenSet> sets{{u("묵상"), std::nullopt, {u("en-web")}, true, 1.15, false, true},
                                    {u("설교"), u("en-kjv"), {}, false, 1.0, true, false}};
  const QString text = encodeScreenSets(sets);
  // Compares the text itself, since this is what the settings keep: members in a fixed order, null
  // for no Bible, and a whole scale written as 1.0 and not as 1.
  EXPECT_EQ(text, u(R"([{"name":"묵상","bible":null,"parallels":["en-web"],"showGuide":true,"fontScale":1.15,)"
                    R"("showRuby":false,"showStickies":true},{"name":"설교","bible":"en-kjv","parallels":[],)"
                    R"("showGuide":false,"fontScale":1.0,"showRuby":true,"showStickies":false}])"));
  // Reading back what was written must give equal sets, including the missing Bible and the scale
  // 1.15.
  EXPECT_EQ(decodeScreenSets(text), sets);
}

// ---- On the bundled library ----

class BundledStudyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUiLang(UiLang::ko);
    controller = test::bundledController(http, dir.path());
    // A skip in SetUp keeps the test body from running, but TearDown still runs. It then finds no
    // controller and returns, as nothing has been saved yet.
    if (!controller) GTEST_SKIP() << "the bundled module library was not built";
    // The tables are shared by the whole process. They are copied before the linking and
    // registering below changes them, so TearDown can bring back exactly what stood before.
    savedRoutes_ = routeTable();
    savedActions_ = actionTable();
    savedSearch_ = searchLinks();
    savedNotes_ = noteLinks();
    linkStudyTools();
    // What the program's set-ups give the tools and the help page: the reader's
    // screens and actions, the frame's, the search's and the notes' actions.
    registerReaderScreens();
    registerReaderActions();
    registerFrameActions();
    registerSearchActions();
    registerNoteActions();
    // These two sections get routes that build a blank widget, which is enough where a case needs
    // the section but not its content.
    for (Section section : {Section::bible, Section::search})
      routeTable().add({sectionRoute(section),
                        [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* { return new QWidget; },
                        {}});
    attachReader(*controller);
    // Counts every change signal. Cases compare it with a value read just before their own step,
    // because the preparation may signal too.
    QObject::connect(controller.get(), &AppController::changed, [this] { ++notifications; });
  }
  void TearDown() override {
    if (!controller) return;
    routeTable() = savedRoutes_;
    actionTable() = savedActions_;
    searchLinks() = savedSearch_;
    noteLinks() = savedNotes_;
    // The screenshot cases end on the dark theme, so the light one is set again for whatever runs
    // next.
    applyTheme(buildAppTheme(Brightness::light));
    setUiLang(UiLang::ko);
  }
  void install(std::initializer_list<const char*> ids) { ASSERT_TRUE(test::installBundled(*controller, ids)); }
  QString current() {
    const auto& v = controller->state<ReaderState>().currentVersion;
    // An empty string stands for no open Bible, so cases can compare ids without checking for null
    // first.
    return v ? v->id : QString();
  }
  // Every screen the entries can open, recorded instead of opened.
  void fillEveryScreen() {
    // With these routes present, an entry is no longer left out for want of its screen, so what
    // remains to decide the list is the installed modules.
    for (const char* id : {"atlas/hub", "articles/library", "learning/chapter-vocabulary", "search/topical-index",
                           "original/grammar-search", "original/lexicon", "dictionary/screen", "reader/book-page",
                           "notes/editor", "reader/version-compare", "section/language", "section/plan"}) {
      const QString route = QString::fromLatin1(id);
      routeTable().add({route,
                        [this, route](const std::shared_ptr<AppController>&, const RouteArgs& args) -> QWidget* {
                          opened << route + QLatin1Char(' ') + args.text;
                          return nullptr;
                        },
                        {}});
    }
    // Listening is an action and not a screen, so it goes into the action table and not among the
    // routes above.
    actionTable().add({QStringLiteral("action-listen"), QStringLiteral("소리 내어 읽기 / 멈추기"), {}, {}, {},
                       [this](QWidget*, const std::shared_ptr<AppController>&) { opened << "listen"; }});
  }
  // Keeps the order in which the tools are offered, so comparing the list checks the sequence as
  // well as the members.
  QStringList keys() {
    QStringList out;
    for (const StudyToolEntry& e : studyToolEntries(*controller)) out << e.key;
    return out;
  }

  // Members are destroyed in reverse order, so the network manager and the folder, both handed to
  // the controller when it is made, outlive it.
  QNetworkAccessManager http;
  QTemporaryDir dir;
  std::shared_ptr<AppController> controller;
  int notifications = 0;
  QStringList opened;

 private:
  RouteTable savedRoutes_;
  ActionTable savedActions_;
  SearchLinks savedSearch_;
  NoteLinks savedNotes_;
};

TEST_F(BundledStudyTest, SavingKeepsTheArrangementAndMovesAReusedNameToTheEnd) {
  install({"en-kjv", "en-web", "es-rv1909"});
  openBibleVersion(*controller, "en-kjv");
  setParallelVersions(*controller, {"en-web"});
  controller->settings().setDouble("fontScale", 1.3);
  controller->settings().setBool("showRuby", false);
  // Stores en-kjv with the one parallel en-web, the scale 1.3 and ruby switched off. The later
  // save under this name has to replace all of it.
  saveCurrentScreenSet(*controller, u("설교"));
  setParallelVersions(*controller, {});
  saveCurrentScreenSet(*controller, u("묵상"));
  setParallelVersions(*controller, {"es-rv1909", "en-web"});
  const int before = notifications;
  // Before this call the list is 설교, 묵상. Saving 설교 again removes the old entry and appends the new
  // one, which leaves 묵상, 설교.
  saveCurrentScreenSet(*controller, u("설교"));
  // Replacing a set is one change to its listeners, not a removal followed by an addition.
  EXPECT_EQ(notifications, before + 1);

  const auto sets = savedScreenSets(*controller);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].name, u("묵상"));
  EXPECT_TRUE(sets[0].parallels.isEmpty());
  // The guide and sticky switches were not set in this case, so they are saved with their default,
  // on. The parallels keep the order in which they were chosen.
  EXPECT_EQ(sets[1], (ScreenSet{u("설교"), u("en-kjv"), {"es-rv1909", "en-web"}, true, 1.3, false, true}));

  deleteScreenSet(*controller, u("묵상"));
  ASSERT_EQ(savedScreenSets(*controller).size(), 1u);
  EXPECT_EQ(savedScreenSets(*controller)[0].name, u("설교"));
}

TEST_F(BundledStudyTest, ASetWhoseBibleIsAParallelEmptiesTheParallelsFirst) {
  install({"en-kjv", "en-web", "es-rv1909"});
  openBibleVersion(*controller, "en-kjv");
  setParallelVersions(*controller, {"en-web", "es-rv1909"});
  // Held across the call below, so the old version object can still be asked whether it was closed
  // and be told apart from the one opened in its place.
  const auto spanish = findParallel(*controller, "es-rv1909");
  ASSERT_TRUE(spanish);

  const int before = notifications;
  // The set's Bible, en-web, is a parallel at this moment, while the present Bible, en-kjv, is to
  // become one. The two trade places, and es-rv1909 is a parallel both before and after.
  applyScreenSet(*controller, {u("s"), u("en-web"), {"es-rv1909", "en-kjv"}, false, 1.25, false, false});
  EXPECT_EQ(current(), "en-web");
  EXPECT_EQ(parallelIds(*controller), (QStringList{"es-rv1909", "en-kjv"}));
  // The Spanish parallel was closed with the others before the set's Bible
  // opened, and the set's parallels were opened afresh.
  EXPECT_FALSE(spanish->isOpen());
  EXPECT_NE(findParallel(*controller, "es-rv1909"), spanish);
  EXPECT_TRUE(findParallel(*controller, "es-rv1909")->isOpen());
  // The switches are read with a default of true, so false can only be a stored value. The scale
  // is read with 1.0 for the same reason.
  EXPECT_FALSE(controller->settings().flag("showGuide", true));
  EXPECT_DOUBLE_EQ(controller->settings().real("fontScale", 1.0), 1.25);
  EXPECT_FALSE(controller->settings().flag("showRuby", true));
  EXPECT_FALSE(controller->settings().flag("showStickies", true));
  // Applying touches several settings and versions, so only a rise in the count is required, not a
  // number.
  EXPECT_GT(notifications, before);
}

TEST_F(BundledStudyTest, ASetWithoutAnInstalledBibleKeepsTheCurrentVersion) {
  install({"en-kjv", "en-web", "es-rv1909"});
  openBibleVersion(*controller, "en-kjv");
  // Ids that cannot be shown are dropped without disturbing the others: one that is not installed,
  // as in en-web, ko-none giving en-web, and the current Bible itself, as in en-kjv, es-rv1909
  // giving es-rv1909.
  const struct {
    const char* name;
    std::optional<QString> bible;
    QStringList parallels;
    QStringList expected;
  } cases[] = {
      {"no Bible, two parallels", std::nullopt, {"en-web", "es-rv1909"}, {"en-web", "es-rv1909"}},
      {"a Bible that is not installed", u("ko-none"), {"en-web", "ko-none"}, {"en-web"}},
      {"the current Bible itself among the parallels", u("en-kjv"), {"en-kjv", "es-rv1909"}, {"es-rv1909"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one controller, so each starts from the parallels the row before it left and
    // has to replace them.
    applyScreenSet(*controller, {u("s"), c.bible, c.parallels, true, 1.0, true, true});
    EXPECT_EQ(current(), "en-kjv");
    EXPECT_EQ(parallelIds(*controller), c.expected);
  }
}

TEST_F(BundledStudyTest, SubtitleJoinsTheTitlesAndTheScale) {
  install({"en-kjv", "en-web"});
  const QString kjv = moduleTitle(*controller, "en-kjv");
  const QString web = moduleTitle(*controller, "en-web");
  // If the title were just the id, the checks below could not tell a title from a fallback to the
  // id.
  ASSERT_NE(kjv, "en-kjv") << "the catalogue's title";
  EXPECT_EQ(screenSetSubtitle(*controller, {u("a"), u("en-kjv"), {"en-web"}, true, 1.25, true, true}),
            kjv + " · + " + web + u(" · 글자 125%"));
  // Without a Bible both its title and the separator after it fall away, so the line begins with
  // the plus sign.
  EXPECT_EQ(screenSetSubtitle(*controller, {u("a"), std::nullopt, {"en-web"}, true, 1.0, true, true}),
            "+ " + web + u(" · 글자 100%"));
  // Halves round away from zero.
  EXPECT_EQ(screenSetSubtitle(*controller, {u("a"), std::nullopt, {}, true, 0.125, true, true}), u("글자 13%"));
  // Right after a start no catalogue is loaded: the open versions name
  // themselves, and the other installed ones by their files' own titles, not their ids.
  openBibleVersion(*controller, "en-kjv");
  // The title of en-web was read while the catalogue was loaded, and the same text is expected now
  // that it is gone.
  controller->moduleManager->setCatalogue(std::nullopt);
  EXPECT_EQ(screenSetSubtitle(*controller, {u("a"), u("en-kjv"), {"en-web"}, true, 1.0, true, true}),
            controller->state<ReaderState>().currentVersion->titleIn("ko") + " · + " + web + u(" · 글자 100%"));
  setUiLang(UiLang::en);
  // The scale is always part of the line. With neither Bible nor parallels it stands alone,
  // without a separator.
  EXPECT_EQ(screenSetSubtitle(*controller, {u("a"), std::nullopt, {}, true, 1.25, true, true}), "Text 125%");
}

TEST_F(BundledStudyTest, SheetAppliesDeletesAndSavesThroughTheNameDialog) {
  install({"en-kjv", "en-web"});
  openBibleVersion(*controller, "en-kjv");
  ScreenSetsSheetContent sheet(*controller);
  // With nothing saved the sheet holds no set rows, only the row for adding one.
  EXPECT_EQ(sheet.findChild<ListRow*>("screen-set-0"), nullptr);
  ASSERT_NE(sheet.findChild<ListRow*>("screen-set-add"), nullptr);

  // Blanks save nothing; the field starts with the next number.
  auto* dialog = sheet.openNameDialog();
  EXPECT_EQ(dialog->field()->text(), u("화면 1"));
  dialog->field()->setText("   ");
  dialog->findChild<QPushButton*>("screen-set-save")->click();
  // Lets the work queued by closing the dialog run before the result is read. The same call
  // follows each closing below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(savedScreenSets(*controller).empty());

  // Enter in the field saves the trimmed name.
  dialog = sheet.openNameDialog();
  // The blanks at both ends are dropped and the one between the words stays.
  dialog->field()->setText(u("  설교 준비  "));
  QTest::keyClick(dialog->field(), Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(savedScreenSets(*controller).size(), 1u);
  EXPECT_EQ(savedScreenSets(*controller)[0].name, u("설교 준비"));
  // Brings the rows up to date at once. Rows are looked up by name again after each rebuild, since
  // an earlier pointer may no longer be valid.
  sheet.rebuildNow();
  auto* row = sheet.findChild<ListRow*>("screen-set-0");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->titleLabel()->text(), u("설교 준비"));

  // Cancel saves nothing, and the next number counts the saved set.
  dialog = sheet.openNameDialog();
  // The suggestion is the number of saved sets plus one: 1 with none saved, 2 now.
  EXPECT_EQ(dialog->field()->text(), u("화면 2"));
  dialog->findChild<QPushButton*>("screen-set-cancel")->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(savedScreenSets(*controller).size(), 1u);

  // A tap applies the set and asks the sheet to close.
  openBibleVersion(*controller, "en-web");
  bool applied = false;
  QObject::connect(&sheet, &ScreenSetsSheetContent::applied, [&applied] { applied = true; });
  QTest::mouseClick(sheet.findChild<ListRow*>("screen-set-0"), Qt::LeftButton);
  EXPECT_TRUE(applied);
  EXPECT_EQ(current(), "en-kjv");

  sheet.findChild<QToolButton*>("screen-set-delete-0")->click();
  sheet.rebuildNow();
  EXPECT_TRUE(savedScreenSets(*controller).empty());
  EXPECT_EQ(sheet.findChild<ListRow*>("screen-set-0"), nullptr);

  // A list with an element lacking "name" shows no sets.
  controller->settings().setString("layouts", R"([{"name":"a"},{"bible":"en-kjv"}])");
  sheet.rebuildNow();
  EXPECT_EQ(sheet.findChild<ListRow*>("screen-set-0"), nullptr);
}

TEST_F(BundledStudyTest, AScreenSetNamedWithMarkupShowsItsNameAsTyped) {
  install({"en-kjv"});
  openBibleVersion(*controller, "en-kjv");
  ScreenSetsSheetContent sheet(*controller);
  // One name looks like a tag and the other also holds an entity, so a label that interpreted
  // markup would alter both.
  for (const QString& name : {QStringLiteral("<b>x</b>"), QStringLiteral("a &amp; <i>b</i>")}) {
    SCOPED_TRACE(name.toStdString());
    auto* dialog = sheet.openNameDialog();
    dialog->field()->setText(name);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  sheet.rebuildNow();
  for (const char* row : {"screen-set-0", "screen-set-1"}) {
    SCOPED_TRACE(row);
    auto* shown = sheet.findChild<ListRow*>(row);
    ASSERT_NE(shown, nullptr);
    // A QLabel left at its automatic format would take "<b>x</b>" for rich text and show only a
    // bold x.
    EXPECT_EQ(shown->titleLabel()->textFormat(), Qt::PlainText);
  }
  QStringList titles{sheet.findChild<ListRow*>("screen-set-0")->titleLabel()->text(),
                     sheet.findChild<ListRow*>("screen-set-1")->titleLabel()->text()};
  // Sorted so the check does not depend on the order of the rows. "<" comes before "a", which
  // gives the order expected below.
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"<b>x</b>", "a &amp; <i>b</i>"}));
}

TEST_F(BundledStudyTest, TheSheetGrowsWithItsRowsAndClosesWhenASetIsApplied) {
  install({"en-kjv", "en-web"});
  QWidget window;
  window.resize(900, 700);
  window.show();
  // The sheet stays open while the test goes on, so the task is started without being awaited.
  spawn(showScreenSetsSheet(&window, *controller));
  auto* sheet = window.findChild<BottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  QCoreApplication::processEvents();
  // The height with no sets saved, measured after the pending events have laid out the panel.
  const int before = sheet->panel()->height();
  saveCurrentScreenSet(*controller, u("설교"));
  saveCurrentScreenSet(*controller, u("묵상"));
  // Nothing asks the open sheet to rebuild, so it has to notice the two saves itself. Its growth
  // comes through the event loop, hence the wait.
  ASSERT_TRUE(test::waitUntil([&] { return sheet->panel()->height() > before + 40; }));
  // Becomes null when the sheet is destroyed, which is how the test sees that it closed.
  QPointer<BottomSheet> open(sheet);
  QTest::mouseClick(sheet->findChild<ListRow*>("screen-set-1"), Qt::LeftButton);
  EXPECT_TRUE(test::waitUntil([&] { return !open; }));
}

TEST_F(BundledStudyTest, SheetScreenshots) {
  install({"en-kjv", "en-web", "es-rv1909"});
  // One set has a Bible and two parallels and the other has no Bible, so the pictures show both
  // forms of the subtitle.
  saveScreenSets(*controller, {{u("주일 설교 준비"), u("en-kjv"), {"en-web", "es-rv1909"}, true, 1.25, true, true},
                               {u("아침 묵상"), std::nullopt, {"en-web"}, false, 1.0, true, false}});
  for (auto lang : {UiLang::ko, UiLang::en}) {
    // Language and theme are set before the widgets are built, so each picture is made from fresh
    // widgets in that combination.
    setUiLang(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      QWidget window;
      window.resize(720, 520);
      window.show();
      ScreenSetsSheetContent sheet(*controller, &window);
      // A child widget does not paint a background by default, so the theme's background is asked
      // for explicitly.
      sheet.setAutoFillBackground(true);
      sheet.resize(640, 360);
      sheet.show();
      // Gives names such as "screen_sets_sheet_ko_dark", so the four combinations do not overwrite
      // one another.
      const QString tag = uiLangCode(lang) + (brightness == Brightness::dark ? "_dark" : "_light");
      test::grabScreenshot(sheet, "screen_sets_sheet_" + tag);
      auto* dialog = sheet.openNameDialog();
      dialog->adjustSize();
      test::grabScreenshot(*dialog, "screen_set_name_dialog_" + tag);
      // Closes the dialog before the sheet and the window it belongs to go out of scope.
      dialog->reject();
    }
  }
}

// ---- Study tools ----

TEST_F(BundledStudyTest, WithNoModulesTheNineAlwaysOfferedToolsInOrder) {
  fillEveryScreen();
  EXPECT_EQ(keys(), (QStringList{"study-tool-atlas", "study-tool-topics", "study-tool-map", "study-tool-compare",
                                 "study-tool-language", "study-tool-book-page", "study-tool-listen",
                                 "study-tool-sermon", "study-tool-screen-sets"}));
  const auto entries = studyToolEntries(*controller);
  EXPECT_EQ(entries[0].title, u("인물·지명·연표"));
  EXPECT_EQ(entries[0].subtitle, u("사람·장소·사건과 가족 관계, 나오는 절"));
  setUiLang(UiLang::en);
  // Entries are made in the language of the moment, so the list is asked for again after the
  // switch. Index 8 is the last of the nine.
  EXPECT_EQ(studyToolEntries(*controller)[8].title, "Screen sets");
}

TEST_F(BundledStudyTest, TheBundledModulesAddGrammarSearchLexiconAndDictionary) {
  fillEveryScreen();
  install({"en-kjv", "hbo-oshb", "grc-sblgnt", "lexicon-strongs", "dict-bdb"});
  // The modules add three entries, grammar, lexicon and dictionary, between the comparison and the
  // language tool, which makes twelve. The nine others keep their relative order.
  EXPECT_EQ(keys(),
            (QStringList{"study-tool-atlas", "study-tool-topics", "study-tool-map", "study-tool-compare",
                         "study-tool-grammar", "study-tool-lexicon", "study-tool-dictionary", "study-tool-language",
                         "study-tool-book-page", "study-tool-listen", "study-tool-sermon", "study-tool-screen-sets"}));
  // The first six go to the search page's start panel.
  const auto host = controllerSearchHost(*controller);
  const auto tools = host->studyTools();
  // Guards the index below. Counting from 0 in the order above, 4 is the grammar search, the first
  // entry that depends on a module.
  ASSERT_GE(tools.size(), 6u);
  EXPECT_EQ(tools[4].title, u("원어 문법 검색"));
}

TEST_F(BundledStudyTest, OnlyTheScreensOfThisBuildAreOffered) {
  // The version comparison and the book-page view come with the reader, the
  // sheet with the home; the others join when their routes are registered.
  install({"en-kjv", "hbo-oshb", "lexicon-strongs"});
  // The Hebrew text and the lexicon are installed, yet grammar search and lexicon are missing
  // because no route for them is registered. Such a tool needs both its module and its screen.
  EXPECT_EQ(keys(), (QStringList{"study-tool-compare", "study-tool-book-page", "study-tool-screen-sets"}));
}

TEST_F(BundledStudyTest, OriginalTextBibleFoundPerTestamentAndCachedUntilModulesChange) {
  // Book numbers run through the whole Bible: 1 lies in the Old Testament, 40 and 43 in the New.
  EXPECT_EQ(originalTextBibleForBook(*controller, 1), nullptr);
  install({"en-kjv", "grc-sblgnt"});
  EXPECT_EQ(originalTextBibleForBook(*controller, 1), nullptr) << "a Greek New Testament alone has no Genesis";
  const auto greek = originalTextBibleForBook(*controller, 40);
  ASSERT_TRUE(greek);
  EXPECT_EQ(greek->id, "grc-sblgnt");
  // The same object comes back, so the second call was answered from the cache.
  EXPECT_EQ(originalTextBibleForBook(*controller, 40), greek) << "opened once";
  const auto& cache = controller->state<OriginalTextBibleCache>().byModule;
  ASSERT_TRUE(cache.contains("en-kjv"));
  // The key is present with an empty value, which differs from a missing key: the module was
  // looked at and found unsuitable, so it need not be opened again.
  EXPECT_FALSE(cache.at("en-kjv").has_value()) << "other languages are none, remembered";

  install({"hbo-oshb"});
  // The pointer taken before the install is still held here, so the old version can be asked about
  // its state.
  EXPECT_FALSE(greek->isOpen()) << "an install closes the cached versions";
  const auto hebrew = originalTextBibleForBook(*controller, 1);
  ASSERT_TRUE(hebrew);
  EXPECT_EQ(hebrew->id, "hbo-oshb");
  // The Greek text is found again after its cached version was closed, so the lookup opens it
  // anew.
  EXPECT_EQ(originalTextBibleForBook(*controller, 43)->id, "grc-sblgnt");
}

// The comparison page over the installed versions, at the flashed verse or else the chapter's first.
TEST_F(BundledStudyTest, CompareOpensTheFlashedVerseElseVerseOne) {
  install({"en-kjv"});
  goToChapter(*controller, 43, 3);
  controller->section = Section::home;
  HomeFrame frame(controller);
  frame.resize(1200, 800);
  frame.show();
  frame.rebuildNow();
  // Runs the compare entry as a tap would, reads the first verse number on the page it pushes, and
  // pops that page so the next call starts from the same frame.
  auto compare = [&] {
    for (const StudyToolEntry& e : studyToolEntries(*controller))
      if (e.key == "study-tool-compare") e.action(frame.page());
    // The page may stand inside the holder that remakes it in a new UI language.
    QWidget* top = frame.topPage();
    auto* page = qobject_cast<VersionComparePage*>(top);
    if (!page && top) page = top->findChild<VersionComparePage*>();
    // Stays empty when no comparison page or no row turned up, so the check reports a plain
    // mismatch and nothing is read from an empty list.
    std::optional<int> verse;
    if (page && !page->rows().empty() && !page->rows().front().entries.empty())
      verse = page->rows().front().entries.front().first;
    frame.pop();
    return verse;
  };
  controller->state<ReaderState>().flashVerse.reset();
  EXPECT_EQ(compare(), 1);
  // John 3 is open, so 16 must now come from the flashed verse and not from the start of the
  // chapter.
  controller->state<ReaderState>().flashVerse = 16;
  EXPECT_EQ(compare(), 16);
}

// ---- Help page ----

// The help page as it stands once shown: the sections below its first view
// come in after that view has painted.
void showWhole(HelpPage& page, QSize size = QSize(1200, 800)) {
  page.resize(size);
  page.show();
  // The page has to be shown first, since its later sections wait for a paint. The check needs a
  // function returning void, so cases call this helper for its effect alone.
  ASSERT_TRUE(test::waitUntil([&] { return page.complete(); }));
  test::settle();
}

TEST_F(BundledStudyTest, HelpPageCentresAn820PixelColumn) {
  fillEveryScreen();
  HelpPage page(*controller, {});
  page.resize(1200, 800);
  page.show();
  QCoreApplication::processEvents();
  // The column and the quick links belong to the first view, so this case need not wait for the
  // whole page.
  QWidget* column = page.column();
  auto* viewport = page.findChild<QScrollArea*>()->viewport();
  const QPoint left = column->mapTo(viewport, QPoint(0, 0));
  EXPECT_EQ(column->width(), 820);
  // Compares the left margin with the right one, which is the viewport's width less the column's
  // right edge. A 1200 pixel viewport gives 190 on each side, and an odd remainder may differ by
  // one.
  EXPECT_NEAR(left.x(), viewport->width() - (left.x() + column->width()), 1);
  // The quick links show the always-offered tools.
  EXPECT_EQ(page.findChild<StudyToolLinks*>()->findChildren<QToolButton*>().size(), 9);
}

TEST_F(BundledStudyTest, HelpPageTranslatesEverythingButTheKeys) {
  setUiLang(UiLang::en);
  HelpPage page(*controller, {});
  // The first view shows the first topics at once, the rest once painted.
  EXPECT_FALSE(page.findChildren<QWidget*>("help-topic").isEmpty());
  // The shortcuts lie below the first view, so they do not exist until the page has been painted.
  EXPECT_EQ(page.findChild<QWidget*>("help-shortcuts"), nullptr);
  showWhole(page);
  QStringList keyTexts;
  for (auto* key : page.findChildren<QLabel*>("help-shortcut-key")) keyTexts << key->text();
  ASSERT_GE(keyTexts.size(), 3);
  EXPECT_EQ(keyTexts.first(), "Ctrl+F");
  EXPECT_TRUE(keyTexts.contains("F1"));
  EXPECT_EQ(keyTexts[keyTexts.size() - 2], "Book view: ← → · PageUp/PageDown · Space");
  for (auto* tip : page.findChildren<QLabel*>("help-tip")) {
    const QString text = tip->property("plainText").toString();
    // 0xAC00 to 0xD7A3 is the range of Hangul syllables in Unicode. One such character in the
    // English page means a text was left untranslated.
    EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](QChar c) {
      return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
    })) << text.toStdString();
  }
  for (auto* d : page.findChildren<QLabel*>("help-shortcut-description")) {
    // One copy of the text: the two ends of two temporaries are no range.
    const QString text = d->text();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](QChar c) {
      return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
    })) << text.toStdString();
  }
  // The expected number is counted from the topics with the availability test applied, so it
  // follows the linked screens and needs no change when a tip is added.
  size_t available = 0;
  for (const HelpTopic& topic : helpTopics())
    available += std::count_if(topic.tips.begin(), topic.tips.end(), helpTipAvailable);
  EXPECT_EQ(page.findChildren<QLabel*>("help-tip").size(), static_cast<qsizetype>(available));
}

// A tip about a screen of its own shows only while that screen is linked in:
// the atlas and grammar-search tips are absent from this build, and the atlas
// tip appears once something provides the atlas.
TEST_F(BundledStudyTest, HelpTipsSpeakOnlyOfLinkedScreens) {
  // Builds a new page on every call, so its tips reflect the routes registered at that moment.
  const auto tipTexts = [this] {
    HelpPage page(*controller, {});
    showWhole(page);
    QStringList texts;
    for (auto* tip : page.findChildren<QLabel*>("help-tip")) texts << tip->property("plainText").toString();
    return texts;
  };
  const QString atlasTip = localize("인물·지명·연표에서 사람의 가족과 사건, 장소의 지도, 시대별 사건을 봅니다.");
  const QString grammarTip = localize("원어 문법 검색으로 헬라어·히브리어를 형태(시제·태·법, 어간 등)로 찾고, 스트롱 화면에서 낱말 통계를 봅니다.");
  // Changes the shared table directly. TearDown restores it from the saved copy.
  RouteTable& routes = routeTable();
  routes.remove(QStringLiteral("atlas/hub"));
  routes.remove(QStringLiteral("original/grammar-search"));
  QStringList texts = tipTexts();
  EXPECT_FALSE(texts.contains(atlasTip));
  EXPECT_FALSE(texts.contains(grammarTip));
  EXPECT_TRUE(texts.contains(localize("설정 → 성경 글꼴에서 언어마다 본문 글꼴을 고릅니다."))) << "tips of no screen stay";
  routes.add({QStringLiteral("atlas/hub"),
              [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* { return new QWidget; },
              {}});
  // One added route brings back one tip. The grammar tip stays away, which shows that each depends
  // on its own screen.
  texts = tipTexts();
  EXPECT_TRUE(texts.contains(atlasTip));
  EXPECT_FALSE(texts.contains(grammarTip));
}

// The help and settings pages promise nothing this build lacks: no number of
// fonts to download, no Google account to connect, no word cards.
TEST_F(BundledStudyTest, HelpAndSettingsSayOnlyWhatThisBuildHas) {
  const char* promises[] = {"45가지", "45 free", "45 种", "Google", "구글", "낱말 카드", "✓abc", "word card", "词卡"};
  for (auto lang : {UiLang::ko, UiLang::en, UiLang::zh}) {
    setUiLang(lang);
    HelpPage help(*controller, {});
    showWhole(help);
    SettingsPage settings(*controller, {});
    for (QWidget* page : {static_cast<QWidget*>(&help), static_cast<QWidget*>(&settings)}) {
      QStringList texts;
      // Both the label's text and its plainText property are searched. A label without the
      // property adds an empty string, which contains none of the phrases.
      for (auto* label : page->findChildren<QLabel*>()) texts << label->text() << label->property("plainText").toString();
      // Keeps the search from passing on a page that shows nothing. Each label adds two strings,
      // so more than 10 means at least six labels.
      ASSERT_GT(texts.size(), 10);
      for (const QString& text : texts) {
        for (const char* promise : promises) {
          EXPECT_FALSE(text.contains(QString::fromUtf8(promise), Qt::CaseInsensitive))
              << uiLangCode(lang).toStdString() << ": " << text.toStdString();
        }
      }
    }
  }
}

TEST_F(BundledStudyTest, F1AndTheSettingsOpenTheHelpPage) {
  install({"en-kjv"});
  HomeFrame frame(controller);
  frame.resize(1200, 760);
  frame.show();
  frame.rebuildNow();
  QCoreApplication::processEvents();
  QTest::keyClick(frame.page(), Qt::Key_F1);
  // Exactly one page was pushed by the key, and its back button must bring the count to 0 again.
  ASSERT_EQ(frame.pushedCount(), 1);
  EXPECT_EQ(frame.topPage()->objectName(), "help-page");
  QTest::mouseClick(frame.topPage()->findChild<QToolButton*>("page-back"), Qt::LeftButton);
  EXPECT_EQ(frame.pushedCount(), 0);
}

TEST_F(BundledStudyTest, HelpPageScreenshots) {
  install({"en-kjv", "hbo-oshb", "grc-sblgnt", "lexicon-strongs", "dict-bdb"});
  // All routes are filled in after the modules are installed, so the pictures show the full set of
  // quick links.
  fillEveryScreen();
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      HelpPage page(*controller, [] {});
      // Much taller than the default 800 pixels, so one picture takes in far more of the column.
      showWhole(page, QSize(1200, 2600));
      test::grabScreenshot(
          page,
          QStringLiteral("help_page_%1_%2").arg(uiLangCode(lang), brightness == Brightness::dark ? "dark" : "light"));
    }
  }
}

}  // namespace
}  // namespace tarvene

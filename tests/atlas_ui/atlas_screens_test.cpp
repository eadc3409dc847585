// The atlas screens on the facts fixture, imported as a user would: the hub's
// tabs and shared search, the lists, the timeline's eras, the person, place
// and event pages with their family, events, verses and maps, the chapter
// map, and what the pages do when the module goes away while they are open.
// Then the bundled module: Genesis 23's map and screenshots of the maps.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "atlas/atlas_map_view.h"
#include "atlas/facts_module.h"
#include "atlas_ui/atlas_hub.h"
#include "atlas_ui/atlas_lists.h"
#include "atlas_ui/atlas_map_canvas.h"
#include "atlas_ui/atlas_pages.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "facts_fixture.h"
#include "modules/actions/module_actions.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

namespace f = test::facts;

// Turns the rows of a list's model into their titles, in model order, without painting or
// scrolling. A null list gives an empty result, so a hub without that list fails the comparison
// instead of crashing the test.
QStringList rowTitles(AtlasListView* list) {
  QStringList out;
  if (!list) return out;
  for (const AtlasListRow& r : list->listModel()->rows()) out << r.title;
  return out;
}

// Collects label texts by object name through the whole subtree. Hidden labels count too, so an
// empty result means that no such label exists, while a match doesn't prove that one can be seen;
// visibility needs isVisibleTo.
QStringList texts(QWidget* within, const char* name) {
  QStringList out;
  for (auto* label : within->findChildren<QLabel*>(QString::fromLatin1(name))) out << label->text();
  return out;
}

// The same search for buttons. The tests compare whole lists, so the order and number of the
// buttons matter as well as their texts.
QStringList buttonTexts(QWidget* within, const char* name) {
  QStringList out;
  for (auto* b : within->findChildren<QPushButton*>(QString::fromLatin1(name))) out << b->text();
  return out;
}

// Each test gets its own temporary directory, controller and page stack, with no module installed
// until importFixture runs. No core module or Bible version is ever opened here, which is why some
// expected texts lack a book's name.
class AtlasScreens : public ::testing::Test {
 protected:
  // The expected strings are Korean, so the language is set before any widget is built. The module
  // manager works in a folder under the temporary directory, and reading that folder here makes
  // its empty state the starting point.
  void SetUp() override {
    setUiLang(UiLang::ko);
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    controller->httpClient = &http;
    controller->supportDir = dir.path();
    controller->moduleManager = std::make_shared<ModuleManager>(QUrl(), &http, dir.path() + QStringLiteral("/modules"),
                                                                QByteArray());
    controller->moduleManager->loadInstalledModulesNow();
    stack = std::make_unique<test::StackedPageStack>(QSize(900, 800));
    stack->addWidget(new QWidget);  // the section's own page
  }
  // The pages were built with a reference to the controller, so the stack and its pages go first,
  // while the controller, the network manager and the directory still exist.
  void TearDown() override { stack.reset(); }

  // Imports the facts fixture through the same call a user's import takes, after letting the
  // caller alter its database with SQL. Every call uses the same module id, so a second call in
  // one test updates the installed module. A failed ASSERT here ends only this helper; the calling
  // test runs on.
  void importFixture(const std::function<void(db::Database&)>& change = {}) {
    // The counter gives each import its own file name (in-1.sqlite, in-2.sqlite), so an update
    // never writes over the file of an earlier import.
    const QString path = dir.filePath(QStringLiteral("in-%1.sqlite").arg(++files));
    test::writeFactsFixture(path, QStringLiteral("facts-fixture"), change);
    // Stands in for the page that would start the import: it always counts as shown and consents
    // at once, and any notice it is asked to show fails the test with the notice's text.
    ModulePageLink l;
    l.isShown = [] { return true; };
    l.showPageNotice = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    l.askImportConsent = [](QString) -> QCoro::Task<bool> { co_return true; };
    // Waits for the coroutine to finish, so the module's record can be checked on the next line
    // and the local link outlives the import.
    test::await(confirmAndImportModuleFile(*controller, path, std::nullopt, l));
    ASSERT_TRUE(controller->moduleManager->installedRecord(QStringLiteral("facts-fixture")));
  }

  // Returns the page with its own type, so that a test can create, push and keep it in one
  // expression.
  template <typename T>
  T* push(T* page) {
    stack->pushPage(page);
    stack->show();
    return page;
  }
  // The page now in front. Tests of taps compare it with the page tapped to tell whether a new one
  // was pushed.
  QWidget* top() const { return stack->currentWidget(); }

  // Members are destroyed in reverse order: the controller holds a plain pointer to http and paths
  // inside dir, so both must be declared before it.
  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
  std::unique_ptr<test::StackedPageStack> stack;
  int files = 0;
};

// Covers both states of one hub: built with no module, then filled in when the module arrives,
// without being built anew by the test.
TEST_F(AtlasScreens, WithoutAFactsModuleTheHubShowsTheCardAlone) {
  auto* hub = push(new AtlasHub(*controller, AtlasHub::peopleTab));
  EXPECT_TRUE(hub->findChild<QWidget*>(QStringLiteral("facts-missing-card")));
  EXPECT_FALSE(hub->findChild<SegmentedPicker*>());
  EXPECT_FALSE(hub->searchField());
  // The chapter map button exists even in this state and is merely hidden, unlike the picker and
  // the search field, which are not created at all.
  EXPECT_FALSE(hub->findChild<QPushButton*>(QStringLiteral("atlas-hub-chapter-map"))->isVisibleTo(hub));
  // Installed while the hub is open: the tabs come on the next turn.
  importFixture();
  // The import has finished by now but the hub rebuilds later, so the test has to let the event
  // loop run until the picker appears.
  ASSERT_TRUE(test::waitUntil([&] { return hub->findChild<SegmentedPicker*>() != nullptr; }));
  // value(0) gives an empty string when there are no rows, so an empty list fails the comparison
  // rather than reading out of range.
  EXPECT_EQ(rowTitles(hub->list(AtlasHub::peopleTab)).value(0), QStringLiteral("예수"));
}

TEST_F(AtlasScreens, TheSearchTextIsSharedByTheListsAndTheMapTabHasNoField) {
  importFixture();
  auto* hub = push(new AtlasHub(*controller, AtlasHub::mapTab));
  ASSERT_TRUE(hub->searchField());
  // isVisibleTo asks whether the field would show if the hub did, so the answer comes from the
  // hub's own tab logic and not from the state of the window.
  EXPECT_FALSE(hub->searchField()->isVisibleTo(hub)) << "no search field over the map";
  EXPECT_EQ(hub->findChild<SegmentedPicker*>()->selected().toInt(), AtlasHub::mapTab);
  // The hub's background follows the tab: the plain surface colour behind the map, and the card
  // surface colour behind the lists, checked after the switch below.
  EXPECT_EQ(hub->palette().color(QPalette::Window), currentTheme().scheme.surface);
  EXPECT_FALSE(hub->findChild<QPushButton*>(QStringLiteral("atlas-hub-chapter-map"))->isVisibleTo(hub))
      << "no Bible version is open";

  hub->setCurrentTab(AtlasHub::peopleTab);
  EXPECT_TRUE(hub->searchField()->isVisibleTo(hub));
  EXPECT_EQ(hub->searchField()->placeholderText(), QStringLiteral("이름으로 찾기 (아브라함, 바울…)"));
  EXPECT_EQ(hub->palette().color(QPalette::Window), cardSurfaceColor(currentTheme()));
  // Inserted one letter at a time, as in typing, so the field must survive the search run after
  // the first letter for the second to land beside it and make "아브".
  for (const QString& letter : {QStringLiteral("아"), QStringLiteral("브")}) hub->searchField()->insert(letter);
  // Both names begin with the typed text, and the servant's row comes first; Abraham is therefore
  // row 1 in the next check.
  EXPECT_EQ(rowTitles(hub->list(AtlasHub::peopleTab)), (QStringList{QStringLiteral("아브라함의 종"), QStringLiteral("아브라함")}));
  EXPECT_EQ(hub->list(AtlasHub::peopleTab)->listModel()->rows()[1].subtitle,
            QStringLiteral("Abraham · 기원전 2166년 ~ 기원전 1991년 · 230절"));
  // The timeline then lists only the events whose title holds the text.
  hub->setSearchText(QStringLiteral("사라"));
  // The text was set while the people tab was in front. Switching must carry it over and filter
  // the timeline by it: "사라" is in "사라의 죽음" but not in "예수의 탄생".
  hub->setCurrentTab(AtlasHub::timelineTab);
  EXPECT_EQ(hub->searchField()->text(), QStringLiteral("사라"));
  EXPECT_EQ(rowTitles(hub->list(AtlasHub::timelineTab)), QStringList{QStringLiteral("사라의 죽음")});
  auto* clear = hub->findChild<QToolButton*>(QStringLiteral("atlas-hub-clear"));
  ASSERT_TRUE(clear && clear->isVisibleTo(hub));
  // Clicking the clear button empties the shared text, hides the button itself and brings back
  // both events of the fixture.
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(hub->searchField()->text().isEmpty());
  EXPECT_FALSE(clear->isVisibleTo(hub));
  EXPECT_EQ(rowTitles(hub->list(AtlasHub::timelineTab)),
            (QStringList{QStringLiteral("사라의 죽음"), QStringLiteral("예수의 탄생")}));
  // A tap on a row opens its page.
  auto* timeline = hub->list(AtlasHub::timelineTab);
  // The list needs a real size before rowRect gives a rectangle inside the viewport that a click
  // can hit. Row 1 is the birth of Jesus, the second of the two events listed above.
  timeline->resize(600, 400);
  QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, timeline->rowRect(1).center());
  auto* page = qobject_cast<FactsPage*>(top());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->kind(), FactsPage::Kind::event);
  EXPECT_EQ(page->recordId(), f::birthOfJesus);
}

TEST_F(AtlasScreens, PlaceRowsTellWhichPlacesTheMapCanShow) {
  importFixture();
  auto* hub = push(new AtlasHub(*controller, AtlasHub::placesTab));
  // A reference to the model's own rows, valid only while the list isn't filled again; nothing
  // below changes the tab or the search.
  const auto& rows = hub->list(AtlasHub::placesTab)->listModel()->rows();
  // Stops the test here if the count is off, since the checks below index up to row 3.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].subtitle, QStringLiteral("Hebron · 성읍 · 60절"));
  EXPECT_EQ(rows[0].leading, AtlasListRow::Leading::locatedPlace);
  EXPECT_EQ(rows[2].title, QStringLiteral("막벨라"));
  EXPECT_EQ(rows[2].leading, AtlasListRow::Leading::unlocatedPlace) << "a latitude but no longitude";
  EXPECT_EQ(rows[3].subtitle, QStringLiteral("Nazareth · town · 0절")) << "an unknown feature word as it is; null verses 0";
}

// Needs no module, as the era depends only on the year and, for one year, the book. The pairs sit
// on both sides of a boundary: -976 is still the united kingdom and -975 the divided one; -11 is
// the exile and return, -10 the life of Jesus. No year at all falls in the first era.
TEST(AtlasTimeline, EachYearFallsInTheLastEraBegunByIt) {
  const std::pair<std::optional<int>, const char*> cases[] = {
      {std::nullopt, "창조와 족장 이전"}, {-9000, "창조와 족장 이전"}, {-3000, "창조와 족장 이전"},
      {-2100, "족장 시대"},             {-1401, "출애굽과 광야"},      {-975, "분열 왕국"},
      {-976, "통일 왕국"},               {-11, "포로와 귀환"},          {-10, "예수님의 생애"},
      {29, "예수님의 생애"},             {32, "예수님의 생애"},          {33, "예수님의 생애"},
      {34, "초대 교회"},                 {2000, "초대 교회"},
  };
  // value_or only gives the failure message something to print for the case without a year.
  for (const auto& [year, era] : cases)
    EXPECT_EQ(timelineEraOf(year), QString::fromUtf8(era)) << year.value_or(-99999);
  // AD 33 holds both the crucifixion (told last in John) and Pentecost (in Acts).
  EXPECT_EQ(timelineEraOf(33, 43), QStringLiteral("예수님의 생애"));
  // The book decides only within AD 33: book 43 (John) stays in the life of Jesus and book 44
  // (Acts) moves to the early church. In 34 the same book 43 changes nothing, as the next line
  // checks.
  EXPECT_EQ(timelineEraOf(33, 44), QStringLiteral("초대 교회"));
  EXPECT_EQ(timelineEraOf(34, 43), QStringLiteral("초대 교회"));
}

// Replaces the fixture's events with six whose eras are known, then reads the timeline's rows
// directly, without a hub. A row carries a heading only when its era differs from that of the row
// before it.
TEST_F(AtlasScreens, TheTimelineFollowsTheSortKeyAndHeadsEachChangeOfEra) {
  importFixture([](db::Database& db) {
    db.exec("DELETE FROM events");
    // The undated creation has sort key 3, between Isaac's birth and the exodus. It must stay
    // there, which shows that rows follow the sort key and not the year.
    db.exec(R"(INSERT INTO events (id, title_ko, title_en, start_year, sort_key) VALUES
      (1, '아브라함의 부르심', 'Call of Abraham', -2091, 1),
      (2, '이삭의 출생', 'Birth of Isaac', -2066, 2),
      (3, '창조', 'Creation', NULL, 3),
      (4, '출애굽', 'Exodus', -1446, 4),
      (5, '십자가', 'The crucifixion', 33, 5),
      (6, '오순절', 'Pentecost', 33, 6))");
    // The crucifixion told last in John, Pentecost in Acts: the same year, two eras.
    db.exec("INSERT INTO mentions (kind, target, book, chapter, verse) VALUES ('event', 5, 40, 27, 35), "
            "('event', 5, 43, 19, 18), ('event', 6, 44, 2, 1)");
  });
  auto open = openFactsModule(*controller);
  ASSERT_TRUE(open.value);
  const AtlasRows rows = timelineRows(*open.value, {});
  ASSERT_EQ(rows.rows.size(), 6u);
  // Expected, row by row: Abraham's call opens the patriarchs, Isaac's birth shares that era and
  // has no heading, and the creation, the exodus, the crucifixion and Pentecost each change the
  // era and so carry one.
  std::vector<std::optional<QString>> headings;
  for (const auto& r : rows.rows) headings.push_back(r.heading);
  EXPECT_EQ(headings, (std::vector<std::optional<QString>>{QStringLiteral("족장 시대"), std::nullopt,
                                                          QStringLiteral("창조와 족장 이전"),
                                                          QStringLiteral("출애굽과 광야"), QStringLiteral("예수님의 생애"),
                                                          QStringLiteral("초대 교회")}))
      << "an undated event after dated ones heads its era again";
  EXPECT_EQ(rows.rows[2].year, QString()) << "no year, no text";
  EXPECT_EQ(rows.rows[0].year, QStringLiteral("기원전 2091년"));
  // One match: one heading, one row.
  const AtlasRows one = timelineRows(*open.value, QStringLiteral("Pentecost"));
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0].heading, QStringLiteral("초대 교회"));
  EXPECT_TRUE(timelineRows(*open.value, QStringLiteral("없는 사건")).rows.empty());
}

// Follows one person from his page to a relative's: the family section is built from the ids in
// the record, and a chip opens the page of the person it names.
TEST_F(AtlasScreens, APersonPageShowsFamilyFoundEventsAndVerses) {
  importFixture();
  auto* page = push(new FactsPage(*controller, FactsPage::Kind::person, f::abraham));
  ASSERT_TRUE(page->showsRecord());
  EXPECT_EQ(texts(page, "atlas-page-title"), QStringList{QStringLiteral("아브라함")});
  EXPECT_EQ(texts(page, "atlas-person-info"),
            QStringList{QStringLiteral("Abraham · 남자 · 기원전 2166년 ~ 기원전 1991년")});
  EXPECT_EQ(texts(page, "atlas-family-header"), QStringList{QStringLiteral("가족")});
  // Children [2, 99]: 99 names nobody; partners [3].
  EXPECT_EQ(texts(page, "atlas-family-relation"), (QStringList{QStringLiteral("배우자"), QStringLiteral("자녀")}));
  EXPECT_EQ(buttonTexts(page, "atlas-family-chip"), (QStringList{QStringLiteral("사라"), QStringLiteral("이삭")}));
  EXPECT_EQ(texts(page, "atlas-events-header"), QStringList{QStringLiteral("사건")});
  // This counts rows in the mentions table, of which the fixture has two for Abraham. It is a
  // different figure from the 230 verses in his row of the people list.
  EXPECT_EQ(texts(page, "atlas-verse-header"), QStringList{QStringLiteral("나오는 곳 2절")});
  // No book list without a core module: the book's number stands in.
  QStringList verses;
  for (auto* row : page->findChildren<ListRow*>(QStringLiteral("atlas-verse-row"))) verses << row->titleLabel()->text();
  EXPECT_EQ(verses, (QStringList{QStringLiteral("1 23:2"), QStringLiteral("1 23:3")}));
  EXPECT_TRUE(texts(page, "atlas-verse-cap").isEmpty());

  // A chip pushes that person's page; back closes one page at a time.
  QTest::mouseClick(page->findChildren<QPushButton*>(QStringLiteral("atlas-family-chip")).value(1), Qt::LeftButton);
  auto* isaac = qobject_cast<FactsPage*>(top());
  ASSERT_TRUE(isaac && isaac != page);
  EXPECT_EQ(isaac->recordId(), f::isaac);
  // Isaac's mother and father are found; his gender, years as given.
  EXPECT_EQ(texts(isaac, "atlas-family-relation"), (QStringList{QStringLiteral("아버지"), QStringLiteral("어머니")}));
  // With a birth year and no death year the range stays open, so the text ends in the tilde and a
  // space.
  EXPECT_EQ(texts(isaac, "atlas-person-info"), QStringList{QStringLiteral("Isaac · 남자 · 기원전 2066년 ~ ")});
}

// Tests the limits of a person page: a gender word it doesn't recognise, a family without anyone
// to show, and verse lists just at and above the cap of 200.
TEST_F(AtlasScreens, PersonEdgeCases) {
  importFixture([](db::Database& db) {
    // Mary: "female" in lower case, her only family id names nobody; 250 mentions.
    db.exec("UPDATE people SET children = '[99]' WHERE id = 5");
    // The fixture's own mentions go first, so that the total is exactly the number inserted below.
    db.exec("DELETE FROM mentions WHERE kind = 'person' AND target = 5");
    // Splits i into its digits to give 250 different verses: the hundreds choose the book, the
    // tens the chapter and the ones the verse. For i = 250 that is book 42, chapter 6, verse 1.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
            "INSERT INTO mentions SELECT 'person', 5, 40 + i / 100, 1 + (i % 100) / 10, 1 + i % 10 FROM n");
    // Sarah: exactly 200.
    db.exec("DELETE FROM mentions WHERE kind = 'person' AND target = 3");
    // Two hundred different verses, one in each of chapters 1 to 200 of book 1. The chapters
    // needn't exist in a Bible; only the number of rows matters here.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO mentions SELECT 'person', 3, 1, i, 1 FROM n");
  });
  auto* mary = push(new FactsPage(*controller, FactsPage::Kind::person, f::mary));
  EXPECT_EQ(texts(mary, "atlas-person-info"), QStringList{QStringLiteral("Mary")}) << "no gender word, no years";
  // The header depends on the record holding a family id, not on that id being found: [99] is
  // enough to show it.
  EXPECT_EQ(texts(mary, "atlas-family-header"), QStringList{QStringLiteral("가족")}) << "the header stands alone";
  EXPECT_TRUE(texts(mary, "atlas-family-relation").isEmpty());
  EXPECT_EQ(texts(mary, "atlas-verse-header"), QStringList{QStringLiteral("나오는 곳 250절")});
  // The rows stop at 200 while the header above still gives the full 250; the note below them
  // explains the difference.
  EXPECT_EQ(mary->findChildren<ListRow*>(QStringLiteral("atlas-verse-row")).size(), 200);
  EXPECT_EQ(texts(mary, "atlas-verse-cap"), QStringList{QStringLiteral("처음 200절만 보입니다.")});
  auto* sarah = push(new FactsPage(*controller, FactsPage::Kind::person, f::sarah));
  EXPECT_EQ(sarah->findChildren<ListRow*>(QStringLiteral("atlas-verse-row")).size(), 200);
  // Exactly 200 verses all fit, so the note must not appear: it is for more than 200, not for 200
  // or more.
  EXPECT_TRUE(texts(sarah, "atlas-verse-cap").isEmpty());
}

// Taps are made in the map's own coordinates: projectLonLat turns a place's longitude and latitude
// into the point that tapAt takes, using the current view.
TEST_F(AtlasScreens, APlacePageMapsItAndATapOnANeighbourPushesItsPage) {
  importFixture();
  auto* hebron = push(new FactsPage(*controller, FactsPage::Kind::place, f::hebron));
  EXPECT_EQ(texts(hebron, "atlas-place-info"), QStringList{QStringLiteral("Hebron · 성읍 · Kirjath-arba")});
  EXPECT_EQ(texts(hebron, "atlas-events-header"), QStringList{QStringLiteral("여기서 일어난 일")});
  AtlasMapCanvas* map = hebron->map();
  ASSERT_TRUE(map);
  // The map fits its view to its size, so layout has to run before the centre or any projected
  // point means something. The ASSERT on fitted() also guards the dereference of centre below.
  stack->resize(900, 800);
  test::settle();
  EXPECT_EQ(map->height(), 260);
  ASSERT_TRUE(map->view().fitted());
  EXPECT_NEAR(map->view().centre->lon, 35.11, 1e-9) << "centred on the place";
  EXPECT_EQ(map->highlighted(), std::set<int>{f::hebron});
  // Three of the fixture's four places; Machpelah is left out because it has no longitude. The
  // others are drawn as well, but only the page's own place is highlighted.
  EXPECT_EQ(map->places().size(), 3u) << "every located place";
  // Its own dot keeps the page; Bethlehem's pushes Bethlehem's page.
  const QPointF self = projectLonLat(map->view(), 35.11, 31.524);
  map->tapAt(self);
  EXPECT_EQ(top(), hebron);
  const QPointF bethlehem = projectLonLat(map->view(), 35.2, 31.705);
  map->tapAt(bethlehem);
  auto* next = qobject_cast<FactsPage*>(top());
  ASSERT_TRUE(next && next != hebron);
  EXPECT_EQ(next->recordId(), f::bethlehem);

  // Machpelah has no longitude: no map.
  auto* machpelah = push(new FactsPage(*controller, FactsPage::Kind::place, f::machpelah));
  EXPECT_FALSE(machpelah->map());
}

// Checks the event page's limits and how it chooses its map: buttons are made for all its places,
// located or not, while the map needs at least one with both coordinates.
TEST_F(AtlasScreens, AnEventPageListsItsPeopleAndPlacesAndMapsTheLocatedOnes) {
  importFixture([](db::Database& db) {
    // 45 people and no start year; an English title of its own.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 144) "
            "INSERT INTO people (id, name_en, name_ko, verse_count) SELECT i, 'P' || i, '사람' || i, 1 FROM n");
    // The subquery writes the 45 new people, ids 100 to 144, as a JSON array into the event; the
    // id condition keeps the fixture's own people out. Place 3 is Machpelah, which can't be
    // mapped.
    db.exec("INSERT INTO events VALUES (3, '군중', 'The crowd', NULL, 50, NULL, "
            "(SELECT json_group_array(id) FROM people WHERE id >= 100), '[3]')");
  });
  auto* crowd = push(new FactsPage(*controller, FactsPage::Kind::event, 3));
  // The missing year leaves an empty first part, so the text begins with the separator.
  EXPECT_EQ(texts(crowd, "atlas-event-info"), QStringList{QStringLiteral(" · The crowd")});
  // People are capped at 40 buttons, so five of the 45 get none.
  EXPECT_EQ(crowd->findChildren<QPushButton*>(QStringLiteral("atlas-event-person")).size(), 40);
  EXPECT_EQ(buttonTexts(crowd, "atlas-event-place"), QStringList{QStringLiteral("막벨라")});
  EXPECT_FALSE(crowd->map()) << "none of its places is located";

  auto* death = push(new FactsPage(*controller, FactsPage::Kind::event, f::sarahsDeath));
  EXPECT_EQ(buttonTexts(death, "atlas-event-person"), (QStringList{QStringLiteral("사라"), QStringLiteral("아브라함")}));
  EXPECT_EQ(buttonTexts(death, "atlas-event-place"), (QStringList{QStringLiteral("헤브론"), QStringLiteral("막벨라")}));
  ASSERT_TRUE(death->map());
  // Both places have buttons above, but only Hebron can be highlighted, since Machpelah has no
  // longitude.
  EXPECT_EQ(death->map()->highlighted(), std::set<int>{f::hebron});
  EXPECT_EQ(texts(death, "atlas-verse-header"), QStringList{QStringLiteral("나오는 곳 2절")});
}

// Keeps four pages open in one stack, with the hub in front and the others behind it, and changes
// the module under them twice: first an update without Abraham, then a removal. The pages must
// rebuild in place even when they aren't the current one.
TEST_F(AtlasScreens, APageWhoseModuleGoesAwayShowsTheMissingCardInPlace) {
  importFixture();
  auto* person = push(new FactsPage(*controller, FactsPage::Kind::person, f::abraham));
  auto* place = push(new FactsPage(*controller, FactsPage::Kind::place, f::hebron));
  auto* chapter = push(new ChapterMapView(*controller));
  auto* hub = push(new AtlasHub(*controller, AtlasHub::peopleTab));
  ASSERT_TRUE(person->showsRecord() && place->showsRecord());
  // Updated without Abraham: his page says so, Hebron's builds again.
  importFixture([](db::Database& db) { db.exec("DELETE FROM people WHERE id = 1"); });
  ASSERT_TRUE(test::waitUntil([&] { return !person->showsRecord(); }));
  EXPECT_TRUE(person->findChild<QWidget*>(QStringLiteral("facts-missing-card")));
  // Hebron's page may still be rebuilding when Abraham's has finished, so pending events run
  // before it is checked.
  test::settle();
  EXPECT_TRUE(place->showsRecord());
  // Removed: every page shows the card where it stood, and painting them is safe.
  test::await(deleteModule(*controller, QStringLiteral("facts-fixture")));
  ASSERT_TRUE(test::waitUntil([&] { return !place->showsRecord(); }));
  test::settle();
  EXPECT_TRUE(place->findChild<QWidget*>(QStringLiteral("facts-missing-card")));
  EXPECT_TRUE(chapter->findChild<QWidget*>(QStringLiteral("facts-missing-card")));
  EXPECT_FALSE(chapter->map());
  EXPECT_TRUE(hub->findChild<QWidget*>(QStringLiteral("facts-missing-card")));
  EXPECT_FALSE(hub->findChild<SegmentedPicker*>());
  // Grabbing paints each page off screen, which would bring out a page still drawing from the
  // closed module. The casts give the three pointers one type, as the braced list needs.
  for (QWidget* w : {static_cast<QWidget*>(person), static_cast<QWidget*>(place), static_cast<QWidget*>(chapter)})
    EXPECT_FALSE(w->grab().isNull());
}

// Guards against reading only the first batch of places: the one place Genesis 23 names is made
// the last in order, by a verse count of 0 against 1000 for the added ones.
TEST_F(AtlasScreens, MapsPageThroughEveryLocatedPlace) {
  // 2,500 located places more than the fixture's; the last one is what Genesis 23 names.
  importFixture([](db::Database& db) {
    // Ids 1000 to 3499 make 2,500 places. With the fixture's three located ones and "Far" below,
    // that gives the 2,504 expected.
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 3499) "
            "INSERT INTO places (id, name_en, name_ko, lat, lon, verse_count) "
            "SELECT i, 'Spot ' || i, '곳' || i, 30 + (i % 50) / 10.0, 34 + (i % 40) / 10.0, 1000 FROM n");
    db.exec("INSERT INTO places (id, name_en, name_ko, lat, lon, verse_count) VALUES (5000, 'Far', '먼 곳', 29.5, 34.9, 0)");
    // Without this the fixture's own places for Genesis would be highlighted too, and the map
    // would not centre on the far place alone.
    db.exec("DELETE FROM mentions WHERE kind = 'place' AND book = 1");
    db.exec("INSERT INTO mentions VALUES ('place', 5000, 1, 23, 2)");
  });
  auto open = openFactsModule(*controller);
  ASSERT_TRUE(open.value);
  const auto all = allLocatedPlaces(*open.value);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value.size(), 2504u);
  // A set drops repeated ids, so an equal size shows that every place came exactly once; a
  // repeated place could otherwise hide a lost one in the total.
  std::set<int> ids;
  for (const Place& p : all.value) ids.insert(p.id);
  EXPECT_EQ(ids.size(), 2504u) << "no page repeats a place";
  EXPECT_TRUE(ids.contains(5000)) << "the least-mentioned place comes last, after the first 2,000";

  // The chapter map takes its chapter from the reader's position, so that is set before the view
  // is built.
  goToChapter(*controller, 1, 23);
  auto* view = push(new ChapterMapView(*controller));
  ASSERT_TRUE(view->map());
  EXPECT_EQ(view->map()->highlighted(), std::set<int>{5000});
  test::settle();
  // With a single highlighted place the view is centred on it, so the centre's latitude is that
  // place's 29.5.
  EXPECT_NEAR(view->map()->view().centre->lat, 29.5, 1e-9) << "framed, though beyond the first 2,000";
  EXPECT_TRUE(texts(view, "atlas-chapter-map-none").isEmpty());
}

// A chapter that names no place still gets a working map: it opens at the default centre with
// nothing highlighted, and the message comes in addition to it.
TEST_F(AtlasScreens, AChapterWithoutLocatedPlacesShowsTheMessageOverTheDefaultMap) {
  importFixture();
  goToChapter(*controller, 42, 3);  // the fixture names nothing in Luke 3
  auto* view = push(new ChapterMapView(*controller));
  EXPECT_EQ(texts(view, "atlas-chapter-map-none"), QStringList{QStringLiteral("이 장에는 지도에 표시할 곳이 없습니다.")});
  test::settle();
  ASSERT_TRUE(view->map() && view->map()->view().fitted());
  EXPECT_EQ(*view->map()->view().centre, (LonLat{kDefaultMapLon, kDefaultMapLat}));
  EXPECT_TRUE(view->map()->highlighted().empty());
  // The title has no number to stand in for the book, unlike the verse rows: the name is simply
  // empty, which leaves the leading space.
  EXPECT_EQ(texts(view, "atlas-chapter-map-title"), QStringList{QStringLiteral(" 3장 지도")}) << "no book list";
}

}  // namespace
}  // namespace tarvene

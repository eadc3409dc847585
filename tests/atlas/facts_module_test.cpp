// The facts module reader: the fixture imported as a user would (the module
// manager's file import), every query on it, errors as values, the cached
// handle across module changes; then the bundled module built from the
// Strong's dictionaries and the KJV.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <algorithm>

#include "atlas/facts_module.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "facts_fixture.h"
#include "modules/actions/module_actions.h"
#include "modules/module_handles.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

namespace f = test::facts;

// Keeps the order of the records, so comparing the result with a literal list checks the ranking
// as well as the membership.
std::vector<int> idsOf(const auto& records) {
  std::vector<int> ids;
  for (const auto& r : records) ids.push_back(r.id);
  return ids;
}

std::vector<QString> koreanNames(const std::vector<Person>& people) {
  std::vector<QString> names;
  for (const Person& p : people) names.push_back(p.nameKo);
  return names;
}

// A controller whose registry lives in a folder of its own and has no server:
// modules come in through the file import only.
class FactsModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The interface language is global state that labels, names and error texts depend on. Tests
    // that switch it set Korean again at their end.
    setUiLang(UiLang::ko);
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    controller->httpClient = &http;
    controller->supportDir = dir.path();
    controller->moduleManager = std::make_shared<ModuleManager>(QUrl(), &http, dir.path() + QStringLiteral("/modules"),
                                                                QByteArray());
    controller->moduleManager->loadInstalledModulesNow();
  }

  // Stands in for the screen that starts an import: it says it is shown, agrees to the consent
  // question and collects notices in place of displaying them. The notice callback captures this,
  // so the link must not outlive the test object.
  ModulePageLink page() {
    ModulePageLink l;
    l.isShown = [] { return true; };
    l.showPageNotice = [this](const QString& text) { notices << text; };
    l.askImportConsent = [](QString) -> QCoro::Task<bool> { co_return true; };
    return l;
  }

  // The file as the "모듈 파일 가져오기" row imports it after the user picked it.
  void importFixture(const QString& id = QStringLiteral("facts-fixture"),
                     const std::function<void(db::Database&)>& change = {}) {
    // The counter gives a second import of the same id a new path, in-facts-fixture-1.sqlite and
    // then in-facts-fixture-2.sqlite, because the fixture writer needs a path that does not exist
    // yet.
    const QString path = dir.filePath(QStringLiteral("in-%1-%2.sqlite").arg(id).arg(++files));
    test::writeFactsFixture(path, id, change);
    test::await(confirmAndImportModuleFile(*controller, path, std::nullopt, page()));
    // A notice here counts as a failed import. A fatal assertion leaves just this helper, not the
    // test that called it, so the test body goes on and module() is what stops it if nothing can
    // be opened.
    ASSERT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(controller->moduleManager->installedRecord(id)) << id.toStdString();
  }

  // Returns a reference although its own shared pointer ends here; the cached handle keeps the
  // object alive. Call it again after an import or a deletion, since both close the handle that
  // was cached before.
  FactsModule& module() {
    auto open = openFactsModule(*controller);
    EXPECT_TRUE(open.ok()) << open.error.value_or(QString()).toStdString();
    // ASSERT macros need a function that returns void, so a missing module ends the test by an
    // exception, which GoogleTest reports as a failure.
    if (!open.value) throw std::runtime_error("no facts module open");
    return *open.value;
  }

  // Members are destroyed in reverse order: the controller goes before the network manager it
  // points to and before the folder that holds its module files.
  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
  QStringList notices;
  // Numbers the files written by one test, so that no two share a path.
  int files = 0;
};

// Follows one module through its states: none, imported, replaced by a second import, deleted. The
// test keeps its own shared pointers to the old handles, which lets it see that they were closed
// and not merely dropped from the cache.
TEST_F(FactsModuleTest, TheImportedFileIsTheCachedModuleUntilItIsRemoved) {
  EXPECT_FALSE(hasFactsModule(*controller));
  const auto none = openFactsModule(*controller);
  // Having no facts module is no error: the result is ok and its value is null. Callers have to
  // check both.
  EXPECT_TRUE(none.ok());
  EXPECT_FALSE(none.value);

  importFixture();
  EXPECT_EQ(controller->moduleManager->installedRecord(QStringLiteral("facts-fixture"))->type,
            QStringLiteral("facts"));
  const auto first = openFactsModule(*controller);
  ASSERT_TRUE(first.value);
  EXPECT_EQ(first.value->id(), QStringLiteral("facts-fixture"));
  EXPECT_EQ(openFactsModule(*controller).value, first.value) << "one open module, not one per call";
  EXPECT_TRUE(controller->state<ModuleHandleRegistry>().cachedNames().contains(QStringLiteral("facts")));

  // Importing the file again replaces it: the job closes the cached handle first.
  importFixture();
  EXPECT_FALSE(first.value->isOpen());
  const auto reopened = openFactsModule(*controller);
  ASSERT_TRUE(reopened.value);
  // The old object is still held by first, so its address cannot have been reused, and a different
  // pointer proves that a new module was opened.
  EXPECT_NE(reopened.value, first.value);
  EXPECT_EQ(personById(*reopened.value, f::sarah).value->nameKo, QStringLiteral("사라"));

  test::await(deleteModule(*controller, QStringLiteral("facts-fixture")));
  EXPECT_FALSE(reopened.value->isOpen());
  EXPECT_FALSE(openFactsModule(*controller).value);
  EXPECT_FALSE(hasFactsModule(*controller));
}

// The second file differs in Abraham's Korean name, so the last lookup shows which database
// answered and not just which id was reported.
TEST_F(FactsModuleTest, TheFirstInstalledModuleIsUsedAndTheNextTakesOverWhenItGoes) {
  importFixture(QStringLiteral("facts-a"));
  importFixture(QStringLiteral("facts-b"), [](db::Database& db) {
    db.exec("UPDATE people SET name_ko = '아브라함 (b)' WHERE id = 1");
  });
  EXPECT_EQ(module().id(), QStringLiteral("facts-a"));
  test::await(deleteModule(*controller, QStringLiteral("facts-a")));
  EXPECT_EQ(module().id(), QStringLiteral("facts-b"));
  EXPECT_EQ(personById(module(), f::abraham).value->nameKo, QStringLiteral("아브라함 (b)"));
}

TEST_F(FactsModuleTest, RecordsCarryEveryFieldOfTheirRows) {
  importFixture();
  // Copied out of the result, so the checks below do not depend on a temporary. The expected
  // values are those of row 1 in the fixture's people table.
  const Person abraham = *personById(module(), f::abraham).value;
  EXPECT_EQ(abraham.nameEn, QStringLiteral("Abraham"));
  EXPECT_EQ(abraham.gender, QStringLiteral("Male"));
  EXPECT_EQ(abraham.birthYear, -2166);
  EXPECT_EQ(abraham.deathYear, -1991);
  EXPECT_EQ(abraham.verseCount, 230);
  // The kin list keeps an id that names nobody; only a lookup finds that out.
  EXPECT_EQ(abraham.children, (std::vector<int>{f::isaac, f::missingPerson}));
  EXPECT_EQ(abraham.partners, (std::vector<int>{f::sarah}));
  EXPECT_TRUE(abraham.father.empty());
  // An id without a row gives an empty value, so a reader of kin lists must be ready for a
  // relative that cannot be looked up.
  EXPECT_FALSE(personById(module(), f::missingPerson).value);
  // The fixture's people table has no name_zh column at all; the reader accepts that and leaves
  // the Chinese name unset.
  EXPECT_FALSE(abraham.nameZh);

  const Person isaac = *personById(module(), f::isaac).value;
  EXPECT_EQ(isaac.father, (std::vector<int>{f::abraham}));
  EXPECT_EQ(isaac.mother, (std::vector<int>{f::sarah}));
  EXPECT_EQ(personById(module(), f::mary).value->verseCount, 0) << "a null verse count counts as 0";

  const Place hebron = *placeById(module(), f::hebron).value;
  EXPECT_DOUBLE_EQ(*hebron.lat, 31.524);
  EXPECT_EQ(hebron.comment, QStringLiteral("Kirjath-arba"));
  EXPECT_TRUE(hebron.located());
  const Place machpelah = *placeById(module(), f::machpelah).value;
  EXPECT_TRUE(machpelah.lat);
  EXPECT_FALSE(machpelah.lon);
  // Both coordinates are needed to be located: Machpelah has the latitude 31.52 but a null
  // longitude.
  EXPECT_FALSE(machpelah.located());
  const Place nazareth = *placeById(module(), f::nazareth).value;
  EXPECT_DOUBLE_EQ(*nazareth.lat, 32.0) << "integers are widened";

  const BibleEvent death = *eventById(module(), f::sarahsDeath).value;
  EXPECT_EQ(death.titleKo, QStringLiteral("사라의 죽음"));
  EXPECT_EQ(death.startYear, -1859);
  // The list keeps its stored order: the row holds [3, 1], so Sarah comes before Abraham and the
  // ids are not sorted.
  EXPECT_EQ(death.people, (std::vector<int>{f::sarah, f::abraham}));
  EXPECT_EQ(death.places, (std::vector<int>{f::hebron, f::machpelah}));
  EXPECT_FALSE(eventById(module(), 77).value);
}

// The data sets the two ranking rules against each other: the servant's name contains Abraham's
// and has 500 verses against 230, so the order of these two shows whether an exact match or the
// verse count decided.
TEST_F(FactsModuleTest, NameSearchesPutTheExactNameFirstThenTheMostMentioned) {
  importFixture();
  FactsModule& m = module();
  // Contains the name, more verses, yet after the exact name.
  EXPECT_EQ(koreanNames(searchPeople(m, QStringLiteral("  아브라함 ")).value),
            (std::vector<QString>{QStringLiteral("아브라함"), QStringLiteral("아브라함의 종")}));
  // The English interface shows English names: the one typed exactly, in any case, comes first too.
  EXPECT_EQ(idsOf(searchPeople(m, QStringLiteral("ABRAHAM")).value), (std::vector<int>{f::abraham, f::servant}));
  EXPECT_EQ(idsOf(searchPeople(m, QStringLiteral("braham")).value), (std::vector<int>{f::servant, f::abraham}))
      << "no name equals the query: by verse count";
  // Blank: every row by verse count, capped by the limit.
  EXPECT_EQ(idsOf(searchPeople(m, QStringLiteral("   ")).value),
            (std::vector<int>{f::jesus, f::servant, f::abraham, f::isaac, f::sarah, f::symbols, f::mary}));
  // A null query counts as blank too, and the limit cuts the seven people down to two.
  EXPECT_EQ(searchPeople(m, {}, 2).value.size(), 2u);
  // The LIKE wildcards and the escape character match themselves.
  for (const char* literal : {"%", "_", "!", "t_U", "%c"}) {
    // Record 6, Per%cent_Under!Bang, is the one name with these characters. Were the percent sign
    // or the underscore passed to LIKE unescaped, it would match as a wildcard and bring back the
    // other people as well.
    EXPECT_EQ(idsOf(searchPeople(m, QString::fromLatin1(literal)).value), (std::vector<int>{f::symbols})) << literal;
  }
  EXPECT_TRUE(searchPeople(m, QStringLiteral("노아")).value.empty());

  // Verse counts of 60, 47 and 6 set the order, and Nazareth, whose count is null, comes last.
  EXPECT_EQ(idsOf(searchPlaces(m).value), (std::vector<int>{f::hebron, f::bethlehem, f::machpelah, f::nazareth}));
  // The third argument keeps just the located places, and the limit of 2000 is far above the
  // fixture's four rows, so the one place missing is left out for its longitude.
  EXPECT_EQ(idsOf(searchPlaces(m, {}, true, 2000).value), (std::vector<int>{f::hebron, f::bethlehem, f::nazareth}))
      << "a place without a longitude is not on the map";
  EXPECT_EQ(idsOf(searchPlaces(m, QStringLiteral("lehem")).value), (std::vector<int>{f::bethlehem}));

  // Sort keys 20 and 90.5 put Sarah's death first, although the fixture inserts the birth of Jesus
  // before it.
  EXPECT_EQ(idsOf(searchEvents(m, {}).value), (std::vector<int>{f::sarahsDeath, f::birthOfJesus})) << "by sort key";
  EXPECT_EQ(idsOf(searchEvents(m, QStringLiteral("birth")).value), (std::vector<int>{f::birthOfJesus}));
}

// Events are found through the id lists in their own rows, verses through the mentions table. The
// two are separate data, so a record can have one without the other.
TEST_F(FactsModuleTest, EventsAndVersesOfARecord) {
  importFixture();
  FactsModule& m = module();
  EXPECT_EQ(idsOf(eventsInvolving(m, QStringLiteral("person"), f::sarah).value), (std::vector<int>{f::sarahsDeath}));
  EXPECT_EQ(idsOf(eventsInvolving(m, QStringLiteral("place"), f::bethlehem).value),
            (std::vector<int>{f::birthOfJesus}));
  // Any kind but "person" searches the places lists.
  EXPECT_EQ(idsOf(eventsInvolving(m, QStringLiteral("event"), f::hebron).value), (std::vector<int>{f::sarahsDeath}));
  // Isaac is a valid person whose id is in no event's people list; that gives an empty list.
  EXPECT_TRUE(eventsInvolving(m, QStringLiteral("person"), f::isaac).value.empty());

  // Counted from the mentions rows for Genesis 23:1, 23:2 and 23:19. The verse_count column of
  // Sarah's row says 40 and plays no part here.
  EXPECT_EQ(mentionCount(m, QStringLiteral("person"), f::sarah).value, 3);
  EXPECT_EQ(mentionVerses(m, QStringLiteral("person"), f::sarah, 200).value,
            (std::vector<MentionLocation>{{1, 23, 1}, {1, 23, 2}, {1, 23, 19}}));
  EXPECT_EQ(mentionVerses(m, QStringLiteral("person"), f::sarah, 2).value.size(), 2u);
  // The kind has to be part of the filter: with the id alone, Sarah's three mentions would be
  // added to the single one of Machpelah.
  EXPECT_EQ(mentionCount(m, QStringLiteral("place"), f::machpelah).value, 1) << "id 3 is Sarah and Machpelah";
}

TEST_F(FactsModuleTest, PassageMentionsRankByTheirCountInThePassage) {
  importFixture();
  FactsModule& m = module();
  // Genesis 23:2: Abraham has more verses overall, Sarah as many mentions; the
  // mention of id 99 has no row and is dropped.
  const PassageMentions verse = mentionsInPassage(m, 1, 23, 2).value;
  // Each has one mention in this verse, so the tie goes to the larger verse count, 230 against 40.
  EXPECT_EQ(idsOf(verse.people), (std::vector<int>{f::abraham, f::sarah}));
  EXPECT_EQ(idsOf(verse.places), (std::vector<int>{f::hebron}));
  EXPECT_EQ(idsOf(verse.events), (std::vector<int>{f::sarahsDeath}));

  // The whole chapter: Sarah three times beats Abraham twice; the event of two verses once.
  const PassageMentions chapter = mentionsInPassage(m, 1, 23).value;
  // Without a verse the whole chapter is counted. Sarah is in verses 1, 2 and 19, Abraham in 2 and
  // 3, so 3 against 2 outranks his larger total of 230.
  EXPECT_EQ(idsOf(chapter.people), (std::vector<int>{f::sarah, f::abraham}));
  // Hebron is mentioned in verses 2 and 19, Machpelah in 19 alone.
  EXPECT_EQ(idsOf(chapter.places), (std::vector<int>{f::hebron, f::machpelah}));
  EXPECT_EQ(idsOf(chapter.events), (std::vector<int>{f::sarahsDeath}));

  const PassageMentions luke = mentionsInPassage(m, 42, 2).value;
  // Mary has two mentions in Luke 2 and Jesus one, which puts her first even though her own verse
  // count is null and his is 900.
  EXPECT_EQ(idsOf(luke.people), (std::vector<int>{f::mary, f::jesus}));
  EXPECT_EQ(idsOf(luke.places), (std::vector<int>{f::bethlehem, f::nazareth}));
  EXPECT_EQ(idsOf(luke.events), (std::vector<int>{f::birthOfJesus}));
  // Luke 2:1 has no mentions in the fixture, though other verses of the chapter do, so the verse
  // number must narrow the search.
  EXPECT_TRUE(mentionsInPassage(m, 42, 2, 1).value.empty());
}

TEST_F(FactsModuleTest, MapShapesAreReadOnce) {
  importFixture();
  FactsModule& m = module();
  const auto shapes = mapShapes(m);
  ASSERT_TRUE(shapes.ok());
  ASSERT_EQ(shapes.value.size(), 1u);
  EXPECT_EQ(shapes.value[0].kind, QStringLiteral("land"));
  ASSERT_EQ(shapes.value[0].points.size(), 4u);
  // The fixture stores the corner as [34.2, 31.2], and the pair keeps that order; code that
  // expects latitude first would swap the axes.
  EXPECT_EQ(shapes.value[0].points[0], (std::pair{34.2, 31.2})) << "longitude first";
  m.close();  // the shapes stay with the module once read
  EXPECT_EQ(mapShapes(m).value, shapes.value);
}

// A shape's points as the module stores them, in each form the format allows
// (spaces, exponents, signs, a third value in a pair), and forms it refuses.
TEST_F(FactsModuleTest, MapPointsReadInEveryFormTheFormatAllows) {
  using Points = std::vector<std::pair<double, double>>;
  // An empty list of points and a refused text are different outcomes: "[]" expects a shape
  // without points, while nullopt expects an error. That is why the points are optional.
  const struct {
    const char* text;
    std::optional<Points> points;  // none: the module's shapes are refused
  } cases[] = {
      {"[[34.2,31.2],[35,-1.5]]", Points{{34.2, 31.2}, {35, -1.5}}},
      {" [ [ 34.2 , 31.2 ] ,\n [-1e1, 2.5E-1] ] ", Points{{34.2, 31.2}, {-10, 0.25}}},
      {"[]", Points{}},
      {"[[1,2,3],[4,5]]", Points{{1, 2}, {4, 5}}},
      {"[[1,2],[3]]", std::nullopt},
      {"[[1,\"2\"]]", std::nullopt},
      {"[[1,2]", std::nullopt},
      {"[[1,2]] x", std::nullopt},
      {"[[inf,2]]", std::nullopt},
      {"{\"a\":1}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new file for each case, because a module keeps its shapes once they are read.
    const QString path = dir.filePath(QStringLiteral("points-%1.sqlite").arg(++files));
    test::writeFactsFixture(path, QStringLiteral("facts-fixture"), [&](db::Database& db) {
      // No WHERE is needed, as geo holds a single row. Binding the text lets cases with quotes in
      // them reach the column unchanged.
      auto st = db.prepare("UPDATE geo SET points = ?");
      st.bind(1, QString::fromUtf8(c.text));
      st.step();
    });
    // Opened by its path, past the module manager and the cached handle, so no import is needed
    // for a case.
    const std::shared_ptr<FactsModule> opened = FactsModule::open(path);
    const auto shapes = mapShapes(*opened);
    if (c.points) {
      ASSERT_TRUE(shapes.ok()) << shapes.error.value_or(QString()).toStdString();
      // The row still counts as one shape when its list of points is empty.
      ASSERT_EQ(shapes.value.size(), 1u);
      EXPECT_EQ(shapes.value[0].points, *c.points);
    } else {
      EXPECT_TRUE(shapes.error);
    }
  }
}

// What a module that breaks the format gives: one line in place of the
// answer, no exception, and the rest of the module still answers.
TEST_F(FactsModuleTest, AFileThatBreaksTheFormatGivesOneLineNotAnException) {
  // Each statement spoils a different reader: a string among the child ids, a latitude that is not
  // a number, a people list that is not JSON, and a missing table. The other rows stay valid, to
  // show how far each error reaches.
  importFixture(QStringLiteral("facts-fixture"), [](db::Database& db) {
    db.exec("UPDATE people SET children = '[2, \"three\"]' WHERE id = 1");
    // SQLite keeps this as text even in a REAL column, since it cannot be converted to a number.
    db.exec("UPDATE places SET lat = 'north' WHERE id = 2");
    db.exec("UPDATE events SET people = 'Sarah' WHERE id = 1");
    db.exec("DROP TABLE geo");
  });
  FactsModule& m = module();
  const auto abraham = personById(m, f::abraham);
  ASSERT_TRUE(abraham.error);
  EXPECT_FALSE(abraham.value);
  EXPECT_TRUE(abraham.error->startsWith(QStringLiteral("인물·지명 자료를 읽지 못했습니다: "))) << abraham.error->toStdString();
  // The message names the column that could not be read, so a module's author can find the bad
  // value.
  EXPECT_TRUE(abraham.error->contains(QStringLiteral("children"))) << abraham.error->toStdString();
  EXPECT_FALSE(abraham.error->contains(QLatin1Char('\n')));
  EXPECT_TRUE(placeById(m, f::bethlehem).error);
  EXPECT_TRUE(searchPlaces(m).error) << "one bad row spoils the list it is in";
  EXPECT_TRUE(eventsInvolving(m, QStringLiteral("person"), f::sarah).error) << "json_each of a text that is no JSON";
  EXPECT_TRUE(mapShapes(m).error);
  EXPECT_TRUE(mapShapes(m).error) << "not cached as empty";
  // The rest reads on.
  EXPECT_TRUE(personById(m, f::sarah).ok());
  // An error here does not empty the whole answer. People, places and events fail separately, so
  // callers can show what was read beside the error line.
  const auto luke = mentionsInPassage(m, 42, 2);
  EXPECT_TRUE(luke.error) << "Bethlehem's row is spoilt";
  EXPECT_EQ(luke.value.people.size(), 2u) << "the people still come";
  // Nazareth is mentioned in the same chapter and its row is sound, yet it is lost with Bethlehem:
  // one bad row costs the whole list of places.
  EXPECT_TRUE(luke.value.places.empty());
  EXPECT_EQ(luke.value.events.size(), 1u);

  // The error is worded when the query runs, so the same fault on the same open module now reads
  // in English.
  setUiLang(UiLang::en);
  EXPECT_TRUE(personById(m, f::abraham).error->startsWith(QStringLiteral("Could not read the people and places data")));
  setUiLang(UiLang::ko);
}

// Opening differs from querying: a query reports a broken module in its result, while open throws.
// Just the id row is deleted, so module_info still exists and the missing key alone is the cause.
TEST_F(FactsModuleTest, AModuleWithoutItsIdDoesNotOpen) {
  const QString path = dir.filePath(QStringLiteral("facts/no-id.sqlite"));
  // SQLite creates a missing database file but not its folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  test::writeFactsFixture(path, QStringLiteral("facts-x"), [](db::Database& db) {
    db.exec("DELETE FROM module_info WHERE key = 'id'");
  });
  EXPECT_THROW(FactsModule::open(path), LocalizedError);
}

TEST(FactsLabels, YearsAndPlaceKinds) {
  setUiLang(UiLang::ko);
  EXPECT_EQ(yearLabel(-1000), QStringLiteral("기원전 1000년"));
  // Only negative years are labelled as before Christ; 0 falls on the other side and is shown as
  // it is.
  EXPECT_EQ(yearLabel(0), QStringLiteral("기원후 0년"));
  EXPECT_EQ(yearLabel(30), QStringLiteral("기원후 30년"));
  // A null QString equals an empty one, so this asks for no text when the year is unknown.
  EXPECT_EQ(yearLabel(std::nullopt), QString());
  EXPECT_EQ(placeFeatureLabel(QStringLiteral("City")), QStringLiteral("성읍"));
  EXPECT_EQ(placeFeatureLabel(QStringLiteral("Island")), QStringLiteral("섬"));
  // A kind without an exact entry is shown in the module's own word, so an unknown kind still
  // gives a usable label.
  EXPECT_EQ(placeFeatureLabel(QStringLiteral("city")), QStringLiteral("city")) << "case-sensitive";
  EXPECT_EQ(placeFeatureLabel(QStringLiteral("Oasis")), QStringLiteral("Oasis"));
  // No kind at all gives no label, which callers can tell apart from an unknown kind.
  EXPECT_FALSE(placeFeatureLabel(std::nullopt));
  setUiLang(UiLang::en);
  // The sign turns into the era and is dropped from the number: -586 reads as 586 BC.
  EXPECT_EQ(yearLabel(-586), QStringLiteral("586 BC"));
  EXPECT_EQ(placeFeatureLabel(QStringLiteral("Mountain")), QStringLiteral("Mountain"));
  setUiLang(UiLang::zh);
  EXPECT_EQ(yearLabel(-586), QStringLiteral("公元前586年"));
  setUiLang(UiLang::ko);
}

// Each interface its own name; Chinese falls back to English, never to Korean.
TEST(FactsLabels, NamesInTheInterfaceLanguage) {
  // One row of the name table: the interface language, the names a record has, and the one that
  // must be shown. The English name is the same in each row, as it is the fallback.
  struct Case {
    UiLang lang;
    std::optional<QString> zh;
    QString ko;
    QString shown;
  };
  const QString en = QStringLiteral("Abraham"), ko = QStringLiteral("아브라함"), zh = QStringLiteral("亚伯拉罕");
  // An empty Chinese name counts as missing just like an unset one, and both lead to English
  // although a Korean name is there. The last row shows Korean falling back to English when its
  // own name is empty.
  const Case cases[] = {
      {UiLang::ko, zh, ko, ko},
      {UiLang::en, zh, ko, en},
      {UiLang::zh, zh, ko, zh},
      {UiLang::zh, std::nullopt, ko, en},
      {UiLang::zh, QString(), ko, en},
      {UiLang::ko, std::nullopt, QString(), en},
  };
  for (const Case& c : cases) {
    setUiLang(c.lang);
    Person person;
    person.nameEn = en;
    person.nameKo = c.ko;
    person.nameZh = c.zh;
    Place place;
    place.nameEn = en;
    place.nameKo = c.ko;
    place.nameZh = c.zh;
    // People and places go through the same cases, so the two overloads cannot drift apart.
    EXPECT_EQ(shownName(person), c.shown) << uiLangCode(c.lang).toStdString() << " " << c.zh.value_or("none").toStdString();
    EXPECT_EQ(shownName(place), c.shown) << uiLangCode(c.lang).toStdString();
  }
  setUiLang(UiLang::ko);
}

// The module the library builds from the Strong's dictionaries and the KJV.
class BundledFacts : public test::BundledSuite<BundledFacts> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"facts-strongs"}); }

 protected:
  void prepare() override {
    setUiLang(UiLang::ko);
    auto open = openFactsModule(*controller);
    ASSERT_TRUE(open.ok()) << open.error->toStdString();
    // An ok result may still hold no module, so the pointer needs its own check before the tests
    // dereference it.
    ASSERT_TRUE(open.value);
    facts = open.value;
  }
  std::shared_ptr<FactsModule> facts;
};

// True if at least one character lies in the Unicode block of Hangul syllables, U+AC00 to U+D7A3.
// Mixed text passes, single jamo letters do not.
bool hasHangul(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

TEST_F(BundledFacts, Genesis23Verse2NamesAbrahamSarahAndHebron) {
  const auto found = mentionsInPassage(*facts, 1, 23, 2);
  ASSERT_TRUE(found.ok()) << found.error->toStdString();
  std::vector<QString> people, places;
  // Records are compared by name here because, unlike the fixture, this test has no fixed ids for
  // the bundled module.
  for (const Person& p : found.value.people) people.push_back(p.nameKo);
  for (const Place& p : found.value.places) places.push_back(p.nameKo);
  // Looks for the name anywhere in the list, so further people in the verse or another order do
  // not fail the test.
  EXPECT_NE(std::find(people.begin(), people.end(), QStringLiteral("아브라함")), people.end());
  EXPECT_NE(std::find(people.begin(), people.end(), QStringLiteral("사라")), people.end());
  EXPECT_NE(std::find(places.begin(), places.end(), QStringLiteral("헤브론")), places.end());
  ASSERT_FALSE(found.value.events.empty());
  EXPECT_EQ(found.value.events.front().titleKo, QStringLiteral("사라의 죽음과 장사")) << "the story line's event";

  const Place hebron = *std::find_if(found.value.places.begin(), found.value.places.end(),
                                     [](const Place& p) { return p.nameKo == QStringLiteral("헤브론"); });
  EXPECT_EQ(hebron.nameEn, QStringLiteral("Hebron"));
  EXPECT_EQ(hebron.nameZh, QStringLiteral("希伯仑"));
  // Fatal, because the next two lines dereference both coordinates.
  ASSERT_TRUE(hebron.located());
  // A tolerance of 0.1 degree of latitude is about 11 km, enough for a position that is
  // approximate.
  EXPECT_NEAR(*hebron.lat, 31.5, 0.1);
  EXPECT_NEAR(*hebron.lon, 35.1, 0.1);
}

TEST_F(BundledFacts, CountsArePlausible) {
  // An exact name ranks first, so a limit of 1 picks the city itself and not a longer name that
  // contains it. The false keeps places without coordinates in the search.
  const auto jerusalem = searchPlaces(*facts, QStringLiteral("예루살렘"), false, 1);
  ASSERT_EQ(jerusalem.value.size(), 1u);
  // The KJV names Jerusalem in some 800 verses; the tags find most of them.
  EXPECT_GT(jerusalem.value[0].verseCount, 650);
  EXPECT_LT(jerusalem.value[0].verseCount, 820);
  // In this module the stored verse count and the mentions rows must agree; the hand-written
  // fixture does not keep to that.
  EXPECT_EQ(mentionCount(*facts, QStringLiteral("place"), jerusalem.value[0].id).value,
            jerusalem.value[0].verseCount);

  const auto abraham = searchPeople(*facts, QStringLiteral("아브라함"), 1);
  ASSERT_EQ(abraham.value.size(), 1u);
  EXPECT_EQ(abraham.value[0].nameEn, QStringLiteral("Abraham"));
  EXPECT_GT(abraham.value[0].verseCount, 250);  // Abram's and Abraham's verses, and the New Testament's
  EXPECT_LT(abraham.value[0].verseCount, 330);
  // The limit must not be below the number of Abraham's verses, or back() would be the last verse
  // returned instead of the last one stored.
  const auto verses = mentionVerses(*facts, QStringLiteral("person"), abraham.value[0].id, 300).value;
  ASSERT_FALSE(verses.empty());
  EXPECT_EQ(verses.front(), (MentionLocation{1, 11, 26})) << "Terah begat Abram";
  EXPECT_EQ(verses.back(), (MentionLocation{60, 3, 6})) << "1 Peter 3:6";

  db::Database& db = facts->database();
  EXPECT_GT(*db.scalarInt("SELECT count(*) FROM people"), 1500);
  EXPECT_GT(*db.scalarInt("SELECT count(*) FROM places"), 700);
  EXPECT_GT(*db.scalarInt("SELECT count(*) FROM events"), 250);
  EXPECT_GT(*db.scalarInt("SELECT count(*) FROM people WHERE father IS NOT NULL"), 300);
  EXPECT_GT(*db.scalarInt("SELECT count(*) FROM people WHERE birth_year IS NOT NULL"), 10);
  // The LEFT JOIN leaves e.id null for a mention whose event does not exist, so the count is the
  // number of dangling references.
  EXPECT_EQ(*db.scalarInt("SELECT count(*) FROM mentions m LEFT JOIN events e ON e.id = m.target "
                          "WHERE m.kind = 'event' AND e.id IS NULL"),
            0);
  EXPECT_EQ(*db.scalarInt("SELECT count(*) FROM mentions m LEFT JOIN people p ON p.id = m.target "
                          "WHERE m.kind = 'person' AND p.id IS NULL"),
            0);
  // GROUP BY 1 to 5 names the selected columns by position. A group of more than one row is the
  // same record entered twice for the same verse.
  EXPECT_EQ(*db.scalarInt("SELECT count(*) FROM (SELECT kind, target, book, chapter, verse FROM mentions "
                          "GROUP BY 1, 2, 3, 4, 5 HAVING count(*) > 1)"),
            0)
      << "one mention a verse";
}

TEST_F(BundledFacts, TheMostMentionedHaveKoreanAndChineseNamesAndPlacesArePlaced) {
  for (const auto& [table, top] : {std::pair{"people", 400}, std::pair{"places", 250}}) {
    // A table name cannot be a bound parameter, so it is joined into the SQL from the constants
    // above. Sorting by name_en after the verse count settles ties, so that the same rows fall
    // inside the limit each time.
    auto st = facts->database().prepare(std::string("SELECT name_en, name_ko, name_zh FROM ") + table +
                                        " ORDER BY verse_count DESC, name_en LIMIT ?");
    st.bind(1, top);
    int rows = 0;
    while (st.step()) {
      ++rows;
      EXPECT_TRUE(hasHangul(st.text(1))) << table << " " << st.text(0).toStdString();
      // This reads a name_zh column, which the bundled module must have even though the reader
      // also accepts modules without one.
      EXPECT_FALSE(st.isNull(2)) << table << " " << st.text(0).toStdString();
    }
    // Without this count a table that is too short, or empty, would pass the loop unnoticed.
    EXPECT_EQ(rows, top) << table;
  }
  // The names the screens search for.
  for (const char* name : {"예수", "다윗", "모세", "바울", "베드로", "사라"})
    EXPECT_FALSE(searchPeople(*facts, QString::fromUtf8(name), 1).value.empty()) << name;

  const auto located = searchPlaces(*facts, {}, true, 2000);
  EXPECT_GE(located.value.size(), 100u);
  for (const char* name : {"예루살렘", "베들레헴", "나사렛", "가버나움", "헤브론", "다메섹", "바벨론", "니느웨", "로마",
                           "고린도", "에베소", "안디옥"}) {
    // With the located filter on, finding the name also proves that it has coordinates.
    const auto found = searchPlaces(*facts, QString::fromUtf8(name), true, 1);
    EXPECT_EQ(found.value.size(), 1u) << name;
  }
  // The filter returned located places, so both optionals hold a value. The box of 10 to 45
  // degrees north and 5 to 50 east takes in Rome near 12.5 east and Babylon near 44.4 east, while
  // a zero or a wrong sign falls outside.
  for (const Place& p : located.value) {
    EXPECT_GT(*p.lat, 10) << p.nameEn.toStdString();
    EXPECT_LT(*p.lat, 45) << p.nameEn.toStdString();
    EXPECT_GT(*p.lon, 5) << p.nameEn.toStdString();
    EXPECT_LT(*p.lon, 50) << p.nameEn.toStdString();
  }
  // IS NOT also counts rows where coordinates is null; with a plain != the comparison would be
  // null and those rows would slip through.
  EXPECT_EQ(*facts->database().scalarInt(
                "SELECT count(*) FROM places WHERE lat IS NOT NULL AND coordinates IS NOT 'approximate'"),
            0);
  // Compared word for word, so a change to this note in the module's builder has to be made here
  // as well.
  EXPECT_EQ(*facts->database().scalarText("SELECT value FROM module_info WHERE key = 'coordinates'"),
            QStringLiteral("approximate: modern sites' positions entered by the Tarvene developers"));
}

}  // namespace
}  // namespace tarvene

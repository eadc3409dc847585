// Plan module files: opening, the readings of a day in both forms, the day of
// a date, the verse of a day and the topic search, on small files written
// here, and the book names readings are matched against, on the core module.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/l10n/localize.h"
#include "plans/plan_module.h"
#include "plans_fixture.h"
#include "reader/reader_state.h"
#include "support/plan_fixtures.h"

namespace tarvene {
namespace {

// Builds the name index by hand, so a test decides exactly which names are known and a reading
// with another name must fail to match.
std::shared_ptr<BookNameIndex> names(std::initializer_list<std::pair<const char*, int>> entries) {
  auto index = std::make_shared<BookNameIndex>();
  for (const auto& [name, book] : entries) index->set(QString::fromUtf8(name), book);
  return index;
}

// Writes each plan to a real file and opens it through openPlanModule, so the tests cover the file
// format as well as the queries. The folder is a fixture member and outlives the modules held in a
// test body, which are closed before it is removed.
class PlanFile : public ::testing::Test {
 protected:
  // The plan's id becomes the file name, so two plans opened in one test need different ids. The
  // default index knows only books 1 and 19; a reading of another book can then come only from a
  // book number in the file.
  std::unique_ptr<PlanModule> open(const test::PlanFixture& plan,
                                   std::shared_ptr<const BookNameIndex> bookNames = names({{"창세기", 1},
                                                                                           {"Genesis", 1},
                                                                                           {"Ps", 19}})) {
    const QString path = dir.filePath(plan.id + QStringLiteral(".sqlite"));
    test::writePlanModule(path, plan);
    return openPlanModule(path, std::move(bookNames));
  }
  // A plan of `days` rows without dates, so the day follows from the date alone.
  std::unique_ptr<PlanModule> undated(int days) {
    // The length is part of the id, which lets plans of 365 and 366 days be open side by side.
    // Month and day are 0 in each row, so no calendar date can match one.
    test::PlanFixture plan;
    plan.id = QStringLiteral("undated-") + QString::number(days);
    for (int d = 1; d <= days; ++d) plan.days.push_back({d, 0, 0, QStringLiteral("[]")});
    return open(plan);
  }
  QTemporaryDir dir;
};

TEST(PlanReadingText, FormsOfOneReading) {
  const auto known = names({{"Gen", 1}, {"Ps", 19}, {"창세기", 1}});
  // Comma, hyphen and tilde all mean a range, so "3,5" is chapters 3 to 5 and not two single
  // chapters. A range that runs backwards shrinks to its first chapter: 23-21 becomes 23 to 23.
  // Names must match whole and in the same case, which is why "Genesis 3" and "gen 3" fail against
  // "Gen". A name without a chapter, or a range without its end, gives no reading.
  const struct {
    const char* text;
    std::optional<PlanReading> expected;
  } cases[] = {
      {"Gen 3,5", PlanReading{1, 3, 5}},     {"Gen 3-5", PlanReading{1, 3, 5}},
      {"Gen 3~5", PlanReading{1, 3, 5}},     {"Gen3 - 5", PlanReading{1, 3, 5}},
      {"  창세기 1-3 ", PlanReading{1, 1, 3}}, {"Ps 23-21", PlanReading{19, 23, 23}},
      {"Gen 50", PlanReading{1, 50, 50}},    {"Gen", std::nullopt},
      {"1 John 2", std::nullopt},            {"Genesis 3", std::nullopt},
      {"gen 3", std::nullopt},               {"Gen 3-", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsePlanReading(QString::fromUtf8(c.text), *known), c.expected);
  }
  // Equal ends are written as one chapter. The parentheses around the braces keep their commas
  // from splitting the macro's arguments.
  EXPECT_EQ((PlanReading{1, 3, 3}).text(), QStringLiteral("1:3"));
  EXPECT_EQ((PlanReading{1, 3, 5}).text(), QStringLiteral("1:3-5"));
  // Equal readings must hash alike, or they could not be found again as keys of a QHash or QSet.
  EXPECT_EQ(qHash(PlanReading{1, 3, 5}), qHash(PlanReading{1, 3, 5}));
}

TEST_F(PlanFile, OpensWithItsIdTitlesAndDays) {
  auto plan = open(test::shortPlanFixture());
  EXPECT_EQ(plan->id(), QStringLiteral("plan-short"));
  EXPECT_EQ(plan->dayCount(), 3);
  EXPECT_EQ(plan->titleIn(QStringLiteral("en")), QStringLiteral("Short plan"));
  // For a language without a title here the id comes back, not the English title.
  EXPECT_EQ(plan->titleIn(QStringLiteral("es")), QStringLiteral("plan-short"));
}

TEST_F(PlanFile, BrokenFilesAreRefusedWithTheirMessage) {
  // Each copy breaks one thing only and has its own id, so that each failure has a single cause
  // and a file of its own.
  test::PlanFixture noTitle = test::shortPlanFixture();
  noTitle.id = QStringLiteral("no-title");
  noTitle.withTitle = false;
  test::PlanFixture notObject = test::shortPlanFixture();
  notObject.id = QStringLiteral("not-object");
  notObject.titleJson = QStringLiteral(R"(["a list"])");
  test::PlanFixture noDays = test::shortPlanFixture();
  noDays.id = QStringLiteral("no-days-table");
  noDays.withReadingTable = false;
  for (const auto& plan : {noTitle, notObject, noDays}) {
    SCOPED_TRACE(plan.id.toStdString());
    // A try block instead of EXPECT_THROW, because the message is checked too. It is compared with
    // {0} still in place, so message() gives the pattern before the argument is filled in.
    try {
      open(plan);
      ADD_FAILURE() << "opened";
    } catch (const LocalizedError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("읽기표 파일이 올바르지 않습니다: {0}"));
    }
  }
  EXPECT_THROW(openPlanModule(dir.filePath(QStringLiteral("missing.sqlite")), nullptr), LocalizedError);
}

TEST_F(PlanFile, ReadingsOfADayInBothFormsSkippingUnknownNames) {
  auto plan = open(test::shortPlanFixture());
  // Book 19 is found through the name index. Books 43 and 62 on the next days are not in that
  // index, so they come from readings that carry the number itself.
  EXPECT_EQ(planReadingsForDay(*plan, 1), (std::vector<PlanReading>{{1, 1, 3}, {19, 23, 23}}));
  EXPECT_EQ(planReadingsForDay(*plan, 2), (std::vector<PlanReading>{{43, 3, 3}, {1, 4, 5}}));
  EXPECT_EQ(planReadingsForDay(*plan, 3), (std::vector<PlanReading>{{62, 1, 2}}));  // "Nowhere" is no book
  EXPECT_TRUE(planReadingsForDay(*plan, 4).empty());

  test::PlanFixture odd;
  odd.id = QStringLiteral("odd");
  // Day 1 mixes a usable object with a number and a null. The other rows are wrong in shape: an
  // object where the array belongs, a book given as text, and an end chapter with a fraction.
  odd.days = {{1, 1, 1, QStringLiteral(R"([{"b": 1, "c": 5, "ce": 3}, 7, null])")},
              {2, 1, 2, QStringLiteral(R"({"b": 1, "c": 5})")},
              {3, 1, 3, QStringLiteral(R"([{"b": "1", "c": 5}])")},
              {4, 1, 4, QStringLiteral(R"([{"b": 1, "c": 5, "ce": 6.5}])")}};
  auto oddPlan = open(odd);
  // The object form is taken as written; anything else in the array gives nothing.
  EXPECT_EQ(planReadingsForDay(*oddPlan, 1), (std::vector<PlanReading>{{1, 5, 3}}));
  // An element that is no object is passed over, but a wrong shape or a wrong type inside an
  // object fails the whole day. The file itself opened without complaint, so callers have to
  // expect this error when they read a day.
  for (int day : {2, 3, 4}) {
    SCOPED_TRACE(day);
    EXPECT_THROW(planReadingsForDay(*oddPlan, day), LocalizedError);
  }
}

TEST_F(PlanFile, TheDayOfADate) {
  auto plan = open(test::shortPlanFixture());
  // The row dated 2 January decides here. On 10 January the count since New Year gives 10, which
  // is cut to the plan's last day, 3.
  EXPECT_EQ(planTodayDay(*plan, QDateTime(QDate(2026, 1, 2), QTime(23, 59))), 2);
  // No row for 10 January: the days since New Year, kept within the plan.
  EXPECT_EQ(planTodayDay(*plan, QDateTime(QDate(2026, 1, 10), QTime(8, 0))), 3);

  // 2028 is a leap year, so 31 December is its day 366; the shorter plan stops at 365. 29 February
  // is 31 + 29 = 60 in the same count.
  auto leap = undated(366);
  auto common = undated(365);
  EXPECT_EQ(planTodayDay(*leap, QDateTime(QDate(2028, 1, 1), QTime(0, 0))), 1);
  EXPECT_EQ(planTodayDay(*leap, QDateTime(QDate(2028, 12, 31), QTime(12, 0))), 366);
  EXPECT_EQ(planTodayDay(*common, QDateTime(QDate(2028, 12, 31), QTime(12, 0))), 365);
  EXPECT_EQ(planTodayDay(*leap, QDateTime(QDate(2028, 2, 29), QTime(12, 0))), 60);

  // 29 February reads as 28 February when the plan has that date.
  test::PlanFixture dated;
  dated.id = QStringLiteral("dated");
  // Counting from New Year would make 29 February day 60, which is the row of 1 March here. The
  // expected 59 proves that the dated row of 28 February is tried before the count.
  dated.days = {{59, 2, 28, QStringLiteral("[]")}, {60, 3, 1, QStringLiteral("[]")}};
  auto datedPlan = open(dated);
  EXPECT_EQ(planTodayDay(*datedPlan, QDateTime(QDate(2028, 2, 29), QTime(7, 0))), 59);
}

// A plan without days has no day at all, whatever the date: no argument error.
TEST_F(PlanFile, APlanWithoutDaysHasNoDay) {
  auto plan = open(test::emptyPlanFixture());
  EXPECT_EQ(plan->dayCount(), 0);
  // With no days the range 1 to dayCount is empty, so there is nothing to limit a day to and the
  // result has to be no day.
  EXPECT_EQ(planTodayDay(*plan, QDateTime(QDate(2026, 7, 1), QTime(9, 0))), std::nullopt);
  EXPECT_TRUE(planReadingsForDay(*plan, 1).empty());
  EXPECT_EQ(planDailyVerse(*plan, 1), std::nullopt);
  EXPECT_TRUE(searchPlanTopics(*plan, QString(), 1).empty());
}

TEST_F(PlanFile, VersesGoRoundAndRound) {
  test::PlanFixture plan = test::shortPlanFixture();
  plan.verses = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
  auto module = open(plan);
  // The verse is number (day - 1) modulo 3, counted from 0. Day 4 gives 0, "one"; day 0 gives -1,
  // which wraps to 2, "three"; day -1 gives -2, which wraps to 1, "two". The remainder operator in
  // C++ keeps the minus sign, so a plain remainder would point before the first verse.
  const std::pair<int, const char*> cases[] = {{1, "one"}, {2, "two"}, {3, "three"}, {4, "one"}, {0, "three"},
                                               {-1, "two"}};
  for (const auto& [day, text] : cases) {
    SCOPED_TRACE(day);
    EXPECT_EQ(planDailyVerse(*module, day), QString::fromUtf8(text));
  }
  // The first module is still open, so the changed plan takes another id and goes to another file.
  // A NULL verse gives no value, not an empty text.
  plan.id = QStringLiteral("null-verse");
  plan.verses = {std::nullopt};
  EXPECT_EQ(planDailyVerse(*open(plan), 1), std::nullopt);
}

TEST_F(PlanFile, TopicSearchMatchesLiterally) {
  auto plan = open(test::shortPlanFixture());
  const auto all = searchPlanTopics(*plan);
  ASSERT_EQ(all.size(), 2u);  // the topic without a book is never listed
  EXPECT_EQ(all[0], (PlanTopic{QStringLiteral("창조 (Creation)"), 1, 1, 1}));
  EXPECT_EQ(all[1].verse, 1);
  // In an SQL LIKE pattern % and _ are wildcards, and "_" would then match both titles. Here they
  // stand for themselves: "0%" is found inside the title with "100%", and "_" is found nowhere.
  const auto percent = searchPlanTopics(*plan, QStringLiteral("100%"));
  ASSERT_EQ(percent.size(), 1u);
  EXPECT_EQ(percent[0].book, 45);
  EXPECT_TRUE(searchPlanTopics(*plan, QStringLiteral("0%")).size() == 1);
  EXPECT_TRUE(searchPlanTopics(*plan, QStringLiteral("_")).empty());
  // The last argument limits the number of results: one of the two topics comes back.
  EXPECT_EQ(searchPlanTopics(*plan, QString(), 1).size(), 1u);
}

using PlansOnTheCoreModule = test::PlansTest;

// Readings written with the names of any language of the core module are
// found whatever the interface language.
TEST_F(PlansOnTheCoreModule, BookNamesOfEveryLanguageMatchInEveryInterface) {
  for (UiLang lang : {UiLang::ko, UiLang::en, UiLang::zh}) {
    setUiLang(lang);
    SCOPED_TRACE(uiLangCode(lang).toStdString());
    // The index is built anew under each interface language and asked for the same six names, so a
    // name must not depend on the language being shown.
    const auto index = planBookNames(*controller);
    for (const char* name : {"창세기", "Genesis", "Gen", "创世记", "요한일서", "1 John"}) {
      const auto book = index->value(QString::fromUtf8(name));
      ASSERT_TRUE(book) << name;
      EXPECT_EQ(*book, QString::fromUtf8(name).contains(QStringLiteral("John")) || QString::fromUtf8(name) == "요한일서"
                           ? 62
                           : 1);
    }
  }
  // The cache follows the language.
  setUiLang(UiLang::ko);
  // These checks compare the returned pointers, not the contents: the same language gives the same
  // index again, and a change of language gives another one.
  const auto ko = planBookNames(*controller);
  EXPECT_EQ(planBookNames(*controller), ko);
  setUiLang(UiLang::en);
  EXPECT_NE(planBookNames(*controller), ko);
}

}  // namespace
}  // namespace tarvene

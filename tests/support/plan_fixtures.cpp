/*
 * Writes a PlanFixture out as an SQLite module file and builds two ready-made fixtures.
 * writePlanModule() fills the tables inside one transaction, through prepared inserts that are
 * reset before they take another row; the fixture's flags decide whether the title row and the
 * reading table exist.
 */
#include "support/plan_fixtures.h"

#include <QFile>

#include "core/db/sqlite.h"

namespace tarvene::test {

void writePlanModule(const QString& path, const PlanFixture& plan) {
  // Starts from no file: the CREATE TABLE statements below would fail on tables left by an earlier
  // fixture.
  QFile::remove(path);
  db::Database db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  db::Transaction written(db);
  db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
  auto info = db.prepare("INSERT INTO module_info VALUES (?, ?)");
  info.bindAll(QStringLiteral("id"), plan.id).run();
  info.reset();
  info.bindAll(QStringLiteral("type"), QStringLiteral("plan")).run();
  info.reset();
  info.bindAll(QStringLiteral("schema_version"), QStringLiteral("1")).run();
  info.reset();
  info.bindAll(QStringLiteral("version"), QStringLiteral("1")).run();
  info.reset();
  // Without the flag the file has no title row at all, which differs from an empty title.
  if (plan.withTitle) info.bindAll(QStringLiteral("title"), plan.titleJson).run();
  if (plan.withReadingTable) {
    db.exec("CREATE TABLE reading_plan (day INTEGER PRIMARY KEY, month INTEGER, dom INTEGER, readings TEXT)");
    auto day = db.prepare("INSERT INTO reading_plan VALUES (?, ?, ?, ?)");
    for (const PlanFixtureDay& d : plan.days) {
      day.bindAll(d.day, d.month, d.dom, d.readings).run();
      day.reset();
    }
  }
  db.exec("CREATE TABLE daily_verses (id INTEGER PRIMARY KEY, text TEXT)");
  auto verse = db.prepare("INSERT INTO daily_verses VALUES (?, ?)");
  int id = 0;
  for (const auto& v : plan.verses) {
    // Ids count from 1 in list order, and an entry without a text uses up a number too: text,
    // none, text gives 1, 2, 3.
    verse.bindAll(++id, v).run();
    verse.reset();
  }
  db.exec("CREATE TABLE topics (id INTEGER PRIMARY KEY, title TEXT, book INTEGER, chapter INTEGER, verse INTEGER)");
  auto topic = db.prepare("INSERT INTO topics VALUES (?, ?, ?, ?, ?)");
  for (const PlanFixtureTopic& t : plan.topics) {
    topic.bindAll(t.id, t.title, t.book, t.chapter, t.verse).run();
    topic.reset();
  }
  written.commit();
  db.close();
}

PlanFixture shortPlanFixture() {
  PlanFixture plan;
  plan.id = QStringLiteral("plan-short");
  plan.titleJson = QStringLiteral(R"({"ko":"짧은 읽기표","en":"Short plan","zh":"短读经计划"})");
  plan.days = {{1, 1, 1, QStringLiteral(R"(["창세기 1-3", "Ps 23"])")},
               {2, 1, 2, QStringLiteral(R"([{"b": 43, "c": 3}, "Genesis 4~5"])")},
               {3, 1, 3, QStringLiteral(R"(["Nowhere 9", {"b": 62, "c": 1, "ce": 2}])")}};
  plan.verses = {QStringLiteral("In the beginning God created the heaven and the earth."),
                 QStringLiteral("The LORD is my shepherd; I shall not want.")};
  // The third topic has neither book nor verse, though it has a chapter.
  plan.topics = {{1, QStringLiteral("창조 (Creation)"), 1, 1, 1},
                 {2, QStringLiteral("100% 헌신"), 45, 12, 1},
                 {3, QStringLiteral("책 없는 주제"), std::nullopt, 1, std::nullopt}};
  return plan;
}

// The defaults leave withReadingTable true, so reading_plan is created without rows; clearing the
// flag would leave the table out.
PlanFixture emptyPlanFixture() {
  PlanFixture plan;
  plan.id = QStringLiteral("plan-empty");
  plan.titleJson = QStringLiteral(R"({"ko":"빈 읽기표","en":"Empty plan","zh":"空读经计划"})");
  return plan;
}

}  // namespace tarvene::test

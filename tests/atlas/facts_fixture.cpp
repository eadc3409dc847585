/*
 * Builds a facts module as one SQLite file, from a fixed set of rows that the reader tests compare
 * against by number. The module_info pairs go in first, then the record tables, then the caller's
 * change, then the database is closed. The tables refer to one another by id: kin and event lists
 * are JSON arrays kept in text columns, and a mention points at its record by kind and target
 * together. Both halves are needed, since id 3 is a person as well as a place.
 */
#include "facts_fixture.h"

#include "core/db/sqlite.h"

namespace tarvene::test {

void writeFactsFixture(const QString& path, const QString& id, const std::function<void(db::Database&)>& change) {
  // The CREATE TABLE statements below have no IF NOT EXISTS, so SQLite refuses them on a file that
  // already holds these tables.
  db::Database db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
  auto info = db.prepare("INSERT INTO module_info VALUES (?, ?)");
  const QString title = QStringLiteral(R"({"ko":"시험용 인물·지명","en":"Test people and places"})");
  // The first pair fixes the element type of the list; the braced entries after it must convert to
  // the same pair of QStrings.
  for (const auto& [key, value] : {std::pair{QStringLiteral("id"), id},
                                   {QStringLiteral("type"), QStringLiteral("facts")},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("version"), QStringLiteral("1.0")}}) {
    info.bindAll(key, value).run();
    // SQLite takes no new bindings on a statement that has been stepped until it is reset.
    info.reset();
  }
  db.exec(R"(
    CREATE TABLE people (id INTEGER PRIMARY KEY, name_en TEXT NOT NULL, name_ko TEXT NOT NULL, gender TEXT,
      birth_year INTEGER, death_year INTEGER, min_year INTEGER, max_year INTEGER, verse_count INTEGER,
      father TEXT, mother TEXT, children TEXT, siblings TEXT, partners TEXT);
    INSERT INTO people VALUES
      (1, 'Abraham', '아브라함', 'Male', -2166, -1991, -2166, -1991, 230, NULL, NULL, '[2, 99]', NULL, '[3]'),
      (2, 'Isaac', '이삭', 'Male', -2066, NULL, NULL, NULL, 120, '[1]', '[3]', NULL, NULL, NULL),
      (3, 'Sarah', '사라', 'Female', NULL, -1859, NULL, NULL, 40, NULL, NULL, '[2]', NULL, '[1]'),
      (4, 'Jesus', '예수', 'Male', -4, 30, NULL, NULL, 900, NULL, '[5]', NULL, NULL, NULL),
      (5, 'Mary', '마리아', 'female', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '[4]', NULL, NULL),
      (6, 'Per%cent_Under!Bang', '기호', NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
      (7, 'Servant of Abraham', '아브라함의 종', 'Male', NULL, NULL, NULL, NULL, 500, NULL, NULL, NULL, NULL, NULL);
    CREATE TABLE places (id INTEGER PRIMARY KEY, name_en TEXT NOT NULL, name_ko TEXT NOT NULL, lat REAL, lon REAL,
      feature TEXT, verse_count INTEGER, comment TEXT);
    INSERT INTO places VALUES
      (1, 'Hebron', '헤브론', 31.524, 35.11, 'City', 60, 'Kirjath-arba'),
      (2, 'Bethlehem', '베들레헴', 31.705, 35.2, 'City', 47, NULL),
      (3, 'Machpelah', '막벨라', 31.52, NULL, 'Landmark', 6, NULL),
      (4, 'Nazareth', '나사렛', 32, 35, 'town', NULL, NULL);
    CREATE TABLE events (id INTEGER PRIMARY KEY, title_ko TEXT NOT NULL, title_en TEXT NOT NULL, start_year INTEGER,
      sort_key REAL, duration TEXT, people TEXT, places TEXT);
    INSERT INTO events VALUES
      (2, '예수의 탄생', 'Birth of Jesus', -5, 90.5, '1 day', '[4, 5]', '[2]'),
      (1, '사라의 죽음', 'Death of Sarah', -1859, 20, NULL, '[3, 1]', '[1, 3]');
    CREATE TABLE mentions (kind TEXT, target INTEGER, book INTEGER, chapter INTEGER, verse INTEGER);
    INSERT INTO mentions VALUES
      ('person', 3, 1, 23, 1), ('person', 3, 1, 23, 2), ('person', 3, 1, 23, 19),
      ('person', 1, 1, 23, 2), ('person', 1, 1, 23, 3), ('person', 99, 1, 23, 2),
      ('place', 1, 1, 23, 2), ('place', 1, 1, 23, 19), ('place', 3, 1, 23, 19),
      ('event', 1, 1, 23, 1), ('event', 1, 1, 23, 2),
      ('person', 5, 42, 2, 5), ('person', 5, 42, 2, 19), ('person', 4, 42, 2, 21),
      ('place', 2, 42, 2, 4), ('place', 2, 42, 2, 15), ('place', 4, 42, 2, 4),
      ('event', 2, 42, 2, 6), ('event', 2, 42, 2, 7);
    CREATE TABLE geo (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, points TEXT NOT NULL);
    INSERT INTO geo VALUES (1, 'land', '[[34.2, 31.2], [35.9, 31.2], [35.9, 33.3], [34.2, 33.3]]');
  )");
  // Runs last so that it can update rows or drop tables written above. The default is an empty
  // std::function, and calling that would throw.
  if (change) change(db);
  db.close();
}

}  // namespace tarvene::test

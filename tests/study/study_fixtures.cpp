/*
 * Writes small SQLite module files with fixed rows and registers them with a controller's module
 * manager, with no download involved. An install function hands put() a writer; put() picks the
 * file path, runs the writer, then records the module as installed. The controller must already
 * have a module manager, which attachFixtureRegistry supplies. The writers depend only on a path,
 * so they can also be used alone.
 */
#include "study/study_fixtures.h"

#include <QDir>
#include <QUrl>

#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"

namespace tarvene::test {

void writeSummaryFixture(const QString& path, const char* id, const char* titleJson, const char* language) {
  auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  // Chapter 2 goes in before chapter 1, so row order differs from chapter order and a reader has
  // to sort. The tables are created without IF NOT EXISTS, so the path must not already hold them.
  db.exec(
      "CREATE TABLE module_info (key TEXT NOT NULL, value TEXT NOT NULL);"
      "CREATE TABLE summaries (book INTEGER NOT NULL, chapter INTEGER NOT NULL, title TEXT NOT NULL,"
      " body TEXT NOT NULL);"
      "INSERT INTO summaries VALUES (1, 2, 'Rest', 'The seventh day. (1-3)'),"
      " (1, 1, 'Creation', 'Heaven and earth. (1-31)');");
  auto info = db.prepare("INSERT INTO module_info VALUES (?, ?)");
  for (const auto& [key, value] : {std::pair{"id", id}, std::pair{"title", titleJson}, std::pair{"language", language}}) {
    if (!value) continue;
    info.bindAll(key, value);
    info.run();
    // A stepped SQLite statement must be reset before it takes new bindings for the next row.
    info.reset();
  }
  db.close();
}

void writeLibraryFixture(const QString& path, const char* id, const char* title) {
  auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  // Category 5 sits under 2, which sits under 1, so the tree is three levels deep. Several texts
  // differ only by a LIKE wildcard: unescaped, a_b would also match "axb" in article 5, and 50%
  // would match "50 percent" in article 4. Articles 1 and 2 share a date, and summaries occur
  // filled, empty and NULL.
  db.exec(
      "CREATE TABLE module_info (key TEXT NOT NULL, value TEXT NOT NULL);"
      "CREATE TABLE categories (id INTEGER PRIMARY KEY, parent INTEGER, name TEXT NOT NULL, lang TEXT NOT NULL,"
      " sort INTEGER NOT NULL);"
      "CREATE TABLE articles (id INTEGER PRIMARY KEY, category INTEGER NOT NULL, title TEXT NOT NULL,"
      " date TEXT NOT NULL, url TEXT NOT NULL, summary TEXT, body TEXT NOT NULL);"
      "INSERT INTO categories VALUES (1, NULL, 'Doctrine', 'en', 1), (2, 1, 'Grace', 'en', 2),"
      " (3, 1, 'Faith', 'en', 3), (4, NULL, 'Notices', 'en', 4), (5, 2, 'Deep', 'en', 5);"
      "INSERT INTO articles VALUES"
      " (1, 2, 'On grace', '2024-05-01', 'https://example.org/%ED%95%9C%EA%B8%80?q=a+b', 'Grace summary',"
      "  '# Heading' || char(10) || '50% of the text about grace' || char(10) || '\u2192 2 The second' || char(10) ||"
      "  'As John 3:16 says.' || char(10) || '> Quoted line' || char(10) || '>\u2014 Someone'),"
      " (2, 2, 'Faith and works', '2024-05-01', 'https://example.org/2', 'Second summary', 'grace alone a_b'),"
      " (3, 3, 'Grace abounding', '2023-01-01', 'https://example.org/3', '', 'A book'),"
      " (4, 1, 'Root article', '2022-06-01', 'https://example.org/4', 'Own article', '50 percent'),"
      " (5, 4, 'Notice', '2022-01-01', 'https://example.org/%FF', NULL, 'wow! axb'),"
      " (6, 5, '깊은 글', '2021-01-01', 'https://example.org/6', NULL, '은혜');");
  auto info = db.prepare("INSERT INTO module_info VALUES (?, ?)");
  // The title is pasted into the JSON unescaped, so it must contain no double quote or backslash.
  const QString titles = QStringLiteral("{\"ko\":\"시험 서고\",\"en\":\"%1\"}").arg(QString::fromUtf8(title));
  for (const auto& [key, value] : {std::pair{QStringLiteral("id"), QString::fromUtf8(id)},
                                   std::pair{QStringLiteral("title"), titles},
                                   std::pair{QStringLiteral("attribution"), QStringLiteral("Written for the tests")}}) {
    info.bindAll(key, value);
    info.run();
    info.reset();
  }
  db.close();
}

// Existing settings are kept, but the module manager is replaced on every call, so attach before
// installing.
void attachFixtureRegistry(AppController& controller, const QString& dir) {
  if (!controller.settingsStore) controller.settingsStore = SettingsStore::inMemory();
  controller.supportDir = dir;
  QDir().mkpath(dir + QStringLiteral("/modules"));
  controller.moduleManager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(dir + QStringLiteral("/server/")),
                                                             nullptr, dir + QStringLiteral("/modules"));
}

namespace {

void put(AppController& controller, const char* id, const char* kind, const std::function<void(const QString&)>& write) {
  // For kind "library" and id "x" this gives library/x.sqlite.
  const QString file = QString::fromLatin1(kind) + QLatin1Char('/') + QString::fromUtf8(id) + QStringLiteral(".sqlite");
  const QString path = controller.moduleManager->moduleFilePath(file);
  // SQLite creates a missing file but not its folder.
  QDir().mkpath(QFileInfo(path).path());
  write(path);
  // The record holds the relative file name, and is added only after the writer has closed the
  // database.
  controller.moduleManager->putInstalled(
      {QString::fromUtf8(id), QStringLiteral("1"), QString::fromLatin1(kind), file, QString(), std::nullopt, false,
       std::nullopt});
}

}  // namespace

void installSummaryFixture(AppController& controller, const char* id) {
  // With null title and language, module_info gets just the id row.
  put(controller, id, "summary", [id](const QString& path) { writeSummaryFixture(path, id, nullptr, nullptr); });
}

void installLibraryFixture(AppController& controller, const char* id, const char* title) {
  put(controller, id, "library", [id, title](const QString& path) { writeLibraryFixture(path, id, title); });
}

}  // namespace tarvene::test

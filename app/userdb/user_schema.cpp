/*
 * Creates and upgrades the SQLite tables for user data, recognises a damaged database, and renames
 * one out of the way with its side files. The three create functions work on an already open
 * database and can run again on a populated one, because every statement either tests for
 * existence or goes through migrate. The last three functions need no connection: an error is
 * classified by its SQLite code, and the move works purely on file names. None of the create
 * functions opens a transaction, so a failure halfway keeps the earlier statements unless the
 * caller wraps the call in one.
 */
#include "userdb/user_schema.h"

#include <QFile>
#include <QFileInfo>

#include "userdb/row_values.h"

namespace tarvene {

namespace {

// Adds a column that a later version introduced, only when the table lacks it.
void migrate(db::Database& db, const char* table, const char* column, const char* alter) {
  auto info = db.prepare(std::string("PRAGMA table_info(") + table + ")");
  while (info.step())
    if (info.text("name") == QLatin1String(column)) return;
  db.exec(alter);
}

}  // namespace

void createUserTables(db::Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS visits (date TEXT PRIMARY KEY) WITHOUT ROWID");
  db.exec(
      "CREATE TABLE IF NOT EXISTS daily_lessons (date TEXT NOT NULL, language TEXT NOT NULL, "
      "content TEXT NOT NULL, PRIMARY KEY (date, language)) WITHOUT ROWID");
  db.exec(
      "CREATE TABLE IF NOT EXISTS marks (book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
      "verse INTEGER NOT NULL, bookmark INTEGER NOT NULL DEFAULT 0, color INTEGER, note TEXT, "
      "updated TEXT NOT NULL, PRIMARY KEY (book, chapter, verse)) WITHOUT ROWID");
  db.exec(
      "CREATE TABLE IF NOT EXISTS plan_progress (plan TEXT NOT NULL, day INTEGER NOT NULL, "
      "done_at TEXT NOT NULL, PRIMARY KEY (plan, day)) WITHOUT ROWID");
  migrate(db, "plan_progress", "version", "ALTER TABLE plan_progress ADD COLUMN version TEXT");
  // SQLite accepts a new NOT NULL column only with a non-null default, which also fills the rows
  // already there. The nullable version column above reads as NULL in such rows.
  migrate(db, "plan_progress", "mode", "ALTER TABLE plan_progress ADD COLUMN mode TEXT NOT NULL DEFAULT 'read'");
  db.exec(
      "CREATE TABLE IF NOT EXISTS stickies (id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, "
      "book INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT NULL, color TEXT NOT NULL, "
      "text TEXT NOT NULL, created TEXT NOT NULL, updated TEXT NOT NULL)");
  db.exec("CREATE INDEX IF NOT EXISTS stickies_place ON stickies (book, chapter, verse)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, "
      "title TEXT NOT NULL, body TEXT NOT NULL, created TEXT NOT NULL, updated TEXT NOT NULL)");
  // No foreign key is declared, so deleting a note leaves its rows here until code removes them.
  db.exec(
      "CREATE TABLE IF NOT EXISTS note_refs (note INTEGER NOT NULL, book INTEGER NOT NULL, "
      "chapter INTEGER NOT NULL, verse INTEGER NOT NULL, verse_end INTEGER NOT NULL)");
  db.exec("CREATE INDEX IF NOT EXISTS note_refs_place ON note_refs (book, chapter, verse)");
  migrate(db, "marks", "underline", "ALTER TABLE marks ADD COLUMN underline INTEGER NOT NULL DEFAULT 0");
  migrate(db, "marks", "stars", "ALTER TABLE marks ADD COLUMN stars INTEGER NOT NULL DEFAULT 0");
  db.exec(
      "CREATE TABLE IF NOT EXISTS ink (id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, "
      "book INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT NULL, color INTEGER NOT NULL, "
      "width REAL NOT NULL, marker INTEGER NOT NULL DEFAULT 0, points TEXT NOT NULL, created TEXT NOT NULL)");
  db.exec("CREATE INDEX IF NOT EXISTS ink_place ON ink (book, chapter)");
  // Two unique rules apply: a row with a new uid still conflicts when its lang and word pair
  // exists already.
  db.exec(
      "CREATE TABLE IF NOT EXISTS vocab (id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, "
      "lang TEXT NOT NULL, word TEXT NOT NULL, reading TEXT, meaning TEXT NOT NULL, book INTEGER, "
      "chapter INTEGER, verse INTEGER, sentence TEXT, box INTEGER NOT NULL DEFAULT 0, due TEXT NOT NULL, "
      "created TEXT NOT NULL, updated TEXT NOT NULL, UNIQUE (lang, word))");
  migrate(db, "notes", "rich", "ALTER TABLE notes ADD COLUMN rich TEXT");
  migrate(db, "notes", "look", "ALTER TABLE notes ADD COLUMN look TEXT");
  db.exec(
      "CREATE TABLE IF NOT EXISTS note_images (id TEXT PRIMARY KEY, note TEXT NOT NULL, "
      "data BLOB NOT NULL, created TEXT NOT NULL) WITHOUT ROWID");
  db.exec(
      "CREATE TABLE IF NOT EXISTS deleted (kind TEXT NOT NULL, key TEXT NOT NULL, at TEXT NOT NULL, "
      "PRIMARY KEY (kind, key)) WITHOUT ROWID");
}

void createSermonTables(db::Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS sermons (uid TEXT PRIMARY KEY, content TEXT NOT NULL) WITHOUT ROWID");
  db.exec(
      "CREATE TABLE IF NOT EXISTS sermon_files (uid TEXT PRIMARY KEY, sermon TEXT NOT NULL, "
      "name TEXT NOT NULL, data BLOB NOT NULL, created TEXT NOT NULL) WITHOUT ROWID");
  db.exec("CREATE INDEX IF NOT EXISTS sermon_files_parent ON sermon_files (sermon)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS sermon_deleted (kind TEXT NOT NULL, uid TEXT NOT NULL, at TEXT NOT NULL, "
      "PRIMARY KEY (kind, uid)) WITHOUT ROWID");
}

void createPrayerTables(db::Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS prayers (uid TEXT PRIMARY KEY, content TEXT NOT NULL) WITHOUT ROWID");
  db.exec("CREATE TABLE IF NOT EXISTS prayer_deleted (uid TEXT PRIMARY KEY, at TEXT NOT NULL) WITHOUT ROWID");
}

bool isCorruptDatabaseError(const std::exception& error) {
  const auto* sqlite = dynamic_cast<const db::SqliteError*>(&error);
  if (!sqlite) return false;
  // The low byte of an extended code is the primary code, so 267 (11 + 256) gives 11 and counts as
  // corruption too.
  const int primary = sqlite->extendedCode() & 0xff;
  return primary == 11 || primary == 26;
}

QStringList databaseCompanionSuffixes() {
  return {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
}

// Renames the database first, then each side file that exists, and stops at the first failure
// without undoing earlier renames. A result can therefore hold both moved files and an error, so
// callers must look at both.
MovedAside moveDatabaseAside(const QString& path, const QString& tag, qint64 epochMs) {
  const QStringList suffixes = databaseCompanionSuffixes();
  auto nameAt = [&](qint64 ms) { return path + QLatin1Char('.') + tag + QLatin1Char('-') + QString::number(ms); };
  // A name counts as taken even if only a side file holds it. With tag "bad" and 1000, a leftover
  // ".bad-1000-wal" pushes the stamp to 1001, so an old journal never ends up beside the wrong
  // database.
  auto taken = [&](const QString& name) {
    if (QFileInfo::exists(name)) return true;
    for (const QString& suffix : suffixes)
      if (QFileInfo::exists(name + suffix)) return true;
    return false;
  };
  qint64 stamp = epochMs;
  while (taken(nameAt(stamp))) ++stamp;
  const QString target = nameAt(stamp);

  MovedAside result;
  auto move = [&](const QString& from, const QString& to) {
    QFile file(from);
    if (file.rename(to)) {
      result.moved << to;
      return true;
    }
    result.error = QStringLiteral("%1: %2").arg(from, file.errorString());
    return false;
  };
  // With no main file, stray side files are still moved and result.database stays unset.
  if (QFileInfo::exists(path)) {
    // Companions stay with a database that stayed: they still belong to it.
    if (!move(path, target)) return result;
    result.database = target;
  }
  // The suffix goes after the new full name, because SQLite looks for these files under the
  // database name plus suffix.
  for (const QString& suffix : suffixes)
    if (QFileInfo::exists(path + suffix) && !move(path + suffix, target + suffix)) return result;
  return result;
}

}  // namespace tarvene

#pragma once
// The user database's schema, created and migrated in place at every start
// (there is no version number), and the handling of a damaged file.
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

#include "core/db/sqlite.h"

namespace tarvene {

// The base tables, indexes and column migrations, in their fixed order.
void createUserTables(db::Database& db);
// The sermon and prayer tables. Their stores run the same statements again.
void createSermonTables(db::Database& db);
void createPrayerTables(db::Database& db);

// True only for an SQLite error whose primary code is SQLITE_CORRUPT or SQLITE_NOTADB.
bool isCorruptDatabaseError(const std::exception& error);

struct MovedAside {
  QString database;              // the database file's new name; empty when it did not exist
  QStringList moved;             // every new name, the database first
  std::optional<QString> error;  // why a rename failed; nothing after it was moved
};

// Renames a database file to "<path>.<tag>-<ms>" and its "-journal", "-wal" and
// "-shm" companions to that name plus their suffix, so a hot journal travels
// with its database (the moved set still opens as one) and is never replayed
// against a new file at the old path. A stamp already taken moves on by a
// millisecond. Never deletes.
MovedAside moveDatabaseAside(const QString& path, const QString& tag, qint64 epochMs);
// The companions' suffixes, in the order they are moved.
QStringList databaseCompanionSuffixes();

}  // namespace tarvene

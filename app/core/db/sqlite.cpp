/*
 * Opens SQLite connections, runs prepared statements on them and turns SQLite's error codes into
 * SqliteError. Database owns the connection; Statement owns one compiled statement and borrows the
 * connection pointer for error texts and change counts; Transaction keeps a reference to a
 * Database that must outlive it. The usual path is open, prepare, bind, then step with column
 * reads while it returns true, and reset before binding new values. Connections are opened without
 * SQLite's own mutex, so a connection and its statements must not be used from two threads at
 * once.
 */
#include "core/db/sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "core/bounded_file.h"

namespace tarvene::db {

SqliteError::SqliteError(int code, int extendedCode, const std::string& message)
    : std::runtime_error(message), code_(code), extendedCode_(extendedCode) {}

Database::~Database() { close(); }

// Statements hold the SQLite handle, not this object, so they keep working after the move.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)), readOnly_(other.readOnly_) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
    readOnly_ = other.readOnly_;
  }
  return *this;
}

Database Database::open(const QString& path, OpenMode mode) {
  // EXRESCODE makes even the open call return extended codes, hence the masking with 0xff below.
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  QByteArray name = path.toUtf8();
  switch (mode) {
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly:
    case OpenMode::Untrusted: flags |= SQLITE_OPEN_READONLY; break;
    case OpenMode::Memory:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
      name = ":memory:";
      break;
  }
  // SQLite would open a FIFO in place of a module and wait for a writer
  // forever, or read a device as pages; only regular files are opened.
  if ((mode == OpenMode::ReadOnly || mode == OpenMode::Untrusted) && !isRegularFile(path))
    throw SqliteError(SQLITE_CANTOPEN, SQLITE_CANTOPEN, "open " + path.toStdString() + ": not a regular file");
  Database db;
  db.path_ = mode == OpenMode::Memory ? QString() : path;
  db.readOnly_ = mode == OpenMode::ReadOnly || mode == OpenMode::Untrusted;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
  db.db_ = handle;
  if (rc != SQLITE_OK) {
    const int ext = handle ? sqlite3_extended_errcode(handle) : rc;
    // SQLite usually hands out a handle even when opening fails; its message must be copied before
    // the handle is closed.
    const std::string msg = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    db.db_ = nullptr;
    throw SqliteError(rc & 0xff, ext, "open " + path.toStdString() + ": " + msg);
  }
  sqlite3_extended_result_codes(handle, 1);
  // These settings belong to the connection, not the file, and are made before it runs any SQL.
  // With views and triggers disabled, a query on a view in such a file fails.
  if (mode == OpenMode::Untrusted) {
    int on = 0;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, &on);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &on);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &on);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &on);
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kUntrustedValueLimit);
    db.exec("PRAGMA trusted_schema=OFF");
  }
  return db;
}

void Database::allowValuesUpTo(qint64 bytes) {
  // The clamp comes before the cast because a size such as 5000000000 does not fit an int, and
  // because SQLite takes a negative limit as a mere query.
  if (db_) sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(std::clamp<qint64>(bytes, 0, 1000000000)));
}

void Database::close() {
  if (db_) {
    // With close_v2, a connection that still has statements lives on until the last is finalized,
    // so a Statement may be destroyed after its Database.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

// Reads the connection's latest error, so call it straight after the failing call, before another
// one replaces that error. The low byte is the primary code: 2067 (unique constraint) & 0xff = 19
// (constraint).
void Database::raise(int rc, std::string_view what) const {
  const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
  std::string msg(what);
  msg += ": ";
  msg += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  throw SqliteError(rc & 0xff, ext, msg);
}

// Runs every statement in sql and discards result rows. It stops at the first error, and outside a
// transaction the statements before it stay in effect.
void Database::exec(std::string_view sql) {
  if (!db_) throw SqliteError(SQLITE_MISUSE, SQLITE_MISUSE, "database is closed");
  const std::string text(sql);
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw SqliteError(rc & 0xff, sqlite3_extended_errcode(db_), msg);
  }
}

Statement Database::prepare(std::string_view sql) { return Statement(*this, sql); }

int64_t Database::changes() const { return db_ ? sqlite3_changes64(db_) : 0; }

int64_t Database::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

void Database::setBusyTimeout(int ms) {
  if (db_) sqlite3_busy_timeout(db_, ms);
}

// Views count as tables here. The comparison is case-sensitive, unlike SQLite's own treatment of
// table names.
bool Database::tableExists(const QString& table) {
  auto st = prepare("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1");
  st.bind(1, table);
  return st.step();
}

bool Database::columnExists(const QString& table, const QString& column) {
  auto st = prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
  st.bindAll(table, column);
  return st.step();
}

std::optional<QString> Database::scalarText(std::string_view sql) {
  auto st = prepare(sql);
  if (!st.step()) return std::nullopt;
  // A NULL in the first column also gives nullopt, so callers cannot tell it from a missing row.
  return st.optText(0);
}

std::optional<int64_t> Database::scalarInt(std::string_view sql) {
  auto st = prepare(sql);
  if (!st.step()) return std::nullopt;
  return st.optInt64(0);
}

Statement::Statement(Database& db, std::string_view sql) : db_(db.handle()) {
  if (!db_) throw SqliteError(SQLITE_MISUSE, SQLITE_MISUSE, "database is closed");
  // The length is passed because sql need not end in a zero. Only the first statement is compiled;
  // text after it is ignored.
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), 0, &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    stmt_ = nullptr;
    db.raise(rc, "prepare");
  }
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      columns_(std::move(other.columns_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The old statement must be finalized before its pointer is overwritten, or it would leak and
    // keep its connection open.
    if (stmt_) sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    columns_ = std::move(other.columns_);
  }
  return *this;
}

// Serves the bind methods, which fail for an index out of range or for a statement that was
// stepped and not reset.
void Statement::check(int rc) const {
  if (rc == SQLITE_OK) return;
  throw SqliteError(rc & 0xff, db_ ? sqlite3_extended_errcode(db_) : rc,
                    db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

Statement& Statement::bind(int index, Null) {
  check(sqlite3_bind_null(stmt_, index));
  return *this;
}
Statement& Statement::bind(int index, int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}
Statement& Statement::bind(int index, double value) {
  check(sqlite3_bind_double(stmt_, index, value));
  return *this;
}
Statement& Statement::bind(int index, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone when this method returns.
  check(sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
  return *this;
}
Statement& Statement::bind(int index, const char* utf8) {
  if (!utf8) return bind(index, Null{});
  check(sqlite3_bind_text(stmt_, index, utf8, -1, SQLITE_TRANSIENT));
  return *this;
}
Statement& Statement::bind(int index, std::string_view utf8) {
  check(sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
  return *this;
}
Statement& Statement::bind(int index, const QByteArray& blob) {
  check(sqlite3_bind_blob(stmt_, index, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT));
  return *this;
}

int Statement::parameterIndex(const char* name) const {
  const int index = sqlite3_bind_parameter_index(stmt_, name);
  if (index == 0) throw SqliteError(SQLITE_RANGE, SQLITE_RANGE, std::string("no parameter ") + name);
  return index;
}

// Values read from a row must be taken before the next step. After false, SQLite starts the
// statement over if it is stepped again.
bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqliteError(rc & 0xff, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

int64_t Statement::run() {
  while (step()) {
  }
  // SQLite counts only INSERT, UPDATE and DELETE, so after another kind of statement this is still
  // the count of an earlier one.
  return sqlite3_changes64(db_);
}

void Statement::reset() {
  // The result repeats an error that step already threw, so it is not checked. Resetting keeps the
  // bound values; the next line turns them to NULL, so none leaks into the next run.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int index) const { return QString::fromUtf8(sqlite3_column_name(stmt_, index)); }

int Statement::columnIndex(std::string_view name) const {
  // The names are collected at the first lookup and kept for the statement's life. With duplicates
  // the leftmost wins: for two columns named id at 0 and 2, the answer is 0.
  if (columns_.empty()) {
    const int n = sqlite3_column_count(stmt_);
    columns_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) columns_.emplace_back(sqlite3_column_name(stmt_, i), i);
  }
  for (const auto& [column, index] : columns_)
    if (column == name) return index;
  return -1;
}

int Statement::requireColumn(std::string_view name) const {
  const int index = columnIndex(name);
  if (index < 0) throw SqliteError(SQLITE_RANGE, SQLITE_RANGE, "no column " + std::string(name));
  return index;
}

bool Statement::isNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }
int64_t Statement::int64(int index) const { return sqlite3_column_int64(stmt_, index); }
double Statement::real(int index) const { return sqlite3_column_double(stmt_, index); }

QString Statement::text(int index) const {
  // The text is fetched before its byte count, because fetching may convert the value to UTF-8 and
  // change its length.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  if (!data) return {};
  return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, index));
}

QByteArray Statement::blob(int index) const {
  const void* data = sqlite3_column_blob(stmt_, index);
  // SQLite returns a null pointer for a zero-length blob as well as for NULL; isNull tells them
  // apart.
  if (!data) return {};
  return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, index));
}

std::optional<QString> Statement::optText(int index) const {
  // Asked before the value is read, since SQLite leaves the column type undefined after a
  // conversion.
  if (isNull(index)) return std::nullopt;
  return text(index);
}

std::optional<int64_t> Statement::optInt64(int index) const {
  if (isNull(index)) return std::nullopt;
  return int64(index);
}

// IMMEDIATE takes the write lock now, so a busy database is reported here and not at the first
// write. SQLite does not nest BEGIN, so a second Transaction on the same connection throws.
Transaction::Transaction(Database& db, bool immediate) : db_(db) { db_.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN"); }

Transaction::~Transaction() {
  if (!done_) {
    // The destructor may run while another exception unwinds, and a second one escaping would end
    // the program.
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
      // The connection already rolled back (for example after a full disk).
    }
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only when COMMIT succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

QString quoteIdentifier(const QString& name) {
  QString out = name;
  // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too.
  out.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace tarvene::db

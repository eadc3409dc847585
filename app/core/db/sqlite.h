#pragma once
// The one wrapper over the SQLite C API. Every database handle of the program,
// user data and module files alike, goes through these classes.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvene::db {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, int extendedCode, const std::string& message);
  int code() const { return code_; }
  int extendedCode() const { return extendedCode_; }

 private:
  int code_;
  int extendedCode_;
};

// The longest value or row an outside file may hold: a real module's longest
// is a 64 KiB dictionary blob, its longest text 40 KB.
inline constexpr int kUntrustedValueLimit = 2 * 1024 * 1024;

enum class OpenMode {
  ReadWriteCreate,
  ReadWrite,
  ReadOnly,
  // A file that came from outside (a module): read-only, defensive, no trusted
  // schema, and no value or row longer than kUntrustedValueLimit (reading one
  // fails with SQLITE_TOOBIG instead of taking its size in memory).
  Untrusted,
  Memory,
};

class Statement;

class Database {
 public:
  Database() = default;
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Throws SqliteError; the path is ignored for OpenMode::Memory.
  static Database open(const QString& path, OpenMode mode);
  static Database openMemory() { return open({}, OpenMode::Memory); }

  bool isOpen() const { return db_ != nullptr; }
  void close();
  // Lifts an outside file's value limit for a file that holds whole files
  // (fonts, voices): up to `bytes`, at most SQLite's own limit.
  void allowValuesUpTo(qint64 bytes);
  const QString& path() const { return path_; }
  bool readOnly() const { return readOnly_; }

  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  int64_t changes() const;
  int64_t lastInsertRowId() const;
  void setBusyTimeout(int ms);
  bool tableExists(const QString& table);
  bool columnExists(const QString& table, const QString& column);
  // First column of the first row, or nullopt when there is no row.
  std::optional<QString> scalarText(std::string_view sql);
  std::optional<int64_t> scalarInt(std::string_view sql);

  sqlite3* handle() const { return db_; }
  [[noreturn]] void raise(int rc, std::string_view what) const;

 private:
  sqlite3* db_ = nullptr;
  QString path_;
  bool readOnly_ = false;
};

// A bound value for Statement::bindAll and the convenience runners.
struct Null {};

class Statement {
 public:
  Statement() = default;
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Indexes start at 1, as in SQLite; names carry their prefix (":name").
  Statement& bind(int index, Null);
  Statement& bind(int index, std::nullptr_t) { return bind(index, Null{}); }
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, const QString& value);
  Statement& bind(int index, const char* utf8);
  Statement& bind(int index, std::string_view utf8);
  Statement& bind(int index, const QByteArray& blob);
  template <typename T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, Null{});
  }
  template <typename T>
  Statement& bind(const char* name, const T& value) {
    return bind(parameterIndex(name), value);
  }
  template <typename... Args>
  Statement& bindAll(const Args&... args) {
    int i = 0;
    (bind(++i, args), ...);
    return *this;
  }
  int parameterIndex(const char* name) const;

  // True while a row is ready; false when done. Throws on error.
  bool step();
  // Steps to the end; returns the changed rows.
  int64_t run();
  void reset();

  int columnCount() const;
  QString columnName(int index) const;
  int columnIndex(std::string_view name) const;  // -1 when absent
  bool hasColumn(std::string_view name) const { return columnIndex(name) >= 0; }
  bool isNull(int index) const;
  int64_t int64(int index) const;
  int integer(int index) const { return static_cast<int>(int64(index)); }
  double real(int index) const;
  QString text(int index) const;
  QByteArray blob(int index) const;
  std::optional<QString> optText(int index) const;
  std::optional<int64_t> optInt64(int index) const;

  bool isNull(std::string_view name) const { return isNull(requireColumn(name)); }
  int64_t int64(std::string_view name) const { return int64(requireColumn(name)); }
  int integer(std::string_view name) const { return integer(requireColumn(name)); }
  double real(std::string_view name) const { return real(requireColumn(name)); }
  QString text(std::string_view name) const { return text(requireColumn(name)); }
  QByteArray blob(std::string_view name) const { return blob(requireColumn(name)); }
  std::optional<QString> optText(std::string_view name) const { return optText(requireColumn(name)); }
  std::optional<int64_t> optInt64(std::string_view name) const { return optInt64(requireColumn(name)); }

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  int requireColumn(std::string_view name) const;
  void check(int rc) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  // Names in column order: a row's dozen names are found faster by a scan
  // than by hashing a copy of the name at every read.
  mutable std::vector<std::pair<std::string, int>> columns_;
};

// BEGIN on construction; ROLLBACK on destruction unless commit() ran.
class Transaction {
 public:
  explicit Transaction(Database& db, bool immediate = false);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

// Runs fn inside a transaction: commits when it returns, rolls back and rethrows when it throws.
template <typename Fn>
auto inTransaction(Database& db, Fn&& fn) -> decltype(fn()) {
  Transaction tx(db);
  if constexpr (std::is_void_v<decltype(fn())>) {
    fn();
    tx.commit();
  } else {
    auto result = fn();
    tx.commit();
    return result;
  }
}

// Quotes an identifier read from outside ("my""table") so that it can only name a table.
QString quoteIdentifier(const QString& name);

}  // namespace tarvene::db

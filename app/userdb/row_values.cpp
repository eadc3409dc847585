/*
 * Reads typed values from a result row by column name, checking SQLite's storage class before
 * converting. One shared helper finds the column and its class; the optional readers turn NULL
 * into none, and the strict integer and text readers build on them and throw instead.
 */
#include "userdb/row_values.h"

#include <sqlite3.h>

#include "userdb/record_time.h"
#include "userdb/user_errors.h"

namespace tarvene::rows {

namespace {

// Hands back the index so the caller needs no second lookup. For a missing column the index is
// negative and must not be read with, which is why the class is given as NULL.
int typeOf(const db::Statement& row, std::string_view column, int* index) {
  *index = row.columnIndex(column);
  return *index < 0 ? SQLITE_NULL : sqlite3_column_type(row.handle(), *index);
}

[[noreturn]] void wrongType(std::string_view column, const char* expected) {
  throw TypeError("column " + std::string(column) + " is not " + expected);
}

}  // namespace

bool isNull(const db::Statement& row, std::string_view column) {
  int i;
  return typeOf(row, column, &i) == SQLITE_NULL;
}

std::optional<qint64> optInt(const db::Statement& row, std::string_view column) {
  int i;
  switch (typeOf(row, column, &i)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return row.int64(i);
    default: wrongType(column, "an integer");
  }
}

std::optional<QString> optText(const db::Statement& row, std::string_view column) {
  int i;
  switch (typeOf(row, column, &i)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: return row.text(i);
    default: wrongType(column, "a text");
  }
}

qint64 integer(const db::Statement& row, std::string_view column) {
  if (auto v = optInt(row, column)) return *v;
  wrongType(column, "an integer");
}

double number(const db::Statement& row, std::string_view column) {
  int i;
  switch (typeOf(row, column, &i)) {
    // A whole number may be held as an integer, so both classes are accepted; NULL falls to the
    // error.
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return row.real(i);
    default: wrongType(column, "a number");
  }
}

QString text(const db::Statement& row, std::string_view column) {
  if (auto v = optText(row, column)) return *v;
  wrongType(column, "a text");
}

QByteArray blob(const db::Statement& row, std::string_view column) {
  int i;
  switch (typeOf(row, column, &i)) {
    case SQLITE_BLOB: return row.blob(i);
    case SQLITE_TEXT: return row.text(i).toUtf8();
    default: wrongType(column, "a blob");
  }
}

bool flag(const db::Statement& row, std::string_view column) {
  int i;
  // Testing for NULL first keeps a missing column's negative index away from int64. No other
  // storage class is refused.
  return typeOf(row, column, &i) != SQLITE_NULL && row.int64(i) != 0;
}

QDateTime time(const db::Statement& row, std::string_view column) { return parseDateTime(text(row, column)); }

}  // namespace tarvene::rows

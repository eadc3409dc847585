#pragma once
// Reading result rows by column name, with the codecs' rules: a column the
// statement lacks reads as NULL, a value of the wrong type is a TypeError.
#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

#include "core/db/sqlite.h"

namespace tarvene::rows {

bool isNull(const db::Statement& row, std::string_view column);
// NULL reads as none.
std::optional<qint64> optInt(const db::Statement& row, std::string_view column);
std::optional<QString> optText(const db::Statement& row, std::string_view column);
// NULL is a TypeError.
qint64 integer(const db::Statement& row, std::string_view column);
double number(const db::Statement& row, std::string_view column);
QString text(const db::Statement& row, std::string_view column);
QByteArray blob(const db::Statement& row, std::string_view column);
// Not 0 (NULL reads as 0).
bool flag(const db::Statement& row, std::string_view column);
// A strict read of a time text.
QDateTime time(const db::Statement& row, std::string_view column);

}  // namespace tarvene::rows

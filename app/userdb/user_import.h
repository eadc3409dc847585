#pragma once
// Row walks of the merge, shared with the sermon and prayer stores that merge
// their own members inside the same transaction.
#include <QDateTime>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tarvene {

class UserDatabase;

using ImportRowFn = std::function<void(const nlohmann::json& row)>;

// Runs the step for each object of a list (anything else counts as an empty
// list). A step that fails with a format, type or argument error loses only its
// own row: whatever it wrote is undone. Any other error ends the walk.
// Returns how many rows were lost that way.
int importEachRow(UserDatabase& userDb, const nlohmann::json& list, const ImportRowFn& step);
// The same, and an SQLite error also loses only its row, as long as the
// surrounding transaction is still open.
int importEachRowTolerant(UserDatabase& userDb, const nlohmann::json& list, const ImportRowFn& step);

// The time of an incoming member: a readable time text, else the fallback; a
// time later than now + 10 minutes is cut to that, so a device with a wrong
// clock cannot win every later merge.
std::optional<QDateTime> readIncomingTime(const nlohmann::json* value, const std::optional<QDateTime>& fallback,
                                          const QDateTime& now);
QDateTime incomingTimeLimit(const QDateTime& now);

}  // namespace tarvene

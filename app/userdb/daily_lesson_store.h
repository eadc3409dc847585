#pragma once
// The stored daily lessons: one per day and learning language, fixed the first
// time it is shown and never changed afterwards (the merge keeps the one a
// computer already has).
#include <QString>
#include <optional>

#include "userdb/learning_records.h"

namespace tarvene {

class UserDatabase;

// The lesson stored for the day key and language; none when no row has it.
// Throws FormatError "Invalid daily lesson" (or a TypeError) when the stored
// text is not a lesson, and whatever SQLite reports.
std::optional<DailyLesson> readDailyLesson(UserDatabase& database, const QString& date, const QString& language);

}  // namespace tarvene

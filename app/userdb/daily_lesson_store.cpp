/*
 * Looks up a stored daily lesson by day and language and returns it only after parseDailyLesson
 * has checked the decoded text.
 */
#include "userdb/daily_lesson_store.h"

#include "userdb/records_json.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"

namespace tarvene {

std::optional<DailyLesson> readDailyLesson(UserDatabase& database, const QString& date, const QString& language) {
  auto st = database.connection().prepare("SELECT content FROM daily_lessons WHERE date=? AND language=?");
  st.bindAll(date, language);
  if (!st.step()) return std::nullopt;
  const QByteArray content = st.text(0).toUtf8();
  // The last argument turns parser exceptions off: malformed text gives a discarded value instead.
  nlohmann::json decoded = nlohmann::json::parse(content.begin(), content.end(), nullptr, false);
  if (decoded.is_discarded()) throw FormatError("Invalid daily lesson");
  return parseDailyLesson(decoded);
}

}  // namespace tarvene

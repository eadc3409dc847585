#pragma once
// The prayer list: each prayer is one JSON document in the user database, with
// a tombstone table beside it, two members in every export document and a
// last-writer-wins merge. The store holds no cache and stamps no times (callers
// set `updated`); screens write through savePrayer / deletePrayer below, which
// announce the change and schedule a sync.
#include <QString>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"
#include "userdb/attached_store.h"

namespace tarvene {

class AppController;
class UserDatabase;

// Instants of prayers are microseconds since the epoch: other devices write
// microsecond digits, and a merge compares at that precision.
using PrayerTime = qint64;

struct Prayer {
  QString uid;
  QString title;
  QString group = QStringLiteral("situation");  // "situation", "season" or "other"
  QString category;
  QString ko, en, zh, id, ms, es;
  PrayerTime created = 0;
  PrayerTime updated = 0;
  bool favorite = false;
  bool answered = false;
  QString answerNote;
};

struct PrayerLanguage {
  QString code;
  QString label;  // shown as it is in every interface language
};
// ko, en, zh, id, ms, es: every screen walks the languages in this order.
const std::array<PrayerLanguage, 6>& prayerLanguages();
QString prayerLanguageLabel(const QString& code);

// The text of one language; an unknown code gives the Korean text.
const QString& prayerText(const Prayer& prayer, const QString& code);
QString& prayerTextRef(Prayer& prayer, const QString& code);

// The current time, in microseconds, from the process-wide clock.
PrayerTime prayerNow();
// yyyy-mm-ddThh:mm:ss.mmmZ in UTC, with three more digits when there are microseconds.
QString formatPrayerTime(PrayerTime time);
// An ISO-8601 date and time; a text with Z or an offset is UTC, one without is
// local time. Microsecond digits are kept. Throws FormatError.
PrayerTime parsePrayerTime(const QString& text);

// A copy with the flag replaced and `updated` set to now.
Prayer withFavorite(const Prayer& prayer, bool favorite);

// The fifteen keys, always all of them, in their fixed order.
nlohmann::ordered_json prayerToJson(const Prayer& prayer);
// Throws TypeError for a missing or mistyped member, FormatError for a time.
Prayer prayerFromJson(const nlohmann::json& object);

class PrayerStore final : public AttachedStore {
 public:
  // Creates the two tables; the connection stays the user database's.
  explicit PrayerStore(db::Database& db);

  // Newest `updated` first. A stored row that cannot be read is left out and logged.
  std::vector<Prayer> listPrayers();
  std::optional<Prayer> getPrayer(const QString& uid);
  // Validates and inserts or replaces; std::invalid_argument "Invalid prayer" or
  // "Prayer text required". Nothing is trimmed and no time is changed.
  void savePrayer(const Prayer& prayer);
  // A tombstone at now and the row gone, in one transaction of its own.
  void deletePrayer(const QString& uid);
  std::optional<PrayerTime> prayerTombstoneTime(const QString& uid);
  // Keeps the later of the stored and the given time.
  void recordPrayerTombstone(const QString& uid, PrayerTime at);

  // {"prayers": [...], "prayer_deleted": [...]}
  nlohmann::ordered_json exportPrayers();
  // Tombstones first, then prayers; runs inside the import's transaction. A bad
  // row is skipped; a database error ends the merge.
  // Returns the rows left out.
  int mergePrayers(const nlohmann::json& document);

  void exportInto(nlohmann::ordered_json& document) override;
  int mergeFrom(const nlohmann::json& document) override { return mergePrayers(document); }

 private:
  std::optional<Prayer> readStored(const QString& content, const QString& uid);

  db::Database& db_;
};

// The user database's prayer store; none when the notes library did not attach one.
PrayerStore* prayerStoreOf(UserDatabase& userDb);

// The screens' writes: through the attached store, then prayerChanged(uid) and a
// sync. Without a store they throw std::runtime_error; a store error reaches
// the caller and nothing after it runs.
void savePrayer(AppController& controller, const Prayer& prayer);
void deletePrayer(AppController& controller, const QString& uid);

// Attaches the store to every user database opened from now on.
void attachPrayerStore();

}  // namespace tarvene

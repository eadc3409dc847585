/*
 * Keeps prayers in SQLite as one JSON text per uid, and remembers deletions in a second table of
 * tombstones. Both tables travel in exportPrayers, and mergePrayers takes such a document in,
 * letting the later time win between a local prayer, an incoming one and a tombstone. Times are
 * microsecond counts in memory and ISO text in storage, so formatPrayerTime and parsePrayerTime
 * must stay exact inverses. The PrayerStore methods only touch the database; the free savePrayer
 * and deletePrayer at the end also announce the change and schedule a sync.
 */
#include "notes/prayer_store.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtDebug>
#include <algorithm>
#include <stdexcept>

#include "core/app_controller.h"
#include "core/notices.h"
#include "notes/attached_store_links.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"
#include "userdb/write_scope.h"
#include "core/json_depth.h"

namespace tarvene {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

constexpr PrayerTime kMicrosPerMs = 1000;
constexpr PrayerTime kIncomingLimit = PrayerTime(10) * 60 * 1000 * 1000;  // ten minutes

// Rounds towards minus infinity, where C++ division rounds towards zero. For -1 / 1000 the
// quotient 0 is lowered to -1, which leaves formatPrayerTime a remainder of 999 instead of a
// negative one.
PrayerTime floorDiv(PrayerTime a, PrayerTime b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A null pointer means the member is absent; a JSON null still gives a pointer. The result points
// into `o` and must not outlive it.
const json* member(const json& o, const char* name) {
  const auto it = o.find(name);
  return it == o.end() ? nullptr : &*it;
}

// Absent, null and non-string members all throw. During a merge that costs one row, and in
// readStored it leaves one prayer out of the result.
QString requiredText(const json& o, const char* name) {
  const json* v = member(o, name);
  if (!v || !v->is_string()) throw TypeError(std::string("prayer member \"") + name + "\" must be a string");
  return fromUtf8(v->get<std::string>());
}

// Absent or null reads as the fallback; any other non-string is a type error.
QString optionalText(const json& o, const char* name, const QString& fallback = {}) {
  const json* v = member(o, name);
  if (!v || v->is_null()) return fallback;
  if (!v->is_string()) throw TypeError(std::string("prayer member \"") + name + "\" must be a string");
  return fromUtf8(v->get<std::string>());
}

// Anything but the JSON value true, such as 1, "true" or an absent member, reads as false without
// an error.
bool literalTrue(const json& o, const char* name) {
  const json* v = member(o, name);
  return v && v->is_boolean() && v->get<bool>();
}

bool validGroup(const QString& group) { return group == u"situation" || group == u"season" || group == u"other"; }

// Skips a row whose step fails with a format, type or argument error, undoing
// what the step wrote; anything else (a database error) ends the merge.
template <typename Step>
int eachRow(db::Database& db, const json* list, Step&& step) {
  // Counts only rows whose step threw. Entries that are not objects, and rows the step passes over
  // with a plain return, are not included.
  int lost = 0;
  if (!list || !list->is_array()) return lost;
  for (const json& row : *list) {
    if (!row.is_object()) continue;
    try {
      // Each row is its own atomic write, so a failing row does not take back the rows merged
      // before it.
      writeAtomically(db, [&] { step(row); });
    } catch (const FormatError& e) {
      qWarning().noquote() << "prayer merge: row skipped:" << e.what();
      ++lost;
    } catch (const TypeError& e) {
      qWarning().noquote() << "prayer merge: row skipped:" << e.what();
      ++lost;
    } catch (const std::invalid_argument& e) {
      qWarning().noquote() << "prayer merge: row skipped:" << e.what();
      ++lost;
    } catch (const std::out_of_range& e) {
      qWarning().noquote() << "prayer merge: row skipped:" << e.what();
      ++lost;
    } catch (const json::type_error& e) {
      qWarning().noquote() << "prayer merge: row skipped:" << e.what();
      ++lost;
    } catch (const json::out_of_range& e) {
      qWarning().noquote() << "prayer merge: row skipped:" << e.what();
      ++lost;
    }
  }
  return lost;
}

// The incoming time, cut to now + 10 minutes so a device with a wrong clock
// cannot win every later merge.
PrayerTime clampIncomingTime(const json* value, PrayerTime now) {
  if (!value || !value->is_string()) throw TypeError("prayer time must be a string");
  // With now at 12:00, an incoming 15:00 becomes 12:10 while 11:00 stays as it is. Unreadable text
  // throws FormatError, which eachRow counts as a lost row.
  return std::min(parsePrayerTime(fromUtf8(value->get<std::string>())), now + kIncomingLimit);
}

}  // namespace

// The codes serve as JSON member names and as keys for prayerTextRef. A language added here also
// needs a branch there, otherwise its text would land in `ko`.
const std::array<PrayerLanguage, 6>& prayerLanguages() {
  static const std::array<PrayerLanguage, 6> languages{{
      {QStringLiteral("ko"), QStringLiteral("한국어")},
      {QStringLiteral("en"), QStringLiteral("English")},
      {QStringLiteral("zh"), QStringLiteral("中文")},
      {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
      {QStringLiteral("ms"), QStringLiteral("Bahasa Melayu")},
      {QStringLiteral("es"), QStringLiteral("Español")},
  }};
  return languages;
}

QString prayerLanguageLabel(const QString& code) {
  for (const auto& language : prayerLanguages())
    if (code == language.code) return language.label;
  return prayerLanguages()[0].label;
}

// The cast lets reading and writing share one mapping from code to field; the result is const
// again, so nothing is changed. It refers into `prayer`, which must outlive it.
const QString& prayerText(const Prayer& prayer, const QString& code) {
  return prayerTextRef(const_cast<Prayer&>(prayer), code);
}

// An unknown code falls back to `ko`, in step with prayerLanguageLabel, which falls back to the
// first label.
QString& prayerTextRef(Prayer& p, const QString& code) {
  if (code == u"en") return p.en;
  if (code == u"zh") return p.zh;
  if (code == u"id") return p.id;
  if (code == u"ms") return p.ms;
  if (code == u"es") return p.es;
  return p.ko;
}

// The clock is read in milliseconds, so the last three digits of a fresh time are zero.
PrayerTime prayerNow() { return recordNow().toMSecsSinceEpoch() * kMicrosPerMs; }

QString formatPrayerTime(PrayerTime time) {
  const PrayerTime ms = floorDiv(time, kMicrosPerMs);
  const PrayerTime micros = time - ms * kMicrosPerMs;
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Microseconds are padded to three digits and left out when zero. 1234567 gives ms 1234 and
  // micros 567, written 1970-01-01T00:00:01.234567Z; 1234000 ends in .234Z.
  if (micros) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
  return text + QLatin1Char('Z');
}

PrayerTime parsePrayerTime(const QString& text) {
  const auto time = tryParseDateTime(text);
  if (!time) throw FormatError("not an ISO-8601 time: " + text.toStdString());
  // The shared reader keeps milliseconds; the next three digits are read here.
  static const QRegularExpression fraction(QStringLiteral(R"([.,](\d+))"));
  PrayerTime micros = 0;
  // The zeros make short fractions long enough to cut: "1234" becomes "1234000000", whose digits
  // four to six are "400", so 400 microseconds are added to the 123 milliseconds. Digits after the
  // sixth are dropped.
  if (const auto m = fraction.match(text); m.hasMatch())
    micros = (m.captured(1) + QStringLiteral("000000")).mid(3, 3).toLongLong();
  return time->toMSecsSinceEpoch() * kMicrosPerMs + micros;
}

// Only builds the changed copy; the caller has to save it. The new `updated` is what lets the
// change win over older copies in a merge.
Prayer withFavorite(const Prayer& prayer, bool favorite) {
  Prayer copy = prayer;
  copy.favorite = favorite;
  copy.updated = prayerNow();
  return copy;
}

ojson prayerToJson(const Prayer& p) {
  ojson o = ojson::object();
  o["uid"] = utf8(p.uid);
  o["title"] = utf8(p.title);
  o["group"] = utf8(p.group);
  o["category"] = utf8(p.category);
  for (const auto& language : prayerLanguages()) o[utf8(language.code)] = utf8(prayerText(p, language.code));
  o["favorite"] = p.favorite;
  o["answered"] = p.answered;
  o["answerNote"] = utf8(p.answerNote);
  o["created"] = utf8(formatPrayerTime(p.created));
  o["updated"] = utf8(formatPrayerTime(p.updated));
  return o;
}

// Needs uid, title and both times; the other members fall back to defaults. Group and text are not
// checked here, which is left to savePrayer.
Prayer prayerFromJson(const json& o) {
  if (!o.is_object()) throw TypeError("a prayer must be a JSON object");
  Prayer p;
  p.uid = requiredText(o, "uid");
  p.title = requiredText(o, "title");
  p.group = optionalText(o, "group", QStringLiteral("situation"));
  p.category = optionalText(o, "category");
  for (const auto& language : prayerLanguages())
    prayerTextRef(p, language.code) = optionalText(o, utf8(language.code).c_str());
  p.answerNote = optionalText(o, "answerNote");
  p.favorite = literalTrue(o, "favorite");
  p.answered = literalTrue(o, "answered");
  p.created = parsePrayerTime(requiredText(o, "created"));
  p.updated = parsePrayerTime(requiredText(o, "updated"));
  return p;
}

PrayerStore::PrayerStore(db::Database& db) : db_(db) {
  db_.exec("CREATE TABLE IF NOT EXISTS prayers (uid TEXT PRIMARY KEY, content TEXT NOT NULL) WITHOUT ROWID");
  db_.exec("CREATE TABLE IF NOT EXISTS prayer_deleted (uid TEXT PRIMARY KEY, at TEXT NOT NULL) WITHOUT ROWID");
}

std::optional<Prayer> PrayerStore::readStored(const QString& content, const QString& uid) {
  // Rows are written only by savePrayer, so an unreadable one was damaged
  // outside the program: it is left out rather than hiding every other prayer.
  try {
    return prayerFromJson(parseJsonWithin(content.toStdString()));
  } catch (const std::exception& e) {
    qWarning().noquote() << "prayer" << uid << "cannot be read and is left out:" << e.what();
    return std::nullopt;
  }
}

std::vector<Prayer> PrayerStore::listPrayers() {
  std::vector<Prayer> list;
  auto st = db_.prepare("SELECT uid, content FROM prayers");
  while (st.step())
    if (auto p = readStored(st.text(1), st.text(0))) list.push_back(std::move(*p));
  // The time sits inside the JSON text, so the order is made here and not in the query.
  // buildPrayerListing relies on newest first for its default order.
  std::stable_sort(list.begin(), list.end(), [](const Prayer& a, const Prayer& b) { return a.updated > b.updated; });
  return list;
}

// Returns nothing for an unreadable row as well as for a missing one. In a merge, an incoming
// prayer can therefore replace a damaged row.
std::optional<Prayer> PrayerStore::getPrayer(const QString& uid) {
  auto st = db_.prepare("SELECT content FROM prayers WHERE uid=?");
  st.bindAll(uid);
  if (!st.step()) return std::nullopt;
  return readStored(st.text(0), uid);
}

// Checks everything before writing and throws std::invalid_argument, which eachRow turns into a
// skipped row. `updated` is stored as given, so a caller that edits a prayer must set it first.
void PrayerStore::savePrayer(const Prayer& p) {
  if (p.uid.isEmpty() || p.title.trimmed().isEmpty() || !validGroup(p.group))
    throw std::invalid_argument("Invalid prayer");
  const bool anyText = std::any_of(prayerLanguages().begin(), prayerLanguages().end(),
                                   [&](const PrayerLanguage& l) { return !prayerText(p, l.code).trimmed().isEmpty(); });
  if (!anyText) throw std::invalid_argument("Prayer text required");
  auto st = db_.prepare("INSERT OR REPLACE INTO prayers VALUES (?,?)");
  st.bindAll(p.uid, fromUtf8(prayerToJson(p).dump()));
  st.run();
}

void PrayerStore::deletePrayer(const QString& uid) {
  // SQLite refuses a BEGIN inside an open transaction, so this must not be called within one. It
  // stands outside the try so that its failure does not roll back somebody else's transaction.
  db_.exec("BEGIN");
  try {
    // The tombstone and the removal succeed or fail together. Without the tombstone, a merge from
    // a device that still has the prayer would bring it back.
    recordPrayerTombstone(uid, prayerNow());
    auto st = db_.prepare("DELETE FROM prayers WHERE uid=?");
    st.bindAll(uid);
    st.run();
    db_.exec("COMMIT");
  } catch (...) {
    // A failing ROLLBACK is swallowed so that the caller gets the error that caused it.
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

std::optional<PrayerTime> PrayerStore::prayerTombstoneTime(const QString& uid) {
  auto st = db_.prepare("SELECT at FROM prayer_deleted WHERE uid=?");
  st.bindAll(uid);
  if (!st.step()) return std::nullopt;
  return parsePrayerTime(st.text(0));
}

void PrayerStore::recordPrayerTombstone(const QString& uid, PrayerTime at) {
  // A tombstone only moves forward in time. With 10:00 recorded, an incoming 09:00 is ignored;
  // taking it would let a prayer updated at 09:30 return.
  if (const auto existing = prayerTombstoneTime(uid); existing && at <= *existing) return;
  auto st = db_.prepare("INSERT OR REPLACE INTO prayer_deleted VALUES (?,?)");
  st.bindAll(uid, formatPrayerTime(at));
  st.run();
}

ojson PrayerStore::exportPrayers() {
  ojson out = ojson::object();
  ojson prayers = ojson::array();
  for (const Prayer& p : listPrayers()) prayers.push_back(prayerToJson(p));
  out["prayers"] = std::move(prayers);
  ojson deleted = ojson::array();
  auto st = db_.prepare("SELECT uid, at FROM prayer_deleted");
  while (st.step()) {
    ojson row = ojson::object();
    row["uid"] = utf8(st.text(0));
    row["at"] = utf8(st.text(1));
    deleted.push_back(std::move(row));
  }
  out["prayer_deleted"] = std::move(deleted);
  return out;
}

void PrayerStore::exportInto(ojson& document) {
  ojson members = exportPrayers();
  // Replaces the two prayer members of the document and leaves its other members alone.
  for (auto& [key, value] : members.items()) document[key] = std::move(value);
}

int PrayerStore::mergePrayers(const json& document) {
  if (!document.is_object()) return 0;
  const PrayerTime now = prayerNow();

  // Deletions go first, because the prayers below are compared with the tombstones recorded here.
  int lost = eachRow(db_, member(document, "prayer_deleted"), [&](const json& row) {
    const QString uid = requiredText(row, "uid");
    const PrayerTime at = clampIncomingTime(member(row, "at"), now);
    if (uid.isEmpty()) return;
    recordPrayerTombstone(uid, at);
    const auto local = getPrayer(uid);
    if (!local || local->updated > at) return;  // edited after the deletion: it stays
    auto st = db_.prepare("DELETE FROM prayers WHERE uid=?");
    st.bindAll(uid);
    st.run();
  });

  lost += eachRow(db_, member(document, "prayers"), [&](const json& row) {
    json copy = row;
    // The limited times are written into the copy, so they are what gets compared and stored. A
    // time far in the future never reaches the table through a merge.
    copy["created"] = utf8(formatPrayerTime(clampIncomingTime(member(row, "created"), now)));
    copy["updated"] = utf8(formatPrayerTime(clampIncomingTime(member(row, "updated"), now)));
    const Prayer incoming = prayerFromJson(copy);
    // Equal times keep the local prayer, so merging the same document again rewrites nothing.
    if (const auto local = getPrayer(incoming.uid); local && incoming.updated <= local->updated) return;
    // A prayer returns only if it was edited after its deletion: deleted at 10:00, one updated at
    // 10:05 is saved and one at 10:00 stays out. The tombstone remains, and later merges reach the
    // same decision.
    if (const auto tomb = prayerTombstoneTime(incoming.uid); tomb && incoming.updated <= *tomb) return;
    savePrayer(incoming);
  });
  return lost;
}

// Null when no store is attached or it is of another type. The plain pointer does not keep the
// store alive.
PrayerStore* prayerStoreOf(UserDatabase& userDb) { return dynamic_cast<PrayerStore*>(userDb.prayerStore().get()); }

namespace {

PrayerStore& attachedStore(AppController& controller) {
  PrayerStore* store = controller.userDatabase ? prayerStoreOf(*controller.userDatabase) : nullptr;
  if (!store) throw std::runtime_error("No prayer store");
  return *store;
}

// Saving and deleting send the same signal with just the uid, so a listener has to look the prayer
// up to learn which it was.
void announcePrayer(AppController& controller, const QString& uid) {
  Q_EMIT notices(controller).prayerChanged(uid);
  controller.scheduleSync();
}

}  // namespace

// The store goes first: if it throws, nothing is announced and no sync is scheduled.
void savePrayer(AppController& controller, const Prayer& prayer) {
  attachedStore(controller).savePrayer(prayer);
  announcePrayer(controller, prayer.uid);
}

void deletePrayer(AppController& controller, const QString& uid) {
  attachedStore(controller).deletePrayer(uid);
  announcePrayer(controller, uid);
}

// Only installs the factory. A store, and with it the tables, comes into being when the factory is
// called with a database.
void attachPrayerStore() {
  attachedStoreLinks().prayers = [](db::Database& db) -> std::shared_ptr<AttachedStore> {
    return std::make_shared<PrayerStore>(db);
  };
}

}  // namespace tarvene

// Merging an export document: last writer wins, tombstones first, ties keep the
// local record (marks: the greater content, so every device ends alike), and
// the whole document is one transaction.
#include "userdb/user_import.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_depth.h"
#include "userdb/annotation_records.h"
#include "userdb/record_time.h"
#include "userdb/records_json.h"
#include "userdb/row_values.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"
#include "userdb/write_scope.h"

namespace tarvene {

using json = nlohmann::json;

NotBackupError::NotBackupError() : FormatError("타르벤 백업 파일이 아닙니다") {}
TooDeepJsonError::TooDeepJsonError() : FormatError("JSON이 너무 깊이 중첩되어 있습니다") {}

// Ten minutes of tolerance for clocks that differ between devices.
QDateTime incomingTimeLimit(const QDateTime& now) { return now.addSecs(10 * 60); }

// Tries the text first, then the fallback, and caps whichever it got at the limit. With now at
// 12:00, an incoming 15:00 becomes 12:10; without the cap, a device whose clock runs ahead would
// win over edits made here for hours. The result is empty only when the fallback is empty too, so
// callers that pass a time may dereference it directly.
std::optional<QDateTime> readIncomingTime(const json* value, const std::optional<QDateTime>& fallback,
                                          const QDateTime& now) {
  std::optional<QDateTime> time;
  if (value && value->is_string()) time = tryParseDateTime(QString::fromStdString(value->get<std::string>()));
  if (!time) time = fallback;
  if (time && *time > incomingTimeLimit(now)) time = incomingTimeLimit(now);
  return time;
}

namespace {

// A prepared, bound statement on the user database's connection.
template <typename... Args>
db::Statement query(UserDatabase& userDb, std::string_view sql, const Args&... args) {
  auto st = userDb.connection().prepare(sql);
  st.bindAll(args...);
  return st;
}

// Which failures cost one row only: with rowErrors a SQLite error ends the walk, with
// rowAndSqliteErrors it is counted like an unreadable row.
enum class Tolerance { rowErrors, rowAndSqliteErrors };

// Hands each object of the list to the step and returns how many rows threw. A row the step
// declines by returning early is not counted as lost.
int walkRows(UserDatabase& userDb, const json& list, const ImportRowFn& step, Tolerance tolerance) {
  int lost = 0;
  // A missing section arrives here as null and is treated as an empty list.
  if (!list.is_array()) return lost;
  for (const auto& row : list) {
    if (!row.is_object()) continue;
    // SQLite's autocommit flag is off while a transaction is open. The value from before the step
    // is kept so that the SQLite handler below can tell whether the error itself ended the
    // transaction.
    const bool inTransaction = !sqlite3_get_autocommit(userDb.connection().handle());
    try {
      // A step that returns normally goes straight to the next row; the counter below is reached
      // only through a caught exception.
      writeAtomically(userDb.connection(), [&] { step(row); });
      continue;
    } catch (const FormatError&) {
    } catch (const TypeError&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const json::type_error&) {
    } catch (const json::out_of_range&) {
    } catch (const db::SqliteError&) {
      // SQLite ends the transaction by itself on some errors (a full disk); going
      // on then would commit the rest row by row.
      const bool ended = inTransaction && sqlite3_get_autocommit(userDb.connection().handle());
      // Rethrows when this caller does not tolerate SQLite errors or when the surrounding
      // transaction is gone; otherwise only the row is lost.
      if (tolerance != Tolerance::rowAndSqliteErrors || ended) throw;
    }
    ++lost;
  }
  return lost;
}

// The pointer leads into the given object, so it is valid only while that object lives unchanged.
// A missing member gives null, and so does a value that is not an object.
const json* member(const json& o, const char* name) {
  const auto it = o.find(name);
  return it == o.end() ? nullptr : &*it;
}

// No conversion takes place: a number or null where text is expected counts as missing, and the
// caller decides whether the row can do without it.
std::optional<QString> textOf(const json& o, const char* name) {
  const json* v = member(o, name);
  if (!v || !v->is_string()) return std::nullopt;
  return QString::fromStdString(v->get<std::string>());
}

// Only JSON integers pass; 3.0 is a floating-point number to the parser and is refused like a
// text.
std::optional<qint64> integerOf(const json& o, const char* name) {
  const json* v = member(o, name);
  if (!v || !v->is_number_integer()) return std::nullopt;
  return v->get<qint64>();
}

// Only the literal true counts; 1 or "true" reads as false.
bool isTrue(const json& o, const char* name) {
  const json* v = member(o, name);
  return v && v->is_boolean() && v->get<bool>();
}

// The pattern is needed besides toLongLong, which would also accept blanks around the number. "+5"
// gives 5, " 5" gives none, and 9223372036854775808 gives none because the conversion reports the
// overflow.
std::optional<qint64> parseInteger(const QString& text) {
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral(R"([+-]?\d+)")));
  if (!shape.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

// Incoming wins only when strictly later; a local time that cannot be read loses.
bool isNewer(const QDateTime& incoming, const std::optional<QString>& localText) {
  // No stored record means nothing to compete with, so the incoming one is newer.
  if (!localText) return true;
  const auto local = tryParseDateTime(*localText);
  return !local || incoming > *local;
}

// A mark's content as stored, ordered the same way on every device, so that
// two marks written at the same instant end as the same one everywhere.
QString markContent(int64_t bookmark, std::optional<int64_t> color, int64_t underline, int64_t stars,
                    const std::optional<QString>& note) {
  // A mark with bookmark, no color, no underline, 3 stars and the note "a" becomes "1|-1|0|3|a".
  // The -1 keeps "no color" apart from color index 0. The note is appended after the last arg
  // call, so a "%1" inside it is not taken for a placeholder.
  return QStringLiteral("%1|%2|%3|%4|").arg(bookmark).arg(color.value_or(-1)).arg(underline).arg(stars) +
         note.value_or(QString());
}

// Brings an incoming mark into the same form as the stored columns: the note trimmed and a blank
// one dropped, the color as its index, the stars within 0 to 3. Both sides must be built alike, or
// equal marks would look different in a tie.
QString markContent(const VerseMark& m) {
  std::optional<QString> note;
  if (m.note && !m.note->trimmed().isEmpty()) note = m.note->trimmed();
  std::optional<int64_t> color;
  if (m.highlight) color = highlightColorIndex(*m.highlight);
  return markContent(m.bookmark, color, m.underline, std::clamp(m.stars, 0, 3), note);
}

// Returns the first column of the first row. No row gives none, while a row holding NULL gives an
// empty text, so callers can still tell that the record exists. Taking the statement by value ends
// the read before the caller goes on to write.
std::optional<QString> firstText(db::Statement st) {
  if (!st.step()) return std::nullopt;
  return st.isNull(0) ? std::optional<QString>(QString()) : st.text(0);
}

// Holds the rules for each kind of record in one merge. Most methods follow one path: read and
// check the members, compare with the stored row, ask for a tombstone, write, count. A row without
// its required members is left by a plain return; a thrown error is left to walkRows.
class Merge {
 public:
  // Time and day are taken once, so the rows of one merge are measured against the same instant
  // even when it runs past midnight. today_ is built from now_ and therefore must stay declared
  // after it.
  explicit Merge(UserDatabase& userDb) : db_(userDb), now_(userDb.now()), today_(formatIsoDate(now_)) {}

  ImportCounts counts;

  // Dereferencing the result is allowed only when the fallback holds a time.
  std::optional<QDateTime> incoming(const json& o, const char* name, const std::optional<QDateTime>& fallback) const {
    return readIncomingTime(member(o, name), fallback, now_);
  }

  // The tombstone of a record, when one is stored and the incoming time does not beat it.
  bool tombstoneWins(const QString& kind, const QString& key, const QDateTime& incomingTime) {
    const auto at = db_.tombstoneTime(kind, key);
    // A tie goes to the deletion: with a tombstone at 10:00 a record from 10:00 stays deleted and
    // one from 10:01 comes back.
    return at && !(incomingTime > *at);
  }

  // The entries are plain texts, not objects, so this list cannot go through walkRows, which
  // passes over anything that is not an object. A SQLite error here therefore ends the whole merge
  // instead of costing one entry.
  void visits(const json& list) {
    if (!list.is_array()) return;
    for (const auto& v : list) {
      if (!v.is_string()) continue;
      const QString day = QString::fromStdString(v.get<std::string>());
      // Day keys compare as text in date order. A day after today is left out, since a visit
      // cannot lie in the future, and a day already recorded is ignored by the insert.
      if (isValidDayKey(day) && day <= today_) db_.execute("INSERT OR IGNORE INTO visits VALUES (?)", day);
    }
  }

  void dailyLesson(const json& o) {
    const DailyLesson lesson = parseDailyLesson(o);
    // A lesson dated after today is passed over without counting as skipped; one that fails to
    // parse throws in the line above and does count.
    if (lesson.date <= today_) db_.insertDailyLesson(lesson);
  }

  // Checks the key, stores the tombstone, then removes the local record unless that is strictly
  // later. The tombstone is stored even when no such record exists here, because rows merged
  // afterwards are checked against it.
  void tombstone(const json& o) {
    const auto kind = textOf(o, "kind"), key = textOf(o, "key");
    // There is no fallback: a deletion whose time cannot be read is dropped, since any assumed
    // time could remove a record wrongly.
    const auto at = incoming(o, "at", std::nullopt);
    if (!kind || !key || !at) return;

    if (*kind == QLatin1String("mark")) {
      // A mark's key is book:chapter:verse, such as "43:3:16". A key that does not split into
      // three integers is dropped before anything is stored.
      const QStringList parts = key->split(QLatin1Char(':'));
      if (parts.size() != 3) return;
      std::optional<qint64> place[3];
      for (int i = 0; i < 3; ++i)
        if (!(place[i] = parseInteger(parts[i]))) return;
      db_.addTombstone(*kind, *key, *at);
      const auto local = firstText(query(db_, "SELECT updated FROM marks WHERE book = ? AND chapter = ? AND verse = ?",
                                         int64_t(*place[0]), int64_t(*place[1]), int64_t(*place[2])));
      // Equal times delete, in line with tombstoneWins, so the result is the same whether the mark
      // or its deletion reaches a device first.
      if (local && !isLater(local, *at)) {
        db_.execute("DELETE FROM marks WHERE book = ? AND chapter = ? AND verse = ?", int64_t(*place[0]),
                    int64_t(*place[1]), int64_t(*place[2]));
        ++counts.marks;
      }
    } else if (*kind == QLatin1String("plan")) {
      // Splits at the last colon because a plan name may hold colons itself: "a:b:12" is day 12 of
      // plan "a:b". A result below 1 means that there is no colon or no name before it.
      const qsizetype colon = key->lastIndexOf(QLatin1Char(':'));
      if (colon < 1) return;
      const auto day = parseInteger(key->mid(colon + 1));
      if (!day) return;
      db_.addTombstone(*kind, *key, *at);
      const QString plan = key->left(colon);
      auto st = query(db_, "SELECT done_at FROM plan_progress WHERE plan = ? AND day = ?", plan, int64_t(*day));
      // A NULL or unreadable done_at does not count as later, so such a day is removed.
      bool remove = false;
      while (st.step()) remove = remove || !isLater(st.optText(0), *at);
      // Ends the read of plan_progress before rows are deleted from the same table.
      st = {};
      if (remove)
        counts.planDays +=
            int(db_.execute("DELETE FROM plan_progress WHERE plan = ? AND day = ?", plan, int64_t(*day)));
    } else if (*kind == QLatin1String("sticky")) {
      db_.addTombstone(*kind, *key, *at);
      const auto local = firstText(query(db_, "SELECT updated FROM stickies WHERE uid = ?", *key));
      if (local && !isLater(local, *at)) {
        db_.execute("DELETE FROM stickies WHERE uid = ?", *key);
        ++counts.stickies;
      }
    } else if (*kind == QLatin1String("note")) {
      db_.addTombstone(*kind, *key, *at);
      auto st = query(db_, "SELECT id, updated FROM notes WHERE uid = ?", *key);
      // The row id and the time come from one query, because the links hang on the row id while
      // the pictures hang on the uid.
      if (st.step() && !isLater(st.optText(1), *at)) {
        // The id has to be copied out before the statement is released in the next step.
        const int64_t rowId = st.int64(0);
        st = {};
        // Links and pictures are deleted along with the note here, so none are left pointing at a
        // note that is gone.
        db_.execute("DELETE FROM note_refs WHERE note = ?", rowId);
        db_.execute("DELETE FROM notes WHERE uid = ?", *key);
        db_.execute("DELETE FROM note_images WHERE note = ?", *key);
        ++counts.notes;
      }
    } else if (*kind == QLatin1String("ink")) {
      db_.addTombstone(*kind, *key, *at);
      // A stroke has no updated time in its record; its created time stands against the deletion.
      const auto local = firstText(query(db_, "SELECT created FROM ink WHERE uid = ?", *key));
      if (local && !isLater(local, *at)) counts.ink += int(db_.execute("DELETE FROM ink WHERE uid = ?", *key));
    } else if (*kind == QLatin1String("vocab")) {
      db_.addTombstone(*kind, *key, *at);
      const auto local = firstText(query(db_, "SELECT updated FROM vocab WHERE uid = ?", *key));
      if (local && !isLater(local, *at)) db_.execute("DELETE FROM vocab WHERE uid = ?", *key);
    } else {
      // A kind without a rule here is still stored, and so it goes out again with the next export
      // and reaches other devices.
      db_.addTombstone(*kind, *key, *at);
    }
  }

  // Compares with the stored row first, then with the tombstone, and writes only when the incoming
  // mark beats both.
  void mark(const json& o) {
    const auto b = integerOf(o, "b"), c = integerOf(o, "c"), v = integerOf(o, "v");
    if (!b || !c || !v) return;
    VerseMark m;
    m.book = int(*b);
    m.chapter = int(*c);
    m.verse = int(*v);
    m.bookmark = isTrue(o, "bookmark");
    if (const auto name = textOf(o, "color")) m.highlight = highlightColorByName(*name);
    m.underline = isTrue(o, "underline");
    m.note = textOf(o, "note");
    // Out-of-range stars are brought into range instead of losing the mark: 7 becomes 3, and a
    // missing value is 0.
    m.stars = int(std::clamp<qint64>(integerOf(o, "stars").value_or(0), 0, 3));
    // The fallback is epochDefault() and not the current time, so a mark without a readable time
    // is not taken for a fresh edit.
    m.updated = *incoming(o, "updated", epochDefault());

    auto st = query(db_,
                    "SELECT updated, bookmark, color, underline, stars, note FROM marks "
                    "WHERE book = ? AND chapter = ? AND verse = ?",
                    m.book, m.chapter, m.verse);
    // Doubles as the sign that a row exists, which is why a NULL time is turned into an empty text
    // further down and not into none.
    std::optional<QString> local;
    QString localContent;
    if (st.step()) {
      local = st.optText(0).value_or(QString());
      localContent = markContent(st.optInt64(1).value_or(0), st.optInt64(2), st.optInt64(3).value_or(0),
                                 st.optInt64(4).value_or(0), st.optText(5));
    }
    // The values are copied out by now; the read ends before storeVerseMark writes to the same
    // table.
    st = {};
    if (local) {
      // A tie goes to the greater content, not to whichever side merges.
      const auto localTime = tryParseDateTime(*local);
      // An unreadable local time loses. On equal times "1|-1|0|0|" beats "0|-1|0|0|", so the
      // bookmarked version stays on the device that has it and replaces the other one elsewhere.
      // Identical content is not greater, so merging the same mark again changes nothing.
      const bool wins = !localTime || m.updated > *localTime ||
                        (m.updated == *localTime && markContent(m) > localContent);
      if (!wins) return;
    }
    // The tombstone is looked up under the key that tombstone() splits, so both must keep the same
    // order of book, chapter and verse.
    if (tombstoneWins(QStringLiteral("mark"), markKey(m.book, m.chapter, m.verse), m.updated)) return;
    db_.storeVerseMark(m);
    // An empty mark only counts when it removed one; otherwise it changed nothing.
    if (!isEmptyMark(m) || local) ++counts.marks;
  }

  // A day is either done or not, so there is no comparison of times between two copies: a row
  // already stored stays with its own time, and only a tombstone can hold the incoming one back.
  void planDay(const json& o) {
    const auto plan = textOf(o, "plan");
    const auto day = integerOf(o, "day");
    if (!plan || !day) return;
    const QDateTime doneAt = *incoming(o, "done_at", epochDefault());
    if (tombstoneWins(QStringLiteral("plan"), *plan + QLatin1Char(':') + QString::number(*day), doneAt)) return;
    // The insert reports 0 changed rows for a day already stored, so only days that are new here
    // are counted.
    counts.planDays += int(
        db_.execute("INSERT OR IGNORE INTO plan_progress (plan, day, done_at, version, mode) VALUES (?, ?, ?, ?, ?)",
                    *plan, int64_t(*day), formatDateTime(doneAt), textOf(o, "version"),
                    textOf(o, "mode").value_or(QStringLiteral("read"))));
  }

  void sticky(const json& o) {
    const auto uid = textOf(o, "uid"), text = textOf(o, "text");
    const auto b = integerOf(o, "b"), c = integerOf(o, "c"), v = integerOf(o, "v");
    if (!uid || !text || !b || !c || !v) return;
    const QDateTime created = *incoming(o, "created", now_);
    // Falls back to the created time, then to epochDefault(), but never to now: a sticky without
    // any time must not beat a dated one, though its created time above may be set to now.
    const QDateTime updated = *incoming(o, "updated", incoming(o, "created", epochDefault()));
    const auto local = firstText(query(db_, "SELECT updated FROM stickies WHERE uid = ?", *uid));
    // On equal times the local sticky stays, so merging the same document again does not rewrite
    // or count it.
    if (local && !isNewer(updated, local)) return;
    if (tombstoneWins(QStringLiteral("sticky"), *uid, updated)) return;
    const StickyColor color = stickyColorByName(textOf(o, "color").value_or(QString()));
    db_.upsertSticky(initSticky(int(*b), int(*c), int(*v), color, *text, std::nullopt, *uid, created, updated));
    ++counts.stickies;
  }

  // The note counts as a whole: when it wins, title, body, look and links all come from the
  // incoming side, with no merging of single members.
  void note(const json& o) {
    const auto uid = textOf(o, "uid");
    if (!uid) return;
    Note n;
    n.uid = *uid;
    n.title = textOf(o, "title").value_or(QString(""));
    n.body = textOf(o, "body").value_or(QString(""));
    // The rich body comes from outside and goes through sanitizeRichBody before it is stored.
    n.rich = sanitizeRichBody(textOf(o, "rich"));
    n.look = parseNoteLook(textOf(o, "look"));
    n.created = *incoming(o, "created", now_);
    n.updated = *incoming(o, "updated", incoming(o, "created", epochDefault()));
    // A blank note is not read as a deletion; deletions arrive only through the "deleted" list.
    if (isBlankNote(n)) return;
    const auto local = firstText(query(db_, "SELECT updated FROM notes WHERE uid = ?", *uid));
    if (local && !isNewer(n.updated, local)) return;
    if (tombstoneWins(QStringLiteral("note"), *uid, n.updated)) return;

    std::vector<NoteLink> links;
    if (const json* refs = member(o, "refs"); refs && refs->is_array()) {
      for (const auto& r : *refs) {
        // An unusable link costs only itself. Without these checks get<int> would throw on a text
        // or null, and the whole note would be lost as a skipped row. Entries after the fourth are
        // ignored.
        if (!r.is_array() || r.size() < 4) continue;
        if (!std::all_of(r.begin(), r.begin() + 4, [](const json& x) { return x.is_number_integer(); })) continue;
        links.push_back({r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()});
      }
    }
    // Needs an open transaction, which importUserDocument holds around all rows.
    db_.writeNoteRow(n, links);
    ++counts.notes;
  }

  void noteImage(const json& o) {
    const auto id = textOf(o, "id"), note = textOf(o, "note"), data = textOf(o, "data");
    if (!id || !note || !data) return;
    // A picture is taken only when its note is stored here, so one whose note was refused, for
    // example because of a tombstone, is not left behind without an owner.
    if (!firstText(query(db_, "SELECT uid FROM notes WHERE uid = ?", *note))) return;
    const QByteArray bytes = base64ToBytes(*data);
    // A picture already stored under this id stays as it is; the bytes of an id are not replaced
    // by a merge.
    db_.execute("INSERT OR IGNORE INTO note_images VALUES (?, ?, ?, ?)", *id, *note, bytes,
                formatDateTime(*incoming(o, "created", now_)));
  }

  // Strokes are inserted or left alone, never changed, so no times are compared with a stored
  // stroke; only the tombstone is checked.
  void ink(const json& o) {
    const auto uid = textOf(o, "uid"), points = textOf(o, "points");
    const auto b = integerOf(o, "b"), c = integerOf(o, "c"), v = integerOf(o, "v"), color = integerOf(o, "color");
    const json* width = member(o, "width");
    // The width may be any JSON number, integer or not, whereas place and color must be integers.
    if (!uid || !points || !b || !c || !v || !color || !width || !width->is_number()) return;
    InkStroke k;
    k.uid = *uid;
    k.book = int(*b);
    k.chapter = int(*c);
    k.verse = int(*v);
    k.color = static_cast<quint32>(*color);
    k.width = width->get<double>();
    k.created = *incoming(o, "created", epochDefault());
    // Checked before the points are decoded, so a deleted stroke costs no decoding and cannot be
    // counted as skipped for bad points.
    if (tombstoneWins(QStringLiteral("ink"), *uid, k.created)) return;
    k.marker = isTrue(o, "marker");
    k.points = decodeInkPoints(*points);
    // A stroke already stored, or one without points, returns false and is not counted.
    if (db_.insertInkStroke(k)) ++counts.ink;
  }

  // Words are matched by language and spelling, not by uid, because two devices may have added the
  // same word under different uids.
  void vocab(const json& o) {
    const auto uid = textOf(o, "uid"), lang = textOf(o, "lang"), word = textOf(o, "word"),
               meaning = textOf(o, "meaning");
    if (!uid || !lang || !word || !meaning) return;
    VocabOptions opt;
    if (const json* ref = member(o, "ref");
        ref && ref->is_array() && ref->size() >= 3 &&
        std::all_of(ref->begin(), ref->begin() + 3, [](const json& x) { return x.is_number_integer(); })) {
      // Reached only when the first three entries are integers; otherwise the word is kept without
      // its verse.
      opt.book = (*ref)[0].get<int>();
      opt.chapter = (*ref)[1].get<int>();
      opt.verse = (*ref)[2].get<int>();
    }
    opt.sentence = textOf(o, "sentence");
    // Keeps the box within 0 to 6, so 9 becomes 6 and a missing box starts at 0.
    opt.box = int(std::clamp<qint64>(integerOf(o, "box").value_or(0), 0, 6));
    // Read without the ten-minute cap that incoming() applies: a due time normally lies ahead, and
    // the cap would make a word due next week come up almost at once.
    if (const auto due = textOf(o, "due")) opt.due = tryParseDateTime(*due);
    if (!opt.due) opt.due = now_;
    opt.created = *incoming(o, "created", now_);
    // Without a readable time the word gets epochDefault() and so does not push aside a dated
    // local entry.
    opt.updated = *incoming(o, "updated", epochDefault());
    opt.uid = *uid;
    VocabEntry entry = initVocabEntry(*lang, *word, textOf(o, "reading"), *meaning, opt);

    // Uses the language and word of the built entry, so the lookup sees the values that are going
    // to be stored.
    auto local = query(db_, "SELECT uid, updated FROM vocab WHERE lang = ? AND word = ?", entry.lang, entry.word);
    const bool hasLocal = local.step();
    if (hasLocal && !isNewer(entry.updated, local.optText(1))) return;
    if (tombstoneWins(QStringLiteral("vocab"), entry.uid, entry.updated)) return;
    // The local uid stays, and so does the incoming updated time: stamping the
    // merge's own time would make two devices hand the same word back and forth.
    if (hasLocal) entry.uid = local.text(0);
    // Released only after the local uid has been read from it, and before the write to the same
    // table.
    local = {};
    db_.upsertVocab(entry);
  }

 private:
  // A local time that cannot be read counts as old, so a tombstone removes the record.
  static bool isLater(const std::optional<QString>& localText, const QDateTime& at) {
    // No time at all is not later, so the tombstone applies; callers for which a missing row
    // matters test for it before they call.
    if (!localText) return false;
    const auto local = tryParseDateTime(*localText);
    return local && *local > at;
  }

  UserDatabase& db_;
  QDateTime now_;
  QString today_;
};

}  // namespace

// A SQLite error passes through to the caller and ends the walk; only unreadable rows are counted.
int importEachRow(UserDatabase& userDb, const json& list, const ImportRowFn& step) {
  return walkRows(userDb, list, step, Tolerance::rowErrors);
}

int importEachRowTolerant(UserDatabase& userDb, const json& list, const ImportRowFn& step) {
  // Also loses just the row on a SQLite error, as long as the surrounding transaction is still
  // open.
  return walkRows(userDb, list, step, Tolerance::rowAndSqliteErrors);
}

json UserDatabase::decodeUserDocument(QByteArrayView utf8) {
  // Checked on the raw bytes: parsing and merging copy values recursively, so a
  // row nested a few hundred thousand deep would end the program.
  if (jsonNestsDeeperThan(utf8, kMaxJsonDepth)) throw TooDeepJsonError();
  json doc;
  try {
    doc = json::parse(utf8.begin(), utf8.end());
  } catch (const json::parse_error& e) {
    // Turns the library's exception into the program's own type, so callers catch FormatError
    // kinds and need not know the JSON library.
    throw NotJsonError(e.what());
  }
  // A top-level list or number has no members to look up; it ends as NotBackupError like a wrong
  // format name.
  const json* format = doc.is_object() ? member(doc, "format") : nullptr;
  if (!format || !format->is_string() || format->get<std::string>() != "tarvene-user") throw NotBackupError();
  // A section of the wrong type is a document the program did not write; taking
  // it as empty would report a successful import of nothing.
  static const char* const kLists[] = {"visits",   "daily_lessons", "deleted",        "marks",        "plan_progress",
                                       "stickies", "notes",         "note_images",    "ink",          "vocab",
                                       "sermons",  "sermon_files",  "sermon_deleted", "prayers",      "prayer_deleted"};
  // An absent or null section is accepted and merges as empty.
  for (const char* name : kLists)
    if (const json* v = member(doc, name); v && !v->is_array() && !v->is_null()) throw NotBackupError();
  return doc;
}

ImportCounts UserDatabase::importUserData(QByteArrayView utf8) { return importUserDocument(decodeUserDocument(utf8)); }

namespace {

// The bounds of the values of a JSON text, without building them: enough to
// hand each row of a list to the parser on its own. The depth was checked
// before; a text that ends early or is not JSON fails with NotJsonError.
class JsonScanner {
 public:
  // Holds only pointers into the text, as do the views that value() returns, so the text must
  // outlive both.
  JsonScanner(const char* begin, const char* end) : p_(begin), end_(end) {}
  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  // Moves past white space but not past the character it returns, so the caller can look before
  // choosing how to go on.
  char peek() {
    skipSpace();
    if (p_ >= end_) throw NotJsonError("unexpected end of the text");
    return *p_;
  }
  void expect(char c) {
    if (peek() != c) throw NotJsonError(std::string("expected '") + c + "'");
    ++p_;
  }
  // The value starting here: its bytes, and the scanner after it.
  QByteArrayView value() {
    skipSpace();
    const char* start = p_;
    if (p_ >= end_) throw NotJsonError("unexpected end of the text");
    if (*p_ == '"') {
      skipString();
    } else if (*p_ == '{' || *p_ == '[') {
      // Braces and brackets share one counter. That finds the end only of well-formed text, which
      // importUserTextInSteps has checked before it scans.
      int depth = 0;
      do {
        if (p_ >= end_) throw NotJsonError("unexpected end of the text");
        // Strings are jumped over whole, so the bracket in ["]", 1] does not close the list. The
        // continue goes to the loop condition, where depth is still at least 1.
        if (*p_ == '"') {
          skipString();
          continue;
        }
        if (*p_ == '{' || *p_ == '[') ++depth;
        if (*p_ == '}' || *p_ == ']') --depth;
        ++p_;
      } while (depth > 0);
    } else {
      while (p_ < end_ && !std::strchr(",}] \t\r\n", *p_)) ++p_;
    }
    // The view covers the value without the white space around it; nothing is copied or parsed
    // yet.
    return QByteArrayView(start, p_ - start);
  }
  // After an element: true when another follows, false at the closing bracket.
  bool next(char close) {
    const char c = peek();
    // The separator is consumed either way, so after true the scanner stands before the next
    // element and after false behind the list.
    ++p_;
    if (c == ',') return true;
    if (c == close) return false;
    throw NotJsonError("expected ',' or the end of a list");
  }
  bool atEnd() {
    skipSpace();
    return p_ >= end_;
  }

 private:
  void skipString() {
    // Starts behind the opening quote and stops behind the closing one.
    for (++p_; p_ < end_; ++p_) {
      if (*p_ == '\\') {
        ++p_;
      } else if (*p_ == '"') {
        ++p_;
        return;
      }
    }
    throw NotJsonError("unterminated string");
  }
  const char* p_;
  const char* end_;
};

// Adds field by field; a field added to ImportCounts must be added here too, or the stepwise merge
// would report it as 0.
void addCounts(ImportCounts& total, const ImportCounts& c) {
  total.marks += c.marks;
  total.planDays += c.planDays;
  total.notes += c.notes;
  total.stickies += c.stickies;
  total.ink += c.ink;
  total.skipped += c.skipped;
}

// Builds just the one value the scanner marked out, which keeps memory to the rows in hand.
json parseSlice(QByteArrayView bytes) {
  try {
    return json::parse(bytes.begin(), bytes.end());
  } catch (const json::parse_error& e) {
    throw NotJsonError(e.what());
  }
}

}  // namespace

ImportCounts UserDatabase::importUserTextInSteps(QByteArrayView utf8, std::size_t rowsPerStep) {
  if (jsonNestsDeeperThan(utf8, kMaxJsonDepth)) throw TooDeepJsonError();
  // The whole text is checked before any row is merged; accept builds nothing.
  if (!json::accept(utf8.begin(), utf8.end())) throw NotJsonError("the text is not JSON");
  // With 0 the loop over a whole list would never advance.
  rowsPerStep = std::max<std::size_t>(rowsPerStep, 1);
  // Streamed in the text's order: the record lists. The tombstones go first
  // and the pictures after the notes whatever the order of the text, so those
  // two are taken whole, as are the members the sermon and prayer stores read.
  static const char* const kStreamed[] = {"visits", "daily_lessons", "marks", "plan_progress",
                                          "stickies", "notes", "ink", "vocab"};
  static const char* const kLists[] = {"visits",   "daily_lessons", "deleted",        "marks",   "plan_progress",
                                       "stickies", "notes",         "note_images",    "ink",     "vocab",
                                       "sermons",  "sermon_files",  "sermon_deleted", "prayers", "prayer_deleted"};
  const auto isOneOf = [](const std::string& key, const auto& names) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return key == n; });
  };
  // head collects the members that are not lists, such as the format name, and whole the lists
  // that are parsed at once.
  json head = json::object(), whole = json::object();
  // Keeps views into the text, not copies; the rows in them are parsed only when their turn comes.
  std::vector<std::pair<std::string, QByteArrayView>> streamed;
  JsonScanner scan(utf8.begin(), utf8.end());
  scan.expect('{');
  if (scan.peek() != '}') {
    do {
      // The name is parsed, not compared as raw bytes, so one written with escapes still matches
      // its section.
      const json name = parseSlice(scan.value());
      if (!name.is_string()) throw NotJsonError("a member name that is not a string");
      const std::string key = name.get<std::string>();
      scan.expect(':');
      const QByteArrayView value = scan.value();
      // The first character tells a list from anything else without parsing the value.
      const char first = value.isEmpty() ? '\0' : value.front();
      // The same rule as in decodeUserDocument: a known section must be a list or null.
      if (isOneOf(key, kLists) && first != '[' && std::string_view(value.data(), value.size()) != "null")
        throw NotBackupError();
      if (isOneOf(key, kStreamed) && first == '[')
        streamed.emplace_back(key, value);
      else if (first == '[')
        whole[key] = parseSlice(value);
      else
        head[key] = parseSlice(value);
    } while (scan.next('}'));
  } else {
    scan.expect('}');
  }
  if (!scan.atEnd()) throw NotJsonError("text after the document");
  // Checked after the whole document is scanned but before the first step, so a foreign document
  // changes nothing.
  const json* format = member(head, "format");
  if (!format || !format->is_string() || format->get<std::string>() != "tarvene-user") throw NotBackupError();

  ImportCounts total;
  const auto add = [&total](const ImportCounts& c) { addCounts(total, c); };
  // Builds a small document from the head and one section and merges it like a full one. Sections
  // it lacks count as empty, and the transaction inside importUserDocument makes each call a step
  // of its own.
  const auto step = [&](const char* name, json rows) {
    json part = head;
    part[name] = std::move(rows);
    add(importUserDocument(part));
  };
  const auto stepWhole = [&](const char* name) {
    const auto found = whole.find(name);
    if (found == whole.end()) return;
    json& list = *found;
    // Five rows at two per step go as 2, 2 and 1.
    for (std::size_t at = 0; at < list.size(); at += rowsPerStep) {
      json rows = json::array();
      // Moving leaves nulls in the list but does not change its size, so the loop bounds hold.
      for (std::size_t i = at; i < std::min(list.size(), at + rowsPerStep); ++i) rows.push_back(std::move(list[i]));
      step(name, std::move(rows));
    }
    // Removed so that the final merge of the remaining members does not meet the emptied rows
    // again.
    whole.erase(found);
  };
  const auto stepStreamed = [&](const char* name) {
    for (const auto& [key, value] : streamed) {
      if (key != name) continue;
      JsonScanner rows(value.begin(), value.end());
      rows.expect('[');
      // An empty list has to be caught here: value() would return nothing in front of the bracket,
      // and parsing that would fail.
      if (rows.peek() == ']') continue;
      json batch = json::array();
      do {
        batch.push_back(parseSlice(rows.value()));
        // The exchange hands over the full batch and leaves an empty list to fill with the next
        // rows.
        if (batch.size() >= rowsPerStep) step(name, std::exchange(batch, json::array()));
      } while (rows.next(']'));
      // The last rows rarely fill a batch; without this call they would be lost.
      if (!batch.empty()) step(name, std::move(batch));
    }
  };
  // The order of the whole merge.
  stepStreamed("visits");
  stepStreamed("daily_lessons");
  // Before the records, so that an older record finds its tombstone already stored, as within a
  // single transaction.
  stepWhole("deleted");
  for (const char* name : {"marks", "plan_progress", "stickies", "notes"}) stepStreamed(name);
  // Pictures need their notes stored, and by now the steps for the notes have been committed.
  stepWhole("note_images");
  stepStreamed("ink");
  stepStreamed("vocab");
  // What no step took, such as the sermon and prayer members, is merged together in one last
  // transaction.
  json rest = head;
  for (auto it = whole.begin(); it != whole.end(); ++it) rest[it.key()] = std::move(*it);
  add(importUserDocument(rest));
  return total;
}

ImportCounts UserDatabase::importUserDocument(const json& doc) {

  // A null value is no list, so walkRows and visits() find nothing to do in a missing section. It
  // is static because section() returns a reference to it.
  static const json kNone;
  auto section = [&](const char* name) -> const json& {
    const json* v = member(doc, name);
    return v ? *v : kNone;
  };

  Merge merge(*this);
  db::Transaction tx(db_);
  merge.visits(section("visits"));
  // Runs one section row by row through the given Merge method and adds the rows lost to the
  // total; rows that fail do not stop the others.
  auto rows = [&](const char* name, void (Merge::*fn)(const json&)) {
    merge.counts.skipped += importEachRowTolerant(*this, section(name), [&](const json& row) { (merge.*fn)(row); });
  };
  rows("daily_lessons", &Merge::dailyLesson);
  // Must come before the records below: they ask tombstoneWins, which sees only tombstones already
  // stored.
  rows("deleted", &Merge::tombstone);
  rows("marks", &Merge::mark);
  rows("plan_progress", &Merge::planDay);
  rows("stickies", &Merge::sticky);
  rows("notes", &Merge::note);
  rows("note_images", &Merge::noteImage);  // after the notes, so images of the document's own notes are taken
  rows("ink", &Merge::ink);
  rows("vocab", &Merge::vocab);
  // Each store gets the whole document and picks its own members from it; its result is added to
  // the skipped rows.
  if (sermonStore_) merge.counts.skipped += sermonStore_->mergeFrom(doc);
  if (prayerStore_) merge.counts.skipped += prayerStore_->mergeFrom(doc);
  // Reached only when nothing above has thrown, so the sections and both stores take effect
  // together.
  tx.commit();
  return merge.counts;
}

}  // namespace tarvene

/*
 * Prepares the user database's connection and holds the SQL that reads and writes the user's
 * records. An object comes from init, which creates the tables the other methods query. Reads
 * select rows and hand them to row parsers, while note summaries fetch only the start of long
 * texts through SQLite's blob handles. Removing a mark, sticky, stroke, note, plan day or
 * vocabulary entry also adds a tombstone in the same atomic write, but only if a row was there.
 */
#include "userdb/user_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>

#include "core/text_excerpt.h"
#include "notes/attached_store_links.h"
#include "userdb/record_time.h"
#include "userdb/records_json.h"
#include "userdb/row_values.h"
#include "userdb/user_errors.h"
#include "userdb/user_schema.h"
#include "userdb/write_scope.h"

namespace tarvene {

// An empty clock function is replaced by recordNow, so now_ can be called without a test.
UserDatabase::UserDatabase(db::Database connection, NowFunction now)
    : db_(std::move(connection)), now_(now ? std::move(now) : NowFunction([] { return recordNow(); })) {}

std::shared_ptr<UserDatabase> UserDatabase::init(db::Database connection, NowFunction now) {
  // Held before anything runs, so a failure below closes the connection on the way out.
  std::shared_ptr<UserDatabase> userDb(new UserDatabase(std::move(connection), std::move(now)));
  // From here on the member is used, since the connection argument has been moved from. The
  // attached stores below are given this same connection.
  auto& db = userDb->db_;
  // A statement that meets another connection's lock waits up to three seconds before it fails as
  // busy.
  db.exec("PRAGMA busy_timeout = 3000");
  // Up to 32 MiB of pages stay in memory: the notes page reads every note at
  // every keystroke, and with the default 2 MiB each of those reads went to the
  // file again.
  db.exec("PRAGMA cache_size = -32768");
  createUserTables(db);
  createSermonTables(db);
  // A factory that is not set is skipped, and the store it would have made stays unset.
  const auto& factories = attachedStoreLinks();
  if (factories.sermons) userDb->sermonStore_ = factories.sermons(db);
  if (factories.prayers) userDb->prayerStore_ = factories.prayers(db);
  createPrayerTables(db);
  return userDb;
}

// Reads.

std::map<int, VerseMark> UserDatabase::marksForChapter(int book, int chapter) {
  std::map<int, VerseMark> marks;
  auto st = select("SELECT * FROM marks WHERE book = ? AND chapter = ?", book, chapter);
  while (st.step()) {
    VerseMark m = parseVerseMark(st);
    // std::move is only a cast, so m.verse is still read as the key before the assignment takes
    // the contents. Verses without a mark get no entry.
    marks[m.verse] = std::move(m);
  }
  return marks;
}

std::vector<VerseMark> UserDatabase::listVerseMarks(bool bookmarksOnly, bool memosOnly) {
  // Fixed fragments only; nothing from outside reaches the statement.
  std::string sql = "SELECT * FROM marks ";
  // Both filters together narrow the list: the clause becomes "bookmark = 1 AND note IS NOT NULL".
  // Testing for NULL is enough for memos because storeVerseMark saves a blank note as NULL.
  if (bookmarksOnly || memosOnly) {
    sql += "WHERE ";
    if (bookmarksOnly) sql += "bookmark = 1";
    if (bookmarksOnly && memosOnly) sql += " AND ";
    if (memosOnly) sql += "note IS NOT NULL";
  }
  sql += " ORDER BY book, chapter, verse";
  auto st = select(sql);
  std::vector<VerseMark> marks;
  while (st.step()) marks.push_back(parseVerseMark(st));
  return marks;
}

std::optional<VerseMark> UserDatabase::findVerseMark(int book, int chapter, int verse) {
  auto st = select("SELECT * FROM marks WHERE book = ? AND chapter = ? AND verse = ?", book, chapter, verse);
  if (!st.step()) return std::nullopt;
  return parseVerseMark(st);
}

std::map<int, std::vector<Sticky>> UserDatabase::stickiesForChapter(int book, int chapter) {
  std::map<int, std::vector<Sticky>> byVerse;
  // The id settles the order of stickies created at the same millisecond, so a verse's list does
  // not change order between reads.
  auto st = select("SELECT * FROM stickies WHERE book = ? AND chapter = ? ORDER BY verse, created, id", book, chapter);
  while (st.step()) {
    Sticky s = parseStickyRow(st);
    byVerse[s.verse].push_back(std::move(s));
  }
  return byVerse;
}

std::vector<Sticky> UserDatabase::listStickies(std::optional<StickyColor> color) {
  std::vector<Sticky> list;
  db::Statement st = color ? select("SELECT * FROM stickies WHERE color = ? ORDER BY book, chapter, verse, created, id",
                                    stickyColorName(*color))
                           : select("SELECT * FROM stickies ORDER BY book, chapter, verse, created, id");
  while (st.step()) list.push_back(parseStickyRow(st));
  return list;
}

namespace {

// Sorting whole rows would copy every whole body into the sorter, and even
// substr() reads all of a value: the order comes from the ids alone, and the
// starts of title and body are read below, from the first pages of the value.
std::string orderedNotes(const std::string& where, const std::string& limit = {}) {
  // Both parts are pasted in as they stand, so each must bring its own leading blank. Callers pass
  // fixed SQL here and bind the search text or the limit as a parameter.
  return "SELECT id, uid, created, updated FROM notes" + where + " ORDER BY updated DESC, id DESC" + limit;
}

// The first `chars` characters of a text value, reading at most 4 bytes (one
// UTF-8 character at its longest) for each.
QString textStart(sqlite3* db, const char* table, const char* column, qint64 rowid, qsizetype chars) {
  // The blob handle reaches one value by rowid, so the ids passed in must be the table's rowids.
  // The name of the table and column must fit the row the caller is reading.
  sqlite3_blob* blob = nullptr;
  // The 0 asks for reading only. Opening also fails when the value is neither text nor a blob, for
  // example NULL; the caller then gets an empty start and no error.
  if (sqlite3_blob_open(db, "main", table, column, rowid, 0, &blob) != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return QString("");
  }
  // For 10 characters of a 100-byte text this reads 40 bytes; a text shorter than that is read
  // whole.
  const int size = std::min<qint64>(sqlite3_blob_bytes(blob), qint64(chars) * 4);
  QByteArray bytes(size, Qt::Uninitialized);
  const bool read = size == 0 || sqlite3_blob_read(blob, bytes.data(), size, 0) == SQLITE_OK;
  sqlite3_blob_close(blob);
  if (!read) return QString("");
  // A character cut at the end of what was read is dropped, not mangled.
  qsizetype end = bytes.size(), lead = end;
  while (lead > 0 && lead > end - 4 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
  // The loop has stepped back over the trailing continuation bytes, so lead - 1 is where the last
  // character begins. If only two bytes of a three-byte Hangul syllable were read, need is 3
  // against 2 present and end moves back in front of it. An ASCII byte is below 0xC0 and is kept.
  if (lead > 0 && static_cast<unsigned char>(bytes[lead - 1]) >= 0xC0) {
    const unsigned char c = bytes[lead - 1];
    const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (end - (lead - 1) < need) end = lead - 1;
  }
  QString text = QString::fromUtf8(bytes.constData(), end);
  // Text in one-byte characters yields up to four times too many, hence the cut. QString counts
  // UTF-16 units, so the cut can fall inside a surrogate pair; the half left over is removed.
  if (text.size() > chars) {
    text.truncate(chars);
    if (text.back().isHighSurrogate()) text.chop(1);
  }
  return text;
}

// The view points into memory SQLite owns and ends with the next step or the end of the statement,
// so whoever receives it must copy what it keeps. The text is asked for before its length because
// that call may convert the value and so change the byte count. NULL gives an empty view.
std::string_view utf8Column(const db::Statement& st, int index) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), index));
  return data ? std::string_view(data, size_t(sqlite3_column_bytes(st.handle(), index))) : std::string_view();
}

// The row has to carry id, uid, created and updated. Title and body are fetched separately by id,
// so tags and links are left for the caller to fill.
NoteSummary parseNoteSummary(const db::Statement& st, sqlite3* db) {
  NoteSummary s;
  s.id = rows::integer(st, "id");
  s.uid = rows::text(st, "uid");
  s.title = textStart(db, "notes", "title", s.id, kExcerptChars);
  s.bodyStart = textStart(db, "notes", "body", s.id, kExcerptChars);
  s.created = rows::time(st, "created");
  s.updated = rows::time(st, "updated");
  return s;
}

}  // namespace

// SQLite takes a negative LIMIT as no limit at all, so a negative argument is raised to 0 and
// gives an empty list.
std::vector<Sticky> UserDatabase::recentStickies(int limit) {
  std::vector<Sticky> list;
  // Home tiles show the start of each: only that much of the text is read.
  auto st = select(
      "SELECT id, uid, book, chapter, verse, color, '' AS text, created, updated FROM stickies "
      "ORDER BY updated DESC, book, chapter, verse, created, id LIMIT ?",
      int64_t(std::max(limit, 0)));
  while (st.step()) {
    Sticky sticky = parseStickyRow(st);
    // The selected text column only gives parseStickyRow the column it expects. The real start is
    // put in here, and the id must be in the SELECT for that.
    sticky.text = textStart(db_.handle(), "stickies", "text", *sticky.id, kExcerptChars);
    list.push_back(std::move(sticky));
  }
  return list;
}

std::vector<InkStroke> UserDatabase::inkForChapter(int book, int chapter) {
  std::vector<InkStroke> list;
  auto st = select("SELECT * FROM ink WHERE book = ? AND chapter = ? ORDER BY created, id", book, chapter);
  while (st.step()) list.push_back(parseInkRow(st));
  return list;
}

std::vector<InkStroke> UserDatabase::allInkStrokes() {
  std::vector<InkStroke> list;
  auto st = select("SELECT * FROM ink ORDER BY book, chapter, verse, created, id");
  while (st.step()) list.push_back(parseInkRow(st));
  return list;
}

std::set<int> UserDatabase::notedVersesForChapter(int book, int chapter) {
  std::set<int> verses;
  auto st = select("SELECT verse, verse_end FROM note_refs WHERE book = ? AND chapter = ?", book, chapter);
  while (st.step()) {
    const qint64 from = rows::integer(st, "verse"), to = rows::integer(st, "verse_end");
    // A link over verses 3 to 5 adds 3, 4 and 5. Overlapping links merge in the set, and a range
    // whose end lies before its start adds nothing.
    for (qint64 v = from; v <= to; ++v) verses.insert(static_cast<int>(v));
  }
  return verses;
}

std::vector<NoteLink> UserDatabase::noteRefsOf(const QString& noteUid) {
  std::vector<NoteLink> links;
  // note_refs points to a note by its row id, so the join is needed to look links up by uid. An
  // unknown uid gives an empty list.
  auto st = select(
      "SELECT r.* FROM note_refs r JOIN notes n ON n.id = r.note WHERE n.uid = ? "
      "ORDER BY r.book, r.chapter, r.verse, r.verse_end",
      noteUid);
  while (st.step())
    links.push_back({static_cast<int>(rows::integer(st, "book")), static_cast<int>(rows::integer(st, "chapter")),
                     static_cast<int>(rows::integer(st, "verse")), static_cast<int>(rows::integer(st, "verse_end"))});
  return links;
}

std::vector<Note> UserDatabase::listNotes(const std::optional<QString>& search) {
  // A search of blanks alone counts as no search and lists every note.
  const QString needle = search ? search->trimmed() : QString();
  std::vector<Note> notes;
  // ?1 stands in two places but is bound once. instr matches the text literally and with regard to
  // case, so "%" and "_" in a search are ordinary characters, unlike with LIKE.
  db::Statement st =
      needle.isEmpty()
          ? select("SELECT * FROM notes ORDER BY updated DESC, id DESC")
          : select(
                "SELECT * FROM notes WHERE instr(title, ?1) > 0 OR instr(body, ?1) > 0 ORDER BY updated DESC, id DESC",
                needle);
  while (st.step()) notes.push_back(parseNoteRow(st));
  return notes;
}

std::vector<NoteSummary> UserDatabase::listNoteSummaries(const std::optional<QString>& search,
                                                         const NoteTagReader& tagsOf) {
  const QString needle = search ? search->trimmed() : QString();
  db::Statement st = needle.isEmpty()
                         ? select(orderedNotes({}))
                         : select(orderedNotes(" WHERE instr(title, ?1) > 0 OR instr(body, ?1) > 0"), needle);
  std::vector<NoteSummary> notes;
  while (st.step()) notes.push_back(parseNoteSummary(st, db_.handle()));
  if (tagsOf && !notes.empty()) {
    // One pass in table order, each body read where SQLite holds it.
    std::map<qint64, QStringList> tags;
    // This reads all notes, even under a search; only those in the list pick up their tags. The
    // reader is called before the next step, while the two views still hold.
    auto all = select("SELECT id, title, body FROM notes");
    while (all.step()) tags[all.int64(0)] = tagsOf(utf8Column(all, 1), utf8Column(all, 2));
    for (NoteSummary& note : notes)
      if (const auto it = tags.find(note.id); it != tags.end()) note.tags = std::move(it->second);
  }
  return notes;
}

std::vector<NoteSummary> UserDatabase::recentNoteSummaries(int limit) {
  auto st = select(orderedNotes({}, " LIMIT ?1"), int64_t(std::max(limit, 0)));
  std::vector<NoteSummary> notes;
  while (st.step()) notes.push_back(parseNoteSummary(st, db_.handle()));
  return notes;
}

void UserDatabase::readNoteTexts(const NoteTextReader& read, std::optional<qint64> only) {
  // The views given to the callback last only for that call, because the next step replaces the
  // row. An id that is not stored means no call.
  auto st = only ? select("SELECT id, title, body FROM notes WHERE id = ?", int64_t(*only))
                 : select("SELECT id, title, body FROM notes");
  while (st.step()) read(st.int64(0), utf8Column(st, 1), utf8Column(st, 2));
}

std::optional<NoteSummary> UserDatabase::noteSummaryByUid(const QString& uid, const NoteTagReader& tagsOf) {
  auto st = select("SELECT id, uid, created, updated FROM notes WHERE uid = ?", uid);
  if (!st.step()) return std::nullopt;
  NoteSummary summary = parseNoteSummary(st, db_.handle());
  if (tagsOf) {
    // The whole body is read only when tags are wanted; the summary itself needs no more than its
    // start.
    auto whole = select("SELECT title, body FROM notes WHERE id = ?", int64_t(summary.id));
    if (whole.step()) summary.tags = tagsOf(utf8Column(whole, 0), utf8Column(whole, 1));
  }
  // The list reads leave the link count alone; this read of a single note fills it in.
  auto links = select("SELECT count(*) FROM note_refs WHERE note = ?", int64_t(summary.id));
  if (links.step()) summary.links = int(links.int64(0));
  return summary;
}

// A note without links has no entry, so a missing key stands for 0.
std::unordered_map<qint64, int> UserDatabase::noteLinkCounts() {
  std::unordered_map<qint64, int> counts;
  auto st = select("SELECT note, count(*) FROM note_refs GROUP BY note");
  while (st.step()) counts[st.int64(0)] = int(st.int64(1));
  return counts;
}

std::optional<QByteArray> UserDatabase::noteImageData(const QString& id) {
  auto st = select("SELECT data FROM note_images WHERE id = ?", id);
  if (!st.step()) return std::nullopt;
  return st.blob("data");
}

QStringList UserDatabase::noteImageIds(const QString& noteUid) {
  QStringList ids;
  auto st = select("SELECT id FROM note_images WHERE note = ?", noteUid);
  while (st.step()) ids << rows::text(st, "id");
  return ids;
}

QString UserDatabase::insertNoteImage(const QString& noteUid, const QByteArray& bytes) {
  const QString id = newRecordUid();
  // The picture is tied to the note's uid, not its row id, so it can be stored before the note
  // itself is. The values go in by position and must follow the table's column order.
  execute("INSERT INTO note_images VALUES (?, ?, ?, ?)", id, noteUid, bytes, formatDateTime(now()));
  return id;
}

void UserDatabase::deleteNoteImage(const QString& id) { execute("DELETE FROM note_images WHERE id = ?", id); }

std::vector<Note> UserDatabase::recentNotes(int limit) {
  std::vector<Note> notes;
  auto st = select("SELECT * FROM notes ORDER BY updated DESC, id DESC LIMIT ?", int64_t(std::max(limit, 0)));
  while (st.step()) notes.push_back(parseNoteRow(st));
  return notes;
}

std::vector<Note> UserDatabase::notesForVerse(int book, int chapter, int verse) {
  // The subquery lists a note once even when several of its links cover the verse, where a join
  // would repeat it. A link 16 to 18 covers verse 17, since 16 <= 17 and 18 >= 17; that is why the
  // verse is bound twice.
  auto st = select(
      "SELECT n.* FROM notes n WHERE n.id IN (SELECT note FROM note_refs WHERE book = ? AND chapter = ? "
      "AND verse <= ? AND verse_end >= ?) ORDER BY n.updated DESC, n.id DESC",
      book, chapter, verse, verse);
  std::vector<Note> notes;
  while (st.step()) notes.push_back(parseNoteRow(st));
  return notes;
}

std::optional<Note> UserDatabase::findNoteByUid(const QString& uid) {
  auto st = select("SELECT * FROM notes WHERE uid = ?", uid);
  if (!st.step()) return std::nullopt;
  return parseNoteRow(st);
}

std::vector<VocabEntry> UserDatabase::listVocab(const std::optional<QString>& language) {
  std::vector<VocabEntry> list;
  db::Statement st = language ? select("SELECT * FROM vocab WHERE lang = ? ORDER BY created DESC, id DESC", *language)
                              : select("SELECT * FROM vocab ORDER BY created DESC, id DESC");
  while (st.step()) list.push_back(parseVocabRow(st));
  return list;
}

std::optional<VocabEntry> UserDatabase::findVocab(const QString& language, const QString& word) {
  auto st = select("SELECT * FROM vocab WHERE lang = ? AND word = ?", language, word);
  if (!st.step()) return std::nullopt;
  return parseVocabRow(st);
}

std::set<QString> UserDatabase::visitDates() {
  std::set<QString> dates;
  auto st = select("SELECT date FROM visits");
  while (st.step()) dates.insert(rows::text(st, "date"));
  return dates;
}

std::optional<QDateTime> UserDatabase::tombstoneTime(const QString& kind, const QString& key) {
  auto st = select("SELECT at FROM deleted WHERE kind = ? AND key = ?", kind, key);
  if (!st.step()) return std::nullopt;
  return rows::time(st, "at");
}

int UserDatabase::sermonCount() { return static_cast<int>(db_.scalarInt("SELECT COUNT(*) FROM sermons").value_or(0)); }

// Writes.

void UserDatabase::storeVerseMark(const VerseMark& mark) {
  // A mark with nothing left on it is a delete. Its tombstone takes the mark's own updated time,
  // where the other deletes here use the clock.
  if (isEmptyMark(mark)) {
    writeAtomically(db_, [&] {
      if (execute("DELETE FROM marks WHERE book = ? AND chapter = ? AND verse = ?", mark.book, mark.chapter,
                  mark.verse) > 0)
        addTombstone(QStringLiteral("mark"), markKey(mark.book, mark.chapter, mark.verse), mark.updated);
    });
    return;
  }
  std::optional<QString> note;
  // The note is stored trimmed, and a blank one as NULL, which the memo filter of listVerseMarks
  // relies on.
  if (mark.note && !mark.note->trimmed().isEmpty()) note = mark.note->trimmed();
  std::optional<int> color;
  if (mark.highlight) color = highlightColorIndex(*mark.highlight);
  // The stored mark is replaced as a whole, so a field the caller leaves empty is cleared and not
  // kept. Stars are held to 0 to 3: 5 is saved as 3.
  execute(
      "INSERT OR REPLACE INTO marks (book, chapter, verse, bookmark, color, underline, note, stars, updated) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      mark.book, mark.chapter, mark.verse, mark.bookmark, color, mark.underline, note, std::clamp(mark.stars, 0, 3),
      formatDateTime(mark.updated));
}

void UserDatabase::upsertSticky(const Sticky& sticky) {
  const QString text = sticky.text.trimmed();
  // Emptying a sticky's text removes it, with a tombstone if it was stored.
  if (text.isEmpty()) {
    deleteSticky(sticky.uid);
    return;
  }
  // For a known uid only the colour, text and updated time change; the verse and created time stay
  // as first stored.
  execute(
      "INSERT INTO stickies (uid, book, chapter, verse, color, text, created, updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(uid) DO UPDATE SET color = excluded.color, text = excluded.text, updated = excluded.updated",
      sticky.uid, sticky.book, sticky.chapter, sticky.verse, stickyColorName(sticky.color), text,
      formatDateTime(sticky.created), formatDateTime(sticky.updated));
}

void UserDatabase::deleteSticky(const QString& uid) {
  writeAtomically(db_, [&] {
    // Without a deleted row there is no tombstone, so an unknown uid leaves no trace.
    if (execute("DELETE FROM stickies WHERE uid = ?", uid) > 0) addTombstone(QStringLiteral("sticky"), uid);
  });
}

bool UserDatabase::insertInkStroke(const InkStroke& stroke) {
  // A stroke without points is never stored. False therefore means either that or a stroke the
  // table already had, which OR IGNORE leaves untouched.
  if (stroke.points.empty()) return false;
  return execute(
             "INSERT OR IGNORE INTO ink (uid, book, chapter, verse, color, width, marker, points, created) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             stroke.uid, stroke.book, stroke.chapter, stroke.verse, static_cast<int64_t>(stroke.color), stroke.width,
             stroke.marker, encodeInkPoints(stroke.points), formatDateTime(stroke.created)) > 0;
}

bool UserDatabase::deleteInkStroke(const QString& uid) {
  bool gone = false;
  writeAtomically(db_, [&] {
    // The result is kept outside the lambda so the caller learns whether a stroke went. A second
    // delete of the same uid returns false and leaves the tombstone's time alone.
    gone = execute("DELETE FROM ink WHERE uid = ?", uid) > 0;
    if (gone) addTombstone(QStringLiteral("ink"), uid);
  });
  return gone;
}

// Runs several statements without a transaction of its own, so the caller has to wrap it, as
// storeNote does. Otherwise a failure midway would leave a note with only part of its links.
void UserDatabase::writeNoteRow(const Note& note, const std::vector<NoteLink>& links) {
  // Updating on conflict keeps the row and its id, to which note_refs points; INSERT OR REPLACE
  // would make a new row. The created time of a stored note is not changed.
  execute(
      "INSERT INTO notes (uid, title, body, created, updated, rich, look) VALUES (?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(uid) DO UPDATE SET title = excluded.title, body = excluded.body, updated = excluded.updated, "
      "rich = excluded.rich, look = excluded.look",
      note.uid, note.title.trimmed(), note.body, formatDateTime(note.created), formatDateTime(note.updated), note.rich,
      noteLookToJson(note.look));
  // The id is looked up by uid because the statement above may have updated a row, in which case
  // the last insert id would not be this note's.
  auto id = select("SELECT id FROM notes WHERE uid = ?", note.uid);
  if (!id.step()) throw StateError("No element");
  const int64_t rowId = rows::integer(id, "id");
  // The links are diffed against the stored ones: typing in a long note changes
  // a few of its thousands, and only those rows are written.
  using Key = std::tuple<int, int, int, int>;
  std::set<Key> stored;
  {
    auto st = select("SELECT book, chapter, verse, verse_end FROM note_refs WHERE note = ?", rowId);
    while (st.step()) stored.insert({st.integer(0), st.integer(1), st.integer(2), st.integer(3)});
  }
  std::set<Key> wanted;
  for (const auto& link : links) wanted.insert({link.book, link.chapter, link.verse, link.verseEnd});
  // With links A and B stored and B and C wanted, A is deleted here, C is inserted below and B is
  // not written.
  for (const Key& key : stored)
    if (!wanted.contains(key))
      execute("DELETE FROM note_refs WHERE note = ? AND book = ? AND chapter = ? AND verse = ? AND verse_end = ?",
              rowId, std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key));
  for (const auto& link : links) {
    const Key key{link.book, link.chapter, link.verse, link.verseEnd};
    if (stored.contains(key)) continue;
    // Remembering the key makes a link that appears twice in the list go in only once.
    stored.insert(key);
    execute("INSERT INTO note_refs VALUES (?, ?, ?, ?, ?)", rowId, link.book, link.chapter, link.verse, link.verseEnd);
  }
}

void UserDatabase::upsertVocab(const VocabEntry& e) {
  // The conflict is on language and word, not on uid. Saving a word that is already there updates
  // its content but keeps its first uid and created time.
  execute(
      "INSERT INTO vocab (uid, lang, word, reading, meaning, book, chapter, verse, sentence, box, due, created, "
      "updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(lang, word) DO UPDATE SET "
      "reading = excluded.reading, meaning = excluded.meaning, book = excluded.book, chapter = excluded.chapter, "
      "verse = excluded.verse, sentence = excluded.sentence, box = excluded.box, due = excluded.due, "
      "updated = excluded.updated",
      e.uid, e.lang, e.word, e.reading, e.meaning, e.book, e.chapter, e.verse, e.sentence, e.box, formatDateTime(e.due),
      formatDateTime(e.created), formatDateTime(e.updated));
}

void UserDatabase::insertDailyLesson(const DailyLesson& lesson) {
  // A lesson that clashes with a stored one is dropped without an error, so the first one stays.
  execute("INSERT OR IGNORE INTO daily_lessons VALUES (?, ?, ?)", lesson.date, lesson.language,
          dailyLessonContent(lesson));
}

bool UserDatabase::recordVisit(const QDateTime& time) {
  // The date is the local one, also for a UTC time. True means the first visit of that day; a
  // later one is ignored and gives false.
  return execute("INSERT OR IGNORE INTO visits VALUES (?)", formatIsoDate(time)) > 0;
}

void UserDatabase::addTombstone(const QString& kind, const QString& key, std::optional<QDateTime> at) {
  // The later of the two times wins, so an older deletion cannot move a tombstone back: 08:00
  // stored and 07:00 given on the same day stays 08:00. max compares texts, which follows time for
  // the fixed-width local form. Without a given time the clock is used.
  execute("INSERT INTO deleted VALUES (?, ?, ?) ON CONFLICT(kind, key) DO UPDATE SET at = max(at, excluded.at)", kind,
          key, formatDateTime(at ? *at : now()));
}

// Statements of the neighbouring features.

std::optional<Note> UserDatabase::storeNote(const Note& note, const std::vector<NoteLink>& links) {
  // Saving a blank note deletes it, and none tells the caller that nothing is stored.
  if (isBlankNote(note)) {
    deleteNoteByUid(note.uid);
    return std::nullopt;
  }
  writeAtomically(db_, [&] { writeNoteRow(note, links); });
  // The note is read back because the stored row can differ from the argument: the title is
  // trimmed, and an existing note keeps its created time.
  return findNoteByUid(note.uid);
}

void UserDatabase::deleteNoteByUid(const QString& uid) {
  // All or nothing: a note gone without its tombstone would come back with the
  // next merge, and images left behind would belong to nobody.
  writeAtomically(db_, [&] {
    // The inner block ends the SELECT before the deletes run; only the id is carried out of it.
    std::optional<int64_t> rowId;
    {
      auto row = select("SELECT id FROM notes WHERE uid = ?", uid);
      if (row.step()) rowId = rows::integer(row, "id");
    }
    if (!rowId) {
      // Never stored: only the pictures a paste wrote for it can exist, and no
      // other device knows the uid, so there is nothing to tombstone.
      execute("DELETE FROM note_images WHERE note = ?", uid);
      return;
    }
    // Links hang on the row id and pictures on the uid, so each needs its own key. The id must be
    // read before the note's row goes.
    execute("DELETE FROM note_refs WHERE note = ?", *rowId);
    execute("DELETE FROM notes WHERE uid = ?", uid);
    execute("DELETE FROM note_images WHERE note = ?", uid);
    addTombstone(QStringLiteral("note"), uid);
  });
}

bool UserDatabase::setPlanDayDone(const QString& plan, int day, bool done, const std::optional<QString>& version,
                                  const QString& mode) {
  if (done) {
    // A day already marked gets the new time, version and mode, so the latest reading counts.
    execute("INSERT OR REPLACE INTO plan_progress (plan, day, done_at, version, mode) VALUES (?, ?, ?, ?, ?)", plan,
            day, formatDateTime(now()), version, mode);
    return true;
  }
  bool removed = false;
  writeAtomically(db_, [&] {
    removed = execute("DELETE FROM plan_progress WHERE plan = ? AND day = ?", plan, day) > 0;
    // The key joins plan and day with a colon: day 1003 of the reading chart gives
    // "tarvene-bible-66-v1:1003".
    if (removed) addTombstone(QStringLiteral("plan"), plan + QLatin1Char(':') + QString::number(day));
  });
  return removed;
}

void UserDatabase::deleteVocabEntry(const QString& uid) {
  // Row and tombstone go together, so a failure cannot leave the entry deleted here with no record
  // of it for a merge.
  writeAtomically(db_, [&] {
    if (execute("DELETE FROM vocab WHERE uid = ?", uid) > 0) addTombstone(QStringLiteral("vocab"), uid);
  });
}

}  // namespace tarvene

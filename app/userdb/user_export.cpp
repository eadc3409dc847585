// The export document "tarvene-user" version 8: the backup file and the body of
// every sync file. The sync edits its text, so member order, the one-blank
// indent and the `"exported_at": "…"` form are fixed.
#include <sqlite3.h>

#include <QStringList>
#include <algorithm>

#include "userdb/record_time.h"
#include "userdb/records_json.h"
#include "userdb/row_values.h"
#include "userdb/user_database.h"
#include "core/json_depth.h"

namespace tarvene {

namespace {

// A prepared, bound statement on the user database's connection.
template <typename... Args>
db::Statement exportQuery(UserDatabase& userDb, std::string_view sql, const Args&... args) {
  // The statement belongs to the shared connection; returning it by value lets the caller step
  // through the rows and finish it by letting it go out of scope.
  auto st = userDb.connection().prepare(sql);
  st.bindAll(args...);
  return st;
}

using ojson = nlohmann::ordered_json;

// Member values pass through here because the JSON library takes std::string in UTF-8, not a
// QString.
std::string utf8(const QString& text) { return text.toStdString(); }

// A column copied unchanged, whatever SQLite holds in it.
ojson asStored(const db::Statement& row, std::string_view column) {
  // A column the table does not have gives null, like a stored NULL, so a lookup by name cannot
  // fail the export.
  const int i = row.columnIndex(column);
  if (i < 0) return nullptr;
  // The choice goes by the type of the value in this row, not by the declared column type, because
  // SQLite lets a row hold another type than its column declares.
  switch (sqlite3_column_type(row.handle(), i)) {
    case SQLITE_INTEGER: return row.int64(i);
    case SQLITE_FLOAT: return row.real(i);
    case SQLITE_TEXT: return utf8(row.text(i));
    // JSON has no type for raw bytes, so a blob goes out as base64 text.
    case SQLITE_BLOB: return utf8(bytesToBase64(row.blob(i)));
    default: return nullptr;
  }
}

// Place and time are written for each mark, the rest only when set. The merge reads a missing flag
// as false and missing stars as 0, so leaving them out loses nothing.
ojson markObject(const db::Statement& row) {
  ojson o = ojson::object();
  o["b"] = asStored(row, "book");
  o["c"] = asStored(row, "chapter");
  o["v"] = asStored(row, "verse");
  if (rows::flag(row, "bookmark")) o["bookmark"] = true;
  const int color = row.columnIndex("color");
  // The color is stored as an index but exported by name. NULL, another type or an index without a
  // color leaves the member out instead of writing a value that no name stands for.
  if (color >= 0 && sqlite3_column_type(row.handle(), color) == SQLITE_INTEGER)
    if (const auto c = highlightColorAt(row.int64(color))) o["color"] = utf8(highlightColorName(*c));
  if (rows::flag(row, "underline")) o["underline"] = true;
  if (!rows::isNull(row, "note")) o["note"] = asStored(row, "note");
  if (rows::flag(row, "stars") && row.int64(row.columnIndex("stars")) > 0) o["stars"] = asStored(row, "stars");
  o["updated"] = asStored(row, "updated");
  return o;
}

// The pair of plan and day identifies the row when merging; a NULL version is left out, which the
// merge reads as no version.
ojson planObject(const db::Statement& row) {
  ojson o = ojson::object();
  o["plan"] = asStored(row, "plan");
  o["day"] = asStored(row, "day");
  o["done_at"] = asStored(row, "done_at");
  if (!rows::isNull(row, "version")) o["version"] = asStored(row, "version");
  o["mode"] = asStored(row, "mode");
  return o;
}

// The links come in separately because they are not part of the Note; noteRefsOf supplies them.
ojson noteObject(const Note& note, const std::vector<NoteLink>& links) {
  ojson o = ojson::object();
  o["uid"] = utf8(note.uid);
  o["title"] = utf8(note.title);
  o["body"] = utf8(note.body);
  if (note.rich) o["rich"] = utf8(*note.rich);
  o["look"] = utf8(noteLookToJson(note.look));
  o["created"] = utf8(formatDateTime(note.created));
  o["updated"] = utf8(formatDateTime(note.updated));
  ojson refs = ojson::array();
  // Each link is four integers in fixed order, so verses 16 to 18 of chapter 3 in book 43 become
  // [43, 3, 16, 18]. The merge reads them by position and passes over shorter entries.
  for (const auto& l : links) refs.push_back(ojson::array({l.book, l.chapter, l.verse, l.verseEnd}));
  o["refs"] = std::move(refs);
  return o;
}

ojson vocabObject(const VocabEntry& e) {
  ojson o = ojson::object();
  o["uid"] = utf8(e.uid);
  o["lang"] = utf8(e.lang);
  o["word"] = utf8(e.word);
  if (e.reading) o["reading"] = utf8(*e.reading);
  o["meaning"] = utf8(e.meaning);
  if (e.book) {
    // Keeps the array at three entries when chapter or verse is missing: book 43 alone gives [43,
    // null, null].
    auto orNull = [](const std::optional<int>& v) { return v ? ojson(*v) : ojson(nullptr); };
    o["ref"] = ojson::array({*e.book, orNull(e.chapter), orNull(e.verse)});
  }
  if (e.sentence) o["sentence"] = utf8(*e.sentence);
  o["box"] = e.box;
  o["due"] = utf8(formatDateTime(e.due));
  o["created"] = utf8(formatDateTime(e.created));
  o["updated"] = utf8(formatDateTime(e.updated));
  return o;
}

template <typename RowFn>
ojson rowList(UserDatabase& userDb, std::string_view sql, RowFn&& toJson) {
  // Starting from an array rather than a null value makes an empty table export as [], not null.
  ojson list = ojson::array();
  auto st = exportQuery(userDb, sql);
  while (st.step()) list.push_back(toJson(st));
  return list;
}

}  // namespace

QByteArray UserDatabase::exportUserData() {
  ojson doc = ojson::object();
  doc["format"] = "tarvene-user";
  doc["version"] = 8;

  if (sermonStore_) {
    sermonStore_->exportInto(doc);
  } else {
    // Without a store its members are still written as empty lists, so the document has the same
    // members in the same order either way.
    for (const char* member : {"sermons", "sermon_files", "sermon_deleted"}) doc[member] = ojson::array();
  }
  if (prayerStore_) {
    prayerStore_->exportInto(doc);
  } else {
    for (const char* member : {"prayers", "prayer_deleted"}) doc[member] = ojson::array();
  }

  doc["exported_at"] = utf8(formatDateTime(now()));

  ojson visits = ojson::array();
  for (const QString& day : visitDates()) visits.push_back(utf8(day));  // a std::set is already ascending
  doc["visits"] = std::move(visits);

  ojson lessons = ojson::array();
  // Ordering by date and language, like the ORDER BY of the queries below, keeps the row order the
  // same from one export to the next while the data stays the same.
  auto st = select("SELECT content FROM daily_lessons ORDER BY date, language");
  while (st.step()) {
    // Only lessons that passed validation are stored; a row damaged from outside
    // is left out rather than failing every backup and sync from then on.
    ojson lesson = parseJsonWithinOrDiscarded<ojson>(rows::text(st, "content").toStdString());
    // The stored text is embedded as a JSON value, not as a string holding JSON, so it has to be
    // parsed first; the parse marks a failure as discarded instead of throwing.
    if (!lesson.is_discarded()) lessons.push_back(std::move(lesson));
  }
  doc["daily_lessons"] = std::move(lessons);

  doc["marks"] = rowList(*this, "SELECT * FROM marks ORDER BY book, chapter, verse", markObject);
  doc["plan_progress"] = rowList(*this, "SELECT * FROM plan_progress ORDER BY plan, day", planObject);

  ojson stickies = ojson::array();
  for (const Sticky& s : listStickies()) stickies.push_back(stickyToJson(s));
  doc["stickies"] = std::move(stickies);

  ojson notes = ojson::array();
  // Runs one further query per note for its links, keyed by uid.
  for (const Note& n : listNotes()) notes.push_back(noteObject(n, noteRefsOf(n.uid)));
  doc["notes"] = std::move(notes);

  // The picture bytes are read as a blob and encoded here; the other columns are copied as they
  // stand. The note column holds the uid of the note, which the merge looks up before it takes a
  // picture.
  doc["note_images"] = rowList(*this, "SELECT * FROM note_images ORDER BY note, id", [](const db::Statement& row) {
    ojson o = ojson::object();
    o["id"] = asStored(row, "id");
    o["note"] = asStored(row, "note");
    o["data"] = utf8(bytesToBase64(rows::blob(row, "data")));
    o["created"] = asStored(row, "created");
    return o;
  });
  // Deletions travel as rows of their own: a record that is merely absent from a document is not
  // deleted by the merge, so without this list other devices would keep it.
  doc["deleted"] = rowList(*this, "SELECT * FROM deleted ORDER BY kind, key", [](const db::Statement& row) {
    ojson o = ojson::object();
    o["kind"] = asStored(row, "kind");
    o["key"] = asStored(row, "key");
    o["at"] = asStored(row, "at");
    return o;
  });

  ojson ink = ojson::array();
  for (const InkStroke& k : allInkStrokes()) ink.push_back(inkStrokeToJson(k));
  doc["ink"] = std::move(ink);

  ojson vocab = ojson::array();
  for (const VocabEntry& e : listVocab()) vocab.push_back(vocabObject(e));
  doc["vocab"] = std::move(vocab);

  // Indent 1 with blanks; false leaves non-ASCII text such as Korean unescaped. The replace
  // handler swaps invalid UTF-8 for the replacement character, where the default handler would
  // throw and fail the whole export.
  const std::string text = doc.dump(1, ' ', false, ojson::error_handler_t::replace);
  // Copies the bytes with their explicit length, so the result does not depend on the local
  // string.
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tarvene

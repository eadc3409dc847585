/*
 * Keeps sermons, their attachments and the marks of deleted ones in SQLite, and carries them
 * between devices as JSON. A sermon is stored as one JSON text under its uid, written by
 * sermonToJson and read back by parseSermon; attachments are rows with their bytes. Deleting
 * leaves a tombstone with a time, and a merge weighs incoming times against local ones and
 * tombstones, so that the later event wins. The merge takes tombstones first, then sermons, then
 * files, since each step relies on the one before. The last function hooks the page and the store
 * into the application.
 */
#include "core/routes.h"
#include "notes/sermons/sermon_archive_page.h"
#include "notes/sermons/sermon_store.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/debug_log.h"
#include "notes/attached_store_links.h"
#include "userdb/note_records.h"
#include "userdb/record_time.h"
#include "userdb/user_errors.h"
#include "userdb/user_import.h"
#include "userdb/user_schema.h"
#include "userdb/write_scope.h"
#include "core/json_depth.h"

namespace tarvene {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

const json* member(const json& o, const char* name) {
  const auto it = o.find(name);
  return it == o.end() ? nullptr : &*it;
}

QString requiredText(const json& o, const char* name) {
  const json* v = member(o, name);
  if (!v || !v->is_string()) throw TypeError(std::string("Sermon member is not a text: ") + name);
  return QString::fromStdString(v->get<std::string>());
}

// Absent and null both give an empty text, but a value of another type is an error rather than
// being ignored.
QString optionalText(const json& o, const char* name) {
  const json* v = member(o, name);
  if (!v || v->is_null()) return {};
  if (!v->is_string()) throw TypeError(std::string("Sermon member is not a text: ") + name);
  return QString::fromStdString(v->get<std::string>());
}

// Unlike the texts, a wrong type is no error here: a missing member, null, 1 or "true" all count
// as false.
bool flag(const json& o, const char* name) {
  const json* v = member(o, name);
  return v && v->is_boolean() && v->get<bool>();
}

// An incoming time: a readable text, cut to now + 10 minutes so a device with a
// wrong clock cannot win every later merge.
QDateTime clampMergeTime(const json* value, const QDateTime& now) {
  if (!value || !value->is_string()) throw FormatError("Sermon time is not a text");
  const QDateTime time = parseDateTime(QString::fromStdString(value->get<std::string>()));
  // With now at 12:00, an incoming 12:05 is kept and 15:00 becomes 12:10.
  const QDateTime limit = incomingTimeLimit(now);
  return time > limit ? limit : time;
}

// An attachment row whose stored time reads; a stored text that does not read
// counts as the oldest time, so a tombstone removes it.
bool createdNotAfter(const QString& stored, const QDateTime& at) {
  const auto created = tryParseDateTime(stored);
  // An equal time counts as not after, so a tie goes to the deletion.
  return !created || !(*created > at);
}

// The merge's row walk: a step that fails on its row's content, or with an
// SQLite error while the import's transaction stays open, loses that row only.
template <typename Step>
int eachRow(db::Database& db, const json& document, const char* name, Step&& step) {
  // Counts the lost rows and returns them. A missing section, an entry that is not an object and a
  // row that the step itself passes over do not count.
  int lost = 0;
  const json* list = member(document, name);
  if (!list || !list->is_array()) return lost;
  for (const auto& row : *list) {
    if (!row.is_object()) continue;
    // Noted before the step runs, because a serious SQLite error can roll back the outer
    // transaction and change the answer.
    const bool inTransaction = !sqlite3_get_autocommit(db.handle());
    try {
      // Each row is written as a unit of its own, so a row that fails halfway leaves nothing
      // behind while the rows before it stay.
      writeAtomically(db, [&] { step(row); });
      // Success skips the count below; the empty handlers fall through to it.
      continue;
    } catch (const FormatError&) {
    } catch (const TypeError&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const json::type_error&) {
    } catch (const json::out_of_range&) {
    } catch (const db::SqliteError&) {
      // If SQLite has ended the import's transaction, the earlier rows are gone too, and carrying
      // on would write the rest outside it. Without an outer transaction the error also goes to
      // the caller.
      if (!inTransaction || sqlite3_get_autocommit(db.handle())) throw;
    }
    ++lost;
  }
  return lost;
}

// The last part of a name after any slash or backslash.
QString baseName(const QString& name) {
  const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return cut < 0 ? name : name.mid(cut + 1);
}

}  // namespace

ojson sermonToJson(const Sermon& s) {
  ojson o = ojson::object();
  o["uid"] = s.uid.toStdString();
  o["title"] = s.title.toStdString();
  o["date"] = s.date.toStdString();
  o["external"] = s.external;
  o["author"] = s.author.toStdString();
  o["category"] = s.category.toStdString();
  o["reference"] = s.reference.toStdString();
  o["source"] = s.source.toStdString();
  o["memo"] = s.memo.toStdString();
  // A sermon without a note is written with an explicit null, which parseSermon reads the same way
  // as a missing member.
  o["note"] = s.note ? ojson(s.note->toStdString()) : ojson(nullptr);
  o["favorite"] = s.favorite;
  o["created"] = formatDateTime(s.created).toStdString();
  o["updated"] = formatDateTime(s.updated).toStdString();
  return o;
}

// Throws if uid, title, date or either time is missing or not a text; the remaining members may be
// absent. Both the stored records and the merged rows pass through here.
Sermon parseSermon(const json& o) {
  Sermon s;
  s.uid = requiredText(o, "uid");
  s.title = requiredText(o, "title");
  s.date = requiredText(o, "date");
  s.created = parseDateTime(requiredText(o, "created"));
  s.updated = parseDateTime(requiredText(o, "updated"));
  s.author = optionalText(o, "author");
  s.category = optionalText(o, "category");
  s.reference = optionalText(o, "reference");
  s.source = optionalText(o, "source");
  s.memo = optionalText(o, "memo");
  const json* note = member(o, "note");
  if (note && !note->is_null()) {
    if (!note->is_string()) throw TypeError("Sermon member is not a text: note");
    s.note = QString::fromStdString(note->get<std::string>());
  }
  s.external = flag(o, "external");
  s.favorite = flag(o, "favorite");
  return s;
}

const QStringList& sermonDocumentExtensions() {
  static const QStringList extensions{"pdf", "doc", "docx", "hwp", "hwpx", "rtf", "odt", "txt",
                                      "md",  "ppt", "pptx", "jpg", "jpeg", "png", "webp"};
  return extensions;
}

QString fileExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // "Grace.v2.PDF" gives "pdf". A name without a dot gives an empty text, which is not in the
  // list, so the document is refused.
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isSermonDocument(const QString& name) { return sermonDocumentExtensions().contains(fileExtensionOf(name)); }

SermonStore::SermonStore(db::Database& db) : db_(db) { createSermonTables(db_); }

namespace {

// Logs a damaged record and returns none, so one bad row does not stop the whole list. Callers
// cannot tell it from an absent sermon: a merge may therefore replace it with an incoming copy or
// let a tombstone remove it.
std::optional<Sermon> readStored(const QString& uid, const QString& content) {
  try {
    const json o = parseJsonWithin(content.toStdString());
    if (!o.is_object()) throw FormatError("Sermon content is not an object");
    return parseSermon(o);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("설교 기록을 읽지 못해 건너뜀 (") + uid + QStringLiteral("): ") +
             QString::fromUtf8(error.what()));
    return std::nullopt;
  }
}

}  // namespace

std::vector<Sermon> SermonStore::listSermons() {
  std::vector<Sermon> list;
  auto st = db_.prepare("SELECT uid, content FROM sermons");
  while (st.step()) {
    if (auto sermon = readStored(st.text(0), st.text(1))) list.push_back(std::move(*sermon));
  }
  // Newest first. The time sits inside the JSON text, so the sorting is done here and not in the
  // query; equal times keep the order in which the rows were read.
  std::stable_sort(list.begin(), list.end(), [](const Sermon& a, const Sermon& b) { return a.updated > b.updated; });
  return list;
}

std::optional<Sermon> SermonStore::getSermon(const QString& uid) {
  auto st = db_.prepare("SELECT content FROM sermons WHERE uid=?");
  st.bindAll(uid);
  if (!st.step()) return std::nullopt;
  return readStored(uid, st.text(0));
}

// Stores the sermon exactly as given and replaces the record with the same uid. `updated` is not
// advanced here; a caller that changes something sets it first, as attachFilesToSermon does.
void SermonStore::saveSermon(const Sermon& sermon) {
  if (sermon.uid.isEmpty() || sermon.title.trimmed().isEmpty()) throw std::invalid_argument("A sermon needs a title");
  auto st = db_.prepare("INSERT OR REPLACE INTO sermons VALUES (?, ?)");
  st.bindAll(sermon.uid, QString::fromStdString(sermonToJson(sermon).dump()));
  st.run();
}

void SermonStore::addSermonTombstone(const QString& kind, const QString& uid, const QDateTime& time) {
  // Kept as the later instant, whatever form the two texts have.
  const auto stored = sermonTombstoneTime(kind, uid);
  // With 10:00 stored, 09:00 and 10:00 are ignored and 10:05 replaces it. A stored time that does
  // not read counts as none and is overwritten.
  if (stored && !(time > *stored)) return;
  auto st = db_.prepare("INSERT OR REPLACE INTO sermon_deleted VALUES (?, ?, ?)");
  st.bindAll(kind, uid, formatDateTime(time));
  st.run();
}

std::optional<QDateTime> SermonStore::sermonTombstoneTime(const QString& kind, const QString& uid) {
  auto st = db_.prepare("SELECT at FROM sermon_deleted WHERE kind=? AND uid=?");
  st.bindAll(kind, uid);
  if (!st.step()) return std::nullopt;
  return tryParseDateTime(st.text(0));
}

std::vector<SermonFile> SermonStore::listSermonFiles(const QString& sermonUid) {
  std::vector<SermonFile> files;
  // Only the length of the data is fetched, so listing does not bring the attachments' bytes into
  // the result; readSermonFileData gets them one at a time.
  auto st = db_.prepare(
      "SELECT uid, sermon, name, length(data) AS size, created FROM sermon_files WHERE sermon=? ORDER BY created, uid");
  st.bindAll(sermonUid);
  while (st.step()) files.push_back({st.text(0), st.text(1), st.text(2), st.int64(3), st.text(4)});
  return files;
}

std::optional<QByteArray> SermonStore::readSermonFileData(const QString& uid) {
  auto st = db_.prepare("SELECT data FROM sermon_files WHERE uid=?");
  st.bindAll(uid);
  if (!st.step()) return std::nullopt;
  return st.blob(0);
}

void SermonStore::deleteSermonFile(const QString& uid) {
  auto st = db_.prepare("DELETE FROM sermon_files WHERE uid=?");
  st.bindAll(uid);
  st.run();
  // Without the tombstone, the next merge from a device that still has the file would bring it
  // back.
  addSermonTombstone(QStringLiteral("file"), uid, recordNow());
}

// Removes the attachments, the sermon and writes the tombstone as one unit, so a failure cannot
// leave files without their sermon. The attachments get no tombstones of their own: mergeFile also
// checks the sermon's.
void SermonStore::deleteSermon(const QString& uid) {
  writeAtomically(db_, [&] {
    auto files = db_.prepare("DELETE FROM sermon_files WHERE sermon=?");
    files.bindAll(uid);
    files.run();
    auto sermon = db_.prepare("DELETE FROM sermons WHERE uid=?");
    sermon.bindAll(uid);
    sermon.run();
    addSermonTombstone(QStringLiteral("sermon"), uid, recordNow());
  });
}

void SermonStore::saveSermonWithFiles(const Sermon& sermon, const std::vector<ImportDocument>& documents) {
  // Every document is checked before anything is written. The limit here is per file; the total
  // for a batch is kept where the files are read.
  for (const ImportDocument& d : documents) {
    if (d.uid.isEmpty() || !isSermonDocument(d.name) || d.data.isEmpty() || d.data.size() > kMaxSermonFileBytes ||
        baseName(d.name).isEmpty())
      throw std::invalid_argument("Unsupported or oversized document");
  }
  // The sermon and its files are stored together or not at all.
  writeAtomically(db_, [&] {
    saveSermon(sermon);
    for (const ImportDocument& d : documents) {
      auto st = db_.prepare("INSERT INTO sermon_files VALUES (?, ?, ?, ?, ?)");
      // Only the last part of the name is kept: "C:\docs\a.pdf" is stored as "a.pdf".
      st.bindAll(d.uid, sermon.uid, baseName(d.name), d.data, formatDateTime(recordNow()));
      st.run();
    }
  });
}

void SermonStore::attachFilesToSermon(const QString& sermonUid, const std::vector<ImportDocument>& documents) {
  auto sermon = getSermon(sermonUid);
  if (!sermon) throw std::invalid_argument("Unknown sermon");
  // Attaching counts as a change of the sermon: it moves up in the list and wins over older copies
  // in a merge.
  sermon->updated = recordNow();
  saveSermonWithFiles(*sermon, documents);
}

QString sermonFileSizeLabel(qint64 bytes) {
  // Stays in KB at any size: 1536 bytes give "1.50 KB" and 1 MiB gives "1024.00 KB".
  return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

// Returns the three sections that mergeSermons reads. Sermons whose record does not read are left
// out, and every attachment is held in memory as Base64 text while the document is built.
ojson SermonStore::exportSermons() {
  ojson section = ojson::object();
  ojson sermons = ojson::array();
  for (const Sermon& s : listSermons()) sermons.push_back(sermonToJson(s));
  section["sermons"] = std::move(sermons);

  ojson files = ojson::array();
  auto st = db_.prepare("SELECT uid, sermon, name, data, created FROM sermon_files ORDER BY sermon, uid");
  while (st.step()) {
    ojson f = ojson::object();
    f["uid"] = st.text(0).toStdString();
    f["sermon"] = st.text(1).toStdString();
    f["name"] = st.text(2).toStdString();
    f["data"] = bytesToBase64(st.blob(3)).toStdString();
    f["created"] = st.text(4).toStdString();
    files.push_back(std::move(f));
  }
  section["sermon_files"] = std::move(files);

  ojson deleted = ojson::array();
  auto dt = db_.prepare("SELECT kind, uid, at FROM sermon_deleted ORDER BY kind, uid");
  while (dt.step()) {
    ojson d = ojson::object();
    d["kind"] = dt.text(0).toStdString();
    d["uid"] = dt.text(1).toStdString();
    d["at"] = dt.text(2).toStdString();
    deleted.push_back(std::move(d));
  }
  section["sermon_deleted"] = std::move(deleted);
  return section;
}

void SermonStore::exportInto(ojson& document) {
  ojson section = exportSermons();
  // Sets the sections at the top level of the document, replacing those of the same name and
  // leaving the others alone.
  for (auto& [key, value] : section.items()) document[key] = std::move(value);
}

int SermonStore::mergeFrom(const json& document) { return mergeSermons(document); }

int SermonStore::mergeSermons(const json& document) {
  // One reading of the clock serves the whole merge, so all rows are cut to the same limit.
  const QDateTime now = recordNow();
  int lost = eachRow(db_, document, "sermon_deleted", [&](const json& row) { mergeTombstone(row, now); });
  lost += eachRow(db_, document, "sermons", [&](const json& row) { mergeSermon(row, now); });
  // Files come last because mergeFile passes over one whose sermon is not stored yet.
  lost += eachRow(db_, document, "sermon_files", [&](const json& row) { mergeFile(row, now); });
  return lost;
}

void SermonStore::mergeTombstone(const json& row, const QDateTime& now) {
  const QString kind = requiredText(row, "kind");
  const QString uid = requiredText(row, "uid");
  const QDateTime at = clampMergeTime(member(row, "at"), now);
  // A kind that is not known is passed over without being counted as lost, provided its members
  // could be read.
  if (kind != QLatin1String("sermon") && kind != QLatin1String("file")) return;
  addSermonTombstone(kind, uid, at);

  // Attachments go by their own time, compared as instants.
  auto removeFiles = [&](std::string_view sql, const QString& key) {
    // The uids are gathered first and deleted afterwards, so no row is removed from the table
    // while the query is still walking through it.
    std::vector<QString> doomed;
    auto st = db_.prepare(sql);
    st.bindAll(key);
    while (st.step()) {
      if (createdNotAfter(st.text(1), at)) doomed.push_back(st.text(0));
    }
    for (const QString& fileUid : doomed) {
      auto del = db_.prepare("DELETE FROM sermon_files WHERE uid=?");
      del.bindAll(fileUid);
      del.run();
    }
  };
  if (kind == QLatin1String("file")) {
    removeFiles("SELECT uid, created FROM sermon_files WHERE uid=?", uid);
    return;
  }
  auto st = db_.prepare("SELECT content FROM sermons WHERE uid=?");
  st.bindAll(uid);
  if (st.step()) {
    const auto local = readStored(uid, st.text(0));
    // A sermon changed after the deletion survives, along with its attachments: deleted at 10:00
    // and updated at 10:05 stays, updated at 10:00 goes. The tombstone stays recorded either way.
    if (local && local->updated > at) return;
  }
  removeFiles("SELECT uid, created FROM sermon_files WHERE sermon=?", uid);
  auto del = db_.prepare("DELETE FROM sermons WHERE uid=?");
  del.bindAll(uid);
  del.run();
}

void SermonStore::mergeSermon(const json& row, const QDateTime& now) {
  // The times are replaced in a copy before parsing, so a time beyond the limit never reaches the
  // store and cannot win the comparisons below.
  json copy = row;
  copy["created"] = formatDateTime(clampMergeTime(member(row, "created"), now)).toStdString();
  copy["updated"] = formatDateTime(clampMergeTime(member(row, "updated"), now)).toStdString();
  const Sermon incoming = parseSermon(copy);
  // Only a strictly later version replaces the local one, so merging the same document twice
  // changes nothing the second time.
  if (const auto local = getSermon(incoming.uid); local && !(incoming.updated > local->updated)) return;
  // A sermon comes back after a deletion only if it was changed later; a tie leaves it deleted, as
  // in mergeTombstone.
  if (const auto at = sermonTombstoneTime("sermon", incoming.uid); at && !(incoming.updated > *at)) return;
  saveSermon(incoming);
}

void SermonStore::mergeFile(const json& row, const QDateTime& now) {
  const QString uid = requiredText(row, "uid");
  const QString sermon = requiredText(row, "sermon");
  const QString name = requiredText(row, "name");
  const QString data = requiredText(row, "data");
  // The sermon may be missing because a tombstone removed it or its own row failed; the file is
  // then passed over and not counted.
  if (!getSermon(sermon)) return;
  // The Base64 length of 50 MiB; checked before decoding anything.
  constexpr qsizetype kMaxBase64 = 69'905'068;
  if (!isSermonDocument(name)) return;
  // Too large is a row left out, which the import counts; never a silent loss.
  if (data.size() > kMaxBase64) throw std::invalid_argument("sermon file larger than 50 MiB");
  const QDateTime created = clampMergeTime(member(row, "created"), now);
  if (const auto at = sermonTombstoneTime("file", uid); at && !(created > *at)) return;
  // Even when the sermon itself came back with a later change, this holds: deleted at 10:00 and
  // updated at 10:05, it still does not regain a file created at 09:00.
  if (const auto at = sermonTombstoneTime("sermon", sermon); at && !(created > *at)) return;
  const QByteArray bytes = base64ToBytes(data);
  // Checked again because the text limit is slightly wider: its 17,476,267 groups of four
  // characters can hold 52,428,801 bytes, one more than 50 MiB.
  if (bytes.size() > kMaxSermonFileBytes) throw std::invalid_argument("sermon file larger than 50 MiB");
  if (uid.isEmpty() || bytes.isEmpty()) return;
  // Attachments are not updated by a merge: when the row conflicts with one already stored, the
  // stored one stays.
  auto st = db_.prepare("INSERT OR IGNORE INTO sermon_files VALUES (?, ?, ?, ?, ?)");
  st.bindAll(uid, sermon, baseName(name), bytes, formatDateTime(created));
  st.run();
}

void setUpSermons() {
  // The archive is the page of the sermons section.
  routeTable().add({sectionRoute(Section::sermons),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new SermonArchivePage(c);
                    },
                    {}});
  // The link holds a factory and not a store, because a store belongs to one database;
  // constructing it also sets up the sermon tables there.
  attachedStoreLinks().sermons = [](db::Database& db) -> std::shared_ptr<AttachedStore> {
    return std::make_shared<SermonStore>(db);
  };
}

}  // namespace tarvene

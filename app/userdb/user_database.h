#pragma once
// The user-data repository on one SQLite connection, owned by the AppController
// for the whole run: every statement on the user tables is here (or in an
// attached store). Every operation is synchronous and reports SQLite and codec
// errors to its caller; none notifies: the stores above it (the reader's
// annotation store, the note store) write through it, update their caches,
// emit their notice and schedule the sync.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/db/sqlite.h"
#include "userdb/annotation_records.h"
#include "userdb/attached_store.h"
#include "userdb/learning_records.h"
#include "userdb/note_records.h"

namespace tarvene {

// What a merge took over (visits, lessons, images, vocabulary, sermons and prayers are not counted).
struct ImportCounts {
  int marks = 0;
  int planDays = 0;
  int notes = 0;
  int stickies = 0;
  int ink = 0;
  // Rows of any table left out because they could not be read or stored.
  int skipped = 0;
  bool operator==(const ImportCounts&) const = default;
};

class UserDatabase {
 public:
  using NowFunction = std::function<QDateTime()>;

  // Takes the connection, sets the busy timeout, creates or migrates every table
  // and attaches the sermon and prayer stores. On failure the connection is
  // closed and the error rethrown.
  static std::shared_ptr<UserDatabase> init(db::Database connection, NowFunction now = {});

  UserDatabase(const UserDatabase&) = delete;
  UserDatabase& operator=(const UserDatabase&) = delete;

  // The shared connection; other subsystems run their own statements on it and never close it.
  db::Database& connection() { return db_; }
  bool inMemory() const { return db_.path().isEmpty(); }
  // Rows changed by the last insert, update or delete.
  int64_t changedRows() const { return db_.changes(); }
  // "Now" of every default time here: the controller's clock in the app.
  QDateTime now() const { return now_(); }

  // Runs one statement with positional parameters; returns the changed rows.
  template <typename... Args>
  int64_t execute(std::string_view sql, const Args&... args) {
    auto st = db_.prepare(sql);
    st.bindAll(args...);
    return st.run();
  }

  // The sermon archive and the prayer list on this connection (null when the
  // notes library registered none).
  const std::shared_ptr<AttachedStore>& sermonStore() const { return sermonStore_; }
  const std::shared_ptr<AttachedStore>& prayerStore() const { return prayerStore_; }

  // Reads.
  std::map<int, VerseMark> marksForChapter(int book, int chapter);
  // Every mark, or only bookmarked / only memo marks, by book, chapter and verse.
  std::vector<VerseMark> listVerseMarks(bool bookmarksOnly = false, bool memosOnly = false);
  std::optional<VerseMark> findVerseMark(int book, int chapter, int verse);
  std::map<int, std::vector<Sticky>> stickiesForChapter(int book, int chapter);
  std::vector<Sticky> listStickies(std::optional<StickyColor> color = std::nullopt);
  // The `limit` most recently updated stickies, newest first, each text cut to
  // its first kExcerptChars characters (for previews; never store them back).
  std::vector<Sticky> recentStickies(int limit);
  std::vector<InkStroke> inkForChapter(int book, int chapter);
  std::vector<InkStroke> allInkStrokes();
  std::set<int> notedVersesForChapter(int book, int chapter);
  std::vector<NoteLink> noteRefsOf(const QString& noteUid);
  std::vector<Note> listNotes(const std::optional<QString>& search = std::nullopt);
  // The `limit` most recently updated notes, newest first.
  std::vector<Note> recentNotes(int limit);
  // What lists show of notes, newest first; with a search (trimmed, not blank)
  // only notes whose title or plain body holds it. `tagsOf`, when given, reads
  // each note's whole title and body as the UTF-8 SQLite holds, without a copy,
  // and fills the summary's tags.
  using NoteTagReader = std::function<QStringList(std::string_view title, std::string_view body)>;
  std::vector<NoteSummary> listNoteSummaries(const std::optional<QString>& search = std::nullopt,
                                             const NoteTagReader& tagsOf = {});
  std::vector<NoteSummary> recentNoteSummaries(int limit);
  // Each note's title and body as the UTF-8 SQLite holds, without a copy, in
  // no order; with `only`, that one note's (none when it is gone).
  using NoteTextReader = std::function<void(qint64 id, std::string_view title, std::string_view body)>;
  void readNoteTexts(const NoteTextReader& read, std::optional<qint64> only = std::nullopt);
  // One note's summary with its tags read by `tagsOf` and its verse links
  // counted; none when no note has the uid.
  std::optional<NoteSummary> noteSummaryByUid(const QString& uid, const NoteTagReader& tagsOf);
  // The number of verse links of each note that has any, by note id.
  std::unordered_map<qint64, int> noteLinkCounts();
  // Notes with a verse link covering the verse, most recently updated first.
  std::vector<Note> notesForVerse(int book, int chapter, int verse);
  std::optional<Note> findNoteByUid(const QString& uid);
  std::vector<VocabEntry> listVocab(const std::optional<QString>& language = std::nullopt);
  std::optional<VocabEntry> findVocab(const QString& language, const QString& word);
  std::set<QString> visitDates();
  std::optional<QDateTime> tombstoneTime(const QString& kind, const QString& key);
  int sermonCount();

  // Writes. An empty mark deletes the verse's row (tombstone at its updated time).
  void storeVerseMark(const VerseMark& mark);
  // A blank text deletes the sticky instead; place and created never change.
  void upsertSticky(const Sticky& sticky);
  void deleteSticky(const QString& uid);
  // A stroke without points is not stored; a stored uid stays as it is.
  // Returns true when the stroke was inserted.
  bool insertInkStroke(const InkStroke& stroke);
  // A tombstone only when a row went; returns whether one did.
  bool deleteInkStroke(const QString& uid);
  // Inside the caller's transaction: the note row and its distinct verse links.
  void writeNoteRow(const Note& note, const std::vector<NoteLink>& links);
  // On (lang, word) conflict the stored uid and created stay.
  void upsertVocab(const VocabEntry& entry);
  // An existing lesson of that day and language is never replaced.
  void insertDailyLesson(const DailyLesson& lesson);
  // True when the day was not recorded yet.
  bool recordVisit(const QDateTime& time);
  // The stored time only ever moves later.
  void addTombstone(const QString& kind, const QString& key, std::optional<QDateTime> at = std::nullopt);

  // Statements of the notes, plans and learning features that leave tombstones.
  // A blank note is deleted instead; returns the stored note or none.
  std::optional<Note> storeNote(const Note& note, const std::vector<NoteLink>& links);
  // In one transaction: the note's links, row and pictures, then its "note"
  // tombstone. A uid never stored loses only the pictures a paste wrote for it
  // and gets no tombstone.
  void deleteNoteByUid(const QString& uid);
  // The bytes of a note picture by its id; none when no row has it.
  std::optional<QByteArray> noteImageData(const QString& id);
  // The ids of the pictures stored for a note.
  QStringList noteImageIds(const QString& noteUid);
  // Stores a picture for a note under a new id (stamped now); returns the id.
  QString insertNoteImage(const QString& noteUid, const QByteArray& bytes);
  void deleteNoteImage(const QString& id);
  // False when nothing changed: an unmark of a day that was not marked.
  bool setPlanDayDone(const QString& plan, int day, bool done, const std::optional<QString>& version = std::nullopt,
                      const QString& mode = QStringLiteral("read"));
  void deleteVocabEntry(const QString& uid);

  // The export document "tarvene-user" version 8 as UTF-8 text; reads only.
  QByteArray exportUserData();
  // Merges an export document in one transaction: nothing of it stays when it
  // fails. Throws FormatError for text that is not JSON, NotBackupError for a
  // value that is not an export document, and whatever aborted the merge.
  ImportCounts importUserData(QByteArrayView utf8);
  // The two halves of it. Decoding touches no database, so a worker can run it:
  // TooDeepJsonError, NotJsonError (with the parser's reason) or NotBackupError
  // (also for a section that is not a list). The merge takes a decoded document.
  static nlohmann::json decodeUserDocument(QByteArrayView utf8);
  ImportCounts importUserDocument(const nlohmann::json& doc);
  // The same merge from the document's text, in steps of at most rowsPerStep
  // rows of a section, each its own transaction, so that another connection to
  // the file waits at most one step for its turn. Only for documents whose
  // merge may run again (other devices' sync files): a failure keeps the steps
  // before it. The rows are read from the text a step at a time: what it holds
  // besides the text is one step's rows (and the tombstones, pictures, sermons
  // and prayers, which the merge takes whole). Throws as decodeUserDocument
  // does, before anything is merged.
  ImportCounts importUserTextInSteps(QByteArrayView utf8, std::size_t rowsPerStep);

 private:
  UserDatabase(db::Database connection, NowFunction now);
  // A prepared, bound statement whose rows the caller steps through; the reads
  // above are the only queries other code makes.
  template <typename... Args>
  db::Statement select(std::string_view sql, const Args&... args) {
    auto st = db_.prepare(sql);
    st.bindAll(args...);
    return st;
  }
  db::Database db_;
  NowFunction now_;
  std::shared_ptr<AttachedStore> sermonStore_;
  std::shared_ptr<AttachedStore> prayerStore_;
};

}  // namespace tarvene

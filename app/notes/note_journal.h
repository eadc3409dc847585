#pragma once
// A note's crash-recovery journal: the editor's changes since the last store,
// appended to a small 0600 file beside the user database and synced within a
// second on a worker of its own, so that a kill while a long note is being stored loses at most that
// second. The file holds one JSON object a line: {"base": revision} marks that
// the changes after it apply to the stored note of that revision (its
// `updated` time as the database writes it), {"at", "removed", "text"} is one
// change of the body, {"title"} the title field's value. A torn last line is
// ignored.
#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QTextDocument;

namespace tarvene {

class UserDatabase;

struct NoteJournalChange {
  // A body change: at `at`, `removed` characters go and `text` comes in; or the
  // title field's new value.
  int at = 0, removed = 0;
  QString text;
  std::optional<QString> title;
  bool operator==(const NoteJournalChange&) const = default;
};

// The revision a journal names: the stored note's updated time, to the millisecond.
QString noteJournalRevision(const QDateTime& updated);

// Blocks until every journal write asked for has landed.
void waitForNoteJournals();

// The document's text from..to as a cursor's selection gives it (line ends as
// U+2029), found through its lines: no layout, whatever the document's size.
QString noteDocumentText(const QTextDocument& document, int from, int to);

// Makes the changes again in `document`, typed text in the character format at
// its place as typing there would take; a title change sets `title`. Returns
// those made: a change past the end of the document ends the replay (the
// journal went astray).
std::vector<NoteJournalChange> replayNoteJournal(QTextDocument& document, const std::vector<NoteJournalChange>& changes,
                                                 QString& title);

class NoteJournal {
 public:
  // Inert for an empty path (a user database in memory).
  explicit NoteJournal(QString path = {});
  // The file of a note's journal; empty for a database in memory.
  static QString pathFor(UserDatabase& database, const QString& noteUid);
  // The changes to replay over the stored note of `revision`, in order: those
  // after the last mark of that revision. None when the journal names no such
  // revision (it was written over another one).
  static std::vector<NoteJournalChange> pending(const QString& path, const QString& revision);

  bool active() const { return !path_.isEmpty(); }
  // The changes that follow apply to the stored note of `revision`.
  void mark(const QString& revision);
  void add(const NoteJournalChange& change);
  // Writes and syncs what was added since the last flush, off the UI thread
  // (as do the calls below that change the file).
  void flush();
  // The store of `revision` landed as `stored`: what came before its mark goes.
  void landed(const QString& revision, const QString& stored);
  // Everything is stored: the file goes.
  void clear();
  bool marked() const { return marked_; }
  bool hasUnflushed() const { return written_ < lines_.size(); }
  // Starts the journal again over `revision` with these changes (after a replay).
  void restart(const QString& revision, const std::vector<NoteJournalChange>& changes);

 private:
  void rewrite();

  QString path_;
  // Every line since the oldest mark still needed; the first written_ are on file.
  std::vector<std::string> lines_;
  size_t written_ = 0;
  bool marked_ = false;
};

}  // namespace tarvene

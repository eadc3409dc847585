#pragma once
// The operations every note screen stores, copies, labels and opens notes with.
// Records, the look JSON and the table statements are the user database's
// (userdb/note_records.h, UserDatabase::storeNote and deleteNoteByUid).
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "notes/note_document.h"
#include "reader/data/verse_ref.h"
#include "userdb/note_records.h"

class QWidget;

namespace tarvene {

class AppController;
class UserDatabase;

// The fields copyNoteWith replaces; one not given keeps its old value.
struct NoteChanges {
  std::optional<QString> title;
  std::optional<QString> body;
  std::optional<QString> rich;
  std::optional<NoteLook> look;
};
// Same id, uid and created time; the given fields replaced; updated = `now`.
Note copyNoteWith(const Note& note, const NoteChanges& changes, const QDateTime& now);

// The verse links written in a note: every reference with a verse in title +
// "\n" + plain body, a missing end verse standing for the verse itself.
std::vector<NoteLink> noteLinksInText(const QString& text, const BookNameIndex& index, const ChapterCounts& counts);
std::vector<NoteLink> noteLinksOf(AppController& controller, const Note& note);

// The note store, the one path by which screens save and delete a note: it
// stores the note with the links found in it (a blank note is deleted
// instead), reads the reader's note marks again, emits noteChanged (and
// annotationsChanged for the verses whose note mark came or went) and
// schedules a sync. A store error reaches the caller and nothing after it
// runs. Returns the stored note, or none for a blank one. Both wait for the
// stores still running off the UI thread first.
std::optional<Note> saveNoteWithRefs(AppController& controller, const Note& note);

// What a store off the UI thread gives back: the stored note (none for a blank
// one, which was deleted) and the verse links found in it.
struct NoteStoreResult {
  std::optional<Note> stored;
  std::vector<NoteLink> links;
};
// The same store with the pictures no longer referenced pruned, its work off
// the UI thread: the rich and plain bodies encoded from `runs` when given (the
// document walked on the UI thread), the link scan and the write on a worker
// with a connection of its own. Writes run one at a time in the order they
// were asked for, so an older save never lands after a newer one. The notices
// and the sync follow on the UI thread once the write has landed. A user
// database in memory (no second connection reaches it) is written in place.
QCoro::Task<NoteStoreResult> saveNoteOffThread(QPointer<AppController> controller, Note note,
                                               std::optional<NoteRuns> runs = std::nullopt);
// Blocks until every store asked for off the UI thread has landed: a store on
// the UI thread after it cannot be overtaken by an older one.
void waitForNoteWrites();
void deleteNote(AppController& controller, const QString& uid);

// "2024.03.05 09:07" in local time.
QString formatNoteDateTime(const QDateTime& time);

// Tells that a pushed page has gone.
class PageWatcher : public QObject {
  Q_OBJECT
 public:
  ~PageWatcher() override;
 Q_SIGNALS:
  void gone();
};

// Pushes the note editor for the note over the screen of `context` and
// completes when that page has gone.
QCoro::Task<> openNoteEditor(QWidget* context, AppController& controller, Note note);

}  // namespace tarvene

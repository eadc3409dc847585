#pragma once
// The three ways a sermon enters the archive, without their screens: picked
// documents read under the size rules, a new sermon with its note, and a sermon
// taken from an existing note.
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/platform/plugins.h"
#include "notes/note_store.h"
#include "notes/sermons/sermon_store.h"
#include "userdb/note_records.h"

namespace tarvene {

class AppController;

// The open dialog's one type group: "설교 문서" with the allowed extensions.
QList<platform::FileFilter> sermonDocumentFilters();

// Reads the picked files in order. Each file is checked before its bytes are
// read: an allowed extension, 1 byte to 50 MiB, and the running total at most
// 100 MiB; reading never takes more than the caps allow, so a file that grows
// after the check fails instead of filling memory. std::invalid_argument
// "Unsupported file or import batch exceeds 100 MB" for a broken rule,
// std::runtime_error for a file that cannot be read; nothing is kept then.
std::vector<ImportDocument> readImportDocuments(const QStringList& paths);
// The same on a worker thread, so the progress bar moves while 100 MB are read.
QCoro::Task<std::vector<ImportDocument>> readImportDocumentsInWorker(QStringList paths);

// The first version of each flow's sermon, shown in the info dialog.
// External, titled after the first file's name without its folders and last extension.
Sermon draftSermonForDocuments(const QString& firstPath);
// Own, untitled, with the uid its new note will get.
Sermon draftNewSermon();
// Own, titled and linked after the note.
Sermon draftSermonForNote(const Note& note);

// The new sermon note's body: date and passage lines, then the outline headings.
QString sermonNoteBody(const Sermon& sermon);

// Stores the new sermon's note (linking the verses it names), then the sermon.
// Returns the note as stored. The note stays when storing the sermon fails.
Note storeNewSermonWithNote(AppController& controller, const Sermon& edited);
// Renames the note when the edited title differs, then stores the sermon.
void storeSermonFromNote(AppController& controller, const Note& note, const Sermon& edited);

// The notes the picker offers: in the given order, none already serving a
// sermon, and only those whose display title and body contain the search text
// (lower-cased, not trimmed).
std::vector<Note> notesForSermonPicker(const std::vector<Note>& notes, const QSet<QString>& linked,
                                       const QString& search);
// The note changes that only rename it.
NoteChanges retitled(const QString& title);
// The `note` of every sermon.
QSet<QString> linkedNoteUids(SermonStore& store);

}  // namespace tarvene

/*
 * Prepares a sermon in memory and stores it along with its note. For picked documents, readBatch
 * collects the bytes and reports trouble as data, then finish turns that report into an exception
 * or hands out uids; the direct and the worker reading share both halves. The draft functions
 * supply a first version to be edited, and the store functions write any note change before the
 * sermon that links to the note.
 */
#include "notes/sermons/sermon_import.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <algorithm>
#include <stdexcept>

#include "core/app_controller.h"
#include "core/bounded_file.h"
#include "core/l10n/localize.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/sermons/sermon_archive.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

const char* const kBadBatch = "Unsupported file or import batch exceeds 100 MB";

QString lastSegment(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return cut < 0 ? path : path.mid(cut + 1);
}

// What the worker hands back: documents without uids, or what went wrong.
struct ReadBatch {
  std::vector<ImportDocument> documents;
  bool badBatch = false;
  QString unreadable;  // the path that could not be read
};

// Stops at the first file that breaks a rule and returns a fresh batch, so the documents read
// before it are dropped.
ReadBatch readBatch(const QStringList& paths) {
  ReadBatch batch;
  qint64 total = 0;
  for (const QString& path : paths) {
    const QString name = lastSegment(path);
    // A missing or empty file (a FIFO or a device reads as empty) fails like an
    // oversized one; a folder cannot be read.
    if (!isSermonDocument(name) || QFileInfo(path).size() <= 0) return {{}, true, {}};
    // The cap is the smaller of the file limit and what the batch has left: after 70 MiB, the next
    // file may take 30 MiB, not 50.
    BoundedRead read = readBoundedFile(path, std::min(kMaxSermonFileBytes, kMaxSermonBatchBytes - total));
    if (read.outcome == BoundedRead::Outcome::unreadable || read.outcome == BoundedRead::Outcome::notRegular)
      return {{}, false, path};
    if (!read.ok() || read.bytes.isEmpty()) return {{}, true, {}};
    total += read.bytes.size();
    batch.documents.push_back({std::move(read.bytes), name, {}});
  }
  return batch;
}

std::vector<ImportDocument> finish(ReadBatch batch) {
  if (batch.badBatch) throw std::invalid_argument(kBadBatch);
  if (!batch.unreadable.isEmpty()) throw std::runtime_error("Cannot read " + batch.unreadable.toStdString());
  for (ImportDocument& d : batch.documents) d.uid = newRecordUid();
  // A member of a parameter is not moved implicitly on return; without std::move the vector would
  // be copied.
  return std::move(batch.documents);
}

Sermon draft() {
  Sermon s;
  s.uid = newRecordUid();
  s.created = s.updated = recordNow();
  // Taken from `created` rather than from a second clock reading, so the two cannot fall on
  // different days around midnight.
  s.date = isoDatePart(s.created);
  return s;
}

}  // namespace

QList<platform::FileFilter> sermonDocumentFilters() {
  QStringList patterns;
  for (const QString& ext : sermonDocumentExtensions()) patterns << QStringLiteral("*.") + ext;
  return {{localize("설교 문서"), patterns}};
}

std::vector<ImportDocument> readImportDocuments(const QStringList& paths) { return finish(readBatch(paths)); }

QCoro::Task<std::vector<ImportDocument>> readImportDocumentsInWorker(QStringList paths) {
  auto worker = QtConcurrent::run(readBatch, paths);
  ReadBatch batch = co_await std::move(worker);
  co_return finish(std::move(batch));
}

// "C:\docs\grace.v2.pdf" gives "grace.v2". A name such as ".pdf" gives an empty title, which the
// info dialog refuses until one is typed.
Sermon draftSermonForDocuments(const QString& firstPath) {
  Sermon s = draft();
  const QString name = lastSegment(firstPath);
  const qsizetype dot = name.lastIndexOf(u'.');
  s.title = dot < 0 ? name : name.left(dot);
  s.external = true;
  return s;
}

Sermon draftNewSermon() {
  Sermon s = draft();
  s.note = newRecordUid();
  return s;
}

Sermon draftSermonForNote(const Note& note) {
  Sermon s = draft();
  s.title = noteDisplayTitle(note);
  s.note = note.uid;
  return s;
}

QString sermonNoteBody(const Sermon& sermon) {
  const QString colon = QStringLiteral(" : ");
  return localize("날짜") + colon + sermon.date + u'\n' + localize("본문 말씀") + colon + sermon.reference +
         QStringLiteral("\n\n") + localize("서론") + QStringLiteral("\n\n") + localize("본론") +
         QStringLiteral("\n1. \n2. \n3. \n\n") + localize("적용과 결론") + QStringLiteral("\n\n") + localize("기도") +
         u'\n';
}

Note storeNewSermonWithNote(AppController& controller, const Sermon& edited) {
  if (!sermonStoreOf(controller.userDatabase.get())) throw std::runtime_error("No sermon store");
  Note note = initNote();
  // The draft already carries the link, so the note must take that uid; with one of its own the
  // sermon would point at nothing.
  if (edited.note) note.uid = *edited.note;
  note.title = edited.title;
  note.body = sermonNoteBody(edited);
  const std::optional<Note> stored = saveNoteWithRefs(controller, note);
  saveSermon(controller, edited);
  return stored ? *stored : note;
}

void storeSermonFromNote(AppController& controller, const Note& note, const Sermon& edited) {
  if (!sermonStoreOf(controller.userDatabase.get())) throw std::runtime_error("No sermon store");
  // The raw title is compared, while the draft took the display title; where those differ, the
  // note is renamed even if the user left the title alone.
  if (note.title != edited.title) saveNoteWithRefs(controller, copyNoteWith(note, retitled(edited.title), recordNow()));
  saveSermon(controller, edited);
}

std::vector<Note> notesForSermonPicker(const std::vector<Note>& notes, const QSet<QString>& linked,
                                       const QString& search) {
  const QString needle = search.toLower();
  std::vector<Note> shown;
  for (const Note& note : notes) {
    if (linked.contains(note.uid)) continue;
    // The newline keeps a one-line search from matching across the end of the title and the start
    // of the body. An empty search is contained in every text, so it filters nothing out.
    if (!(noteDisplayTitle(note) + u'\n' + note.body).toLower().contains(needle)) continue;
    shown.push_back(note);
  }
  return shown;
}

NoteChanges retitled(const QString& title) {
  NoteChanges changes;
  changes.title = title;
  return changes;
}

QSet<QString> linkedNoteUids(SermonStore& store) {
  QSet<QString> uids;
  // listSermons leaves out sermons whose record cannot be read, so their notes count as free.
  for (const Sermon& s : store.listSermons())
    if (s.note) uids.insert(*s.note);
  return uids;
}

}  // namespace tarvene

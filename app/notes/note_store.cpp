/*
 * Saves and deletes notes together with the verse links found in their text, and tells the rest of
 * the program afterwards. A save either runs in place or goes to a single worker that writes
 * through its own database connection; both ways end in the same announcement, which refreshes the
 * reader's marks, emits the notices and schedules a sync. Saves and deletes made in place first
 * wait for the worker's queue to empty, as an older queued write could otherwise land on top of
 * them.
 */
#include "notes/note_store.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent>
#include <algorithm>
#include <exception>
#include <iterator>
#include <set>
#include <utility>

#include "core/app_controller.h"
#include "core/serial_pool.h"
#include "core/notices.h"
#include "core/db/sqlite.h"
#include "notes/note_embeds.h"
#include "notes/note_images.h"
#include "notes/note_links.h"
#include "notes/ui/note_editor_page.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "userdb/user_database.h"

namespace tarvene {

PageWatcher::~PageWatcher() = default;

Note copyNoteWith(const Note& note, const NoteChanges& changes, const QDateTime& now) {
  Note copy = note;
  if (changes.title) copy.title = *changes.title;
  if (changes.body) copy.body = *changes.body;
  if (changes.rich) copy.rich = *changes.rich;
  if (changes.look) copy.look = *changes.look;
  // The time moves on even when no field was given.
  copy.updated = now;
  return copy;
}

std::vector<NoteLink> noteLinksInText(const QString& text, const BookNameIndex& index, const ChapterCounts& counts) {
  std::vector<NoteLink> links;
  for (const FoundVerseRef& found : findVerseRefsInText(text, index, counts)) {
    if (!found.ref.verse) continue;
    const int verse = *found.ref.verse;
    // The end never falls below the start: verse 18 with an end of 16 is stored as 18 to 18.
    links.push_back({found.ref.book, found.ref.chapter, verse, std::max(verse, found.ref.verseEnd.value_or(verse))});
  }
  return links;
}

std::vector<NoteLink> noteLinksOf(AppController& controller, const Note& note) {
  return noteLinksInText(note.title + QLatin1Char('\n') + note.body, bookNameIndex(controller),
                         chapterCounts(controller));
}

namespace {

// The reader's note marks read again; the verses whose mark came or went are announced.
void announceNote(AppController& controller, const QString& uid) {
  auto& state = controller.state<ReaderState>();
  std::set<int> before = state.noteVerses;
  // The state is replaced before any signal goes out, so listeners that read it find the new
  // marks.
  state.noteVerses = controller.userDatabase->notedVersesForChapter(state.book, state.chapter);
  std::set<int> touched;
  // Needs both ranges sorted, which std::set provides. Marks 3 and 5 before and 5 and 8 now give 3
  // and 8.
  std::set_symmetric_difference(before.begin(), before.end(), state.noteVerses.begin(), state.noteVerses.end(),
                                std::inserter(touched, touched.end()));
  Q_EMIT notices(controller).noteChanged(uid);
  if (!touched.empty()) {
    AnnotationChange change;
    change.book = state.book;
    change.chapter = state.chapter;
    change.verses = std::move(touched);
    change.kinds = static_cast<unsigned>(AnnotationKind::noteLink);
    Q_EMIT notices(controller).annotationsChanged(change);
  }
  controller.scheduleSync();
}

// The note writes off the UI thread: one worker, so they land in the order asked.
QThreadPool& noteWritePool() {
  static SerialPool pool;
  return pool;
}

// Brings the worker's outcome back as a value: a result, or the exception that saveNoteOffThread
// throws again for its caller.
struct NoteWrite {
  NoteStoreResult result;
  std::exception_ptr error;
};

// Encodes, scans and stores a note on a connection of its own to the user database.
NoteWrite storeNoteOnOwnConnection(QString path, QDateTime now, Note note, std::optional<NoteRuns> runs,
                                   BookNameIndex index, ChapterCounts counts) {
  NoteWrite out;
  try {
    // When given, the runs replace the rich and plain bodies the note came with. This has to
    // precede the link scan, which reads the plain body.
    if (runs) {
      const NoteOps ops = noteOpsFromRuns(*runs);
      runs.reset();
      note.rich = encodeNoteOps(ops);
      note.body = notePlainText(ops);
    }
    out.result.links = noteLinksInText(note.title + QLatin1Char('\n') + note.body, index, counts);
    // The connection's clock is fixed to the time read when the save was asked for, however long
    // the job waited in the queue.
    auto own = UserDatabase::init(db::Database::open(path, db::OpenMode::ReadWrite), [now] { return now; });
    out.result.stored = own->storeNote(note, out.result.links);
    // Comes after the store, so a store that throws leaves the pictures alone.
    pruneNoteImages(*own, note.uid, referencedImageSources(note.rich));
  } catch (...) {
    out.error = std::current_exception();
  }
  return out;
}

}  // namespace

QCoro::Task<NoteStoreResult> saveNoteOffThread(QPointer<AppController> controller, Note note,
                                               std::optional<NoteRuns> runs) {
  if (!controller) co_return NoteStoreResult{};
  // The shared pointer keeps the database alive across the wait, even if the controller goes.
  std::shared_ptr<UserDatabase> database = controller->userDatabase;
  if (database->inMemory()) {
    if (runs) {
      const NoteOps ops = noteOpsFromRuns(*runs);
      note.rich = encodeNoteOps(ops);
      note.body = notePlainText(ops);
    }
    NoteStoreResult result;
    result.links = noteLinksOf(*controller, note);
    result.stored = database->storeNote(note, result.links);
    pruneNoteImages(*database, note.uid, referencedImageSources(note.rich));
    announceNote(*controller, note.uid);
    co_return result;
  }
  // Copied out because the note itself is moved into the job, and the announcement still needs its
  // uid.
  const QString uid = note.uid;
  // The path, time, book names and chapter counts are gathered here, so the worker never touches
  // the controller.
  auto writing = QtConcurrent::run(&noteWritePool(), storeNoteOnOwnConnection, database->connection().path(),
                                   database->now(), std::move(note), std::move(runs), bookNameIndex(*controller),
                                   chapterCounts(*controller));
  NoteWrite written = co_await std::move(writing);
  // Thrown before the announcement, so a failed write sends no notice and schedules no sync.
  if (written.error) std::rethrow_exception(written.error);
  // The controller may have gone during the wait. The note is stored all the same and the result
  // still returned; only the announcement is dropped.
  if (controller) announceNote(*controller, uid);
  co_return std::move(written.result);
}

void waitForNoteWrites() { noteWritePool().waitForDone(); }

std::optional<Note> saveNoteWithRefs(AppController& controller, const Note& note) {
  waitForNoteWrites();
  auto stored = controller.userDatabase->storeNote(note, noteLinksOf(controller, note));
  announceNote(controller, note.uid);
  return stored;
}

void deleteNote(AppController& controller, const QString& uid) {
  // A write still on its way would bring the note back.
  waitForNoteWrites();
  controller.userDatabase->deleteNoteByUid(uid);
  // Follows the delete, since the marks are read from the database again.
  announceNote(controller, uid);
}

QString formatNoteDateTime(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

QCoro::Task<> openNoteEditor(QWidget* context, AppController& controller, Note note) {
  QPointer<QWidget> page = openPage(context, new NoteEditorPage(controller, std::move(note)));
  if (!page) co_return;
  // A queued wait on the page itself would be dropped with it: a watcher that
  // outlives the page hears that it has gone.
  auto* watcher = new PageWatcher;
  QObject::connect(page.data(), &QObject::destroyed, watcher, &PageWatcher::gone);
  auto gone = qCoro(watcher, &PageWatcher::gone);
  co_await gone;
  // The watcher was made without a parent, so it has to be released here.
  watcher->deleteLater();
}

}  // namespace tarvene

#include "notes/note_store.h"

#include <QCoroSignal>
#include <QPointer>
#include <QWidget>

#include "core/app_controller.h"
#include "notes/note_links.h"
#include "notes/ui/note_editor_page.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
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
  copy.updated = now;
  return copy;
}

std::vector<NoteLink> noteLinksInText(const QString& text, const BookNameIndex& index, const ChapterCounts& counts) {
  std::vector<NoteLink> links;
  for (const FoundVerseRef& found : findVerseRefsInText(text, index, counts)) {
    if (!found.ref.verse) continue;
    const int verse = *found.ref.verse;
    links.push_back({found.ref.book, found.ref.chapter, verse, std::max(verse, found.ref.verseEnd.value_or(verse))});
  }
  return links;
}

std::vector<NoteLink> noteLinksOf(AppController& controller, const Note& note) {
  return noteLinksInText(note.title + QLatin1Char('\n') + note.body, bookNameIndex(controller),
                         chapterCounts(controller));
}

std::optional<Note> saveNoteWithRefs(AppController& controller, const Note& note) {
  auto stored = controller.userDatabase->storeNote(note, noteLinksOf(controller, note));
  loadChapterAnnotations(controller);
  controller.notifyListeners();
  controller.scheduleSync();
  return stored;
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
  watcher->deleteLater();
}

}  // namespace tarvene

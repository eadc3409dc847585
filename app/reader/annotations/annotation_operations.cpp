/*
 * Carries each annotation change from the user database to the screen. The save, add and remove
 * functions write first, then read the touched rows back into ReaderState, so the cache shows what
 * was really stored and not what the caller passed. The notice goes out last, so a directly
 * connected slot already finds the new cache. A change outside the reader's chapter skips the
 * cache but is still announced and synced.
 */
#include "reader/annotations/annotation_operations.h"

#include "core/app_controller.h"
#include "core/notices.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

UserDatabase& userDatabase(AppController& controller) { return *controller.userDatabase; }

// The caches hold one chapter, and marks and stickies are keyed by verse alone. Without this
// check, a change to verse 5 of another chapter would overwrite verse 5 of the shown one.
bool isReadersChapter(AppController& controller, int book, int chapter) {
  const auto& state = controller.state<ReaderState>();
  return state.book == book && state.chapter == chapter;
}

void announceChange(AppController& controller, int book, int chapter, int verse, AnnotationKind kind) {
  AnnotationChange change;
  change.book = book;
  change.chapter = chapter;
  change.verses = {verse};
  change.kinds = static_cast<unsigned>(kind);
  Q_EMIT notices(controller).annotationsChanged(change);
  controller.scheduleSync();
}

// The cached stickies of one verse of the reader's chapter, read again.
void reloadStickies(AppController& controller, int book, int chapter, int verse) {
  if (!isReadersChapter(controller, book, chapter)) return;
  auto& stickies = controller.state<ReaderState>().stickies;
  auto chapterStickies = userDatabase(controller).stickiesForChapter(book, chapter);
  // The query returns the whole chapter, but only this verse's entry is replaced. When its last
  // sticky is gone the entry is erased, so no outdated list stays behind.
  if (const auto it = chapterStickies.find(verse); it != chapterStickies.end())
    stickies[verse] = std::move(it->second);
  else
    stickies.erase(verse);
}

void reloadInk(AppController& controller, int book, int chapter) {
  if (!isReadersChapter(controller, book, chapter)) return;
  // Unlike the stickies, the chapter's ink is replaced as a whole.
  controller.state<ReaderState>().inkStrokes = userDatabase(controller).inkForChapter(book, chapter);
}

}  // namespace

// Returns a copy, so editing it changes neither the cache nor the database until it goes through
// saveVerseMark.
VerseMark verseMarkOrEmpty(AppController& controller, int verse) {
  auto& state = controller.state<ReaderState>();
  if (const auto it = state.marks.find(verse); it != state.marks.end()) return it->second;
  VerseMark mark;
  mark.book = state.book;
  mark.chapter = state.chapter;
  mark.verse = verse;
  mark.updated = controller.clock().now();
  return mark;
}

void saveVerseMark(AppController& controller, const VerseMark& mark) {
  VerseMark stamped = mark;
  // Replaces whatever time the caller's mark carries, so the stored time is that of the save.
  stamped.updated = controller.clock().now();
  UserDatabase& userDb = userDatabase(controller);
  userDb.storeVerseMark(stamped);
  if (isReadersChapter(controller, mark.book, mark.chapter)) {
    // The row as stored (an empty mark has none).
    auto& marks = controller.state<ReaderState>().marks;
    if (auto stored = userDb.findVerseMark(mark.book, mark.chapter, mark.verse))
      marks[mark.verse] = std::move(*stored);
    else
      marks.erase(mark.verse);
  }
  announceChange(controller, mark.book, mark.chapter, mark.verse, AnnotationKind::mark);
}

void saveSticky(AppController& controller, const Sticky& sticky) {
  Sticky stamped = sticky;
  stamped.updated = controller.clock().now();
  userDatabase(controller).upsertSticky(stamped);
  reloadStickies(controller, sticky.book, sticky.chapter, sticky.verse);
  announceChange(controller, sticky.book, sticky.chapter, sticky.verse, AnnotationKind::sticky);
}

void removeSticky(AppController& controller, const Sticky& sticky) {
  // The uid alone picks the row to delete; the sticky's book, chapter and verse decide which cache
  // entry is reloaded and what the notice names, so they must match the stored place.
  userDatabase(controller).deleteSticky(sticky.uid);
  reloadStickies(controller, sticky.book, sticky.chapter, sticky.verse);
  announceChange(controller, sticky.book, sticky.chapter, sticky.verse, AnnotationKind::sticky);
}

void addInkStroke(AppController& controller, const InkStroke& stroke) {
  userDatabase(controller).insertInkStroke(stroke);
  reloadInk(controller, stroke.book, stroke.chapter);
  // The stroke's verse serves only the notice here, since the reload works by chapter.
  announceChange(controller, stroke.book, stroke.chapter, stroke.verse, AnnotationKind::ink);
}

void removeInkStroke(AppController& controller, const InkStroke& stroke) {
  userDatabase(controller).deleteInkStroke(stroke.uid);
  reloadInk(controller, stroke.book, stroke.chapter);
  announceChange(controller, stroke.book, stroke.chapter, stroke.verse, AnnotationKind::ink);
}

}  // namespace tarvene

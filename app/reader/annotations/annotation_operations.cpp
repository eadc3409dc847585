#include "reader/annotations/annotation_operations.h"

#include "core/app_controller.h"
#include "reader/annotations/annotation_records_ops.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

UserDatabase& userDatabase(AppController& controller) { return *controller.userDatabase; }

void refresh(AppController& controller) {
  loadChapterAnnotations(controller);
  controller.notifyListeners();
  controller.scheduleSync();
}

}  // namespace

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
  stamped.updated = controller.clock().now();
  userDatabase(controller).storeVerseMark(stamped);
  const auto& state = controller.state<ReaderState>();
  if (mark.book == state.book && mark.chapter == state.chapter) loadChapterAnnotations(controller);
  controller.notifyListeners();
  controller.scheduleSync();
}

void saveSticky(AppController& controller, const Sticky& sticky) {
  Sticky stamped = sticky;
  stamped.updated = controller.clock().now();
  userDatabase(controller).upsertSticky(stamped);
  refresh(controller);
}

void removeSticky(AppController& controller, const Sticky& sticky) {
  userDatabase(controller).deleteSticky(sticky.uid);
  refresh(controller);
}

void addInkStroke(AppController& controller, const InkStroke& stroke) {
  userDatabase(controller).insertInkStroke(stroke);
  refresh(controller);
}

void removeInkStroke(AppController& controller, const InkStroke& stroke) {
  deleteInkStroke(userDatabase(controller), stroke.uid);
  refresh(controller);
}

void deleteInkStroke(UserDatabase& userDb, const QString& uid) {
  if (userDb.execute("DELETE FROM ink WHERE uid = ?", uid) > 0) userDb.addTombstone(QStringLiteral("ink"), uid);
}

}  // namespace tarvene

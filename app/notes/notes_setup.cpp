#include "notes/notes_setup.h"

#include "core/app_actions.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/error_hooks.h"
#include "core/routes.h"
#include "notes/prayers_page.h"
#include "userdb/user_database.h"
#include "notes/note_links.h"
#include "notes/prayer_store.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/notes_page.h"
#include "notes/verses_into_notes.h"

namespace tarvene {

void registerNoteActions() {
  // A new note can be started from any page.
  actionTable().add({QStringLiteral("action-new-note"), QStringLiteral("새 노트"), QStringLiteral("note_add"),
                     {QKeySequence(Qt::CTRL | Qt::Key_N)},
                     [](const AppController& c) { return routeTable().has(QStringLiteral("notes/editor"), c); },
                     [](QWidget* context, const std::shared_ptr<AppController>& c) {
                       routeTable().open(context, QStringLiteral("notes/editor"), c);
                     },
                     true, 30});
}

void linkNotes(AppComposition&) {
  // The prayer list keeps its tables on the user database, which opens after the set-ups.
  attachPrayerStore();
  noteLinks().appendToChosenNote = [](QWidget* context, AppController& controller, const QString& passage) {
    spawn(appendToChosenNote(context, controller, passage));
  };

  RouteTable& routes = routeTable();
  routes.add({sectionRoute(Section::notes),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new NotesPage(*c, false);
              },
              {}});
  routes.add({sectionRoute(Section::prayers),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* { return new PrayersPage(*c); },
              {}});
  // The list of all notes pushed over another page.
  routes.add({QStringLiteral("notes/list"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new NotesPage(*c, true);
              },
              {}});
  // The editor: the text is a stored note's uid, empty for a new note; a uid
  // that no longer exists opens nothing.
  routes.add({QStringLiteral("notes/editor"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                if (args.text.isEmpty()) return new NoteEditorPage(*c, initNote());
                if (!c->userDatabase) return nullptr;
                const auto note = c->userDatabase->findNoteByUid(args.text);
                return note ? new NoteEditorPage(*c, *note) : nullptr;
              },
              {}});
  registerNoteActions();
}

}  // namespace tarvene

#include "notes/notes_setup.h"

#include "core/composition.h"
#include "core/error_hooks.h"
#include "notes/note_links.h"
#include "notes/prayer_store.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/notes_page.h"
#include "notes/verses_into_notes.h"

namespace tarvene {

void linkNotes(AppComposition&) {
  // The prayer list keeps its tables on the user database, which opens after the set-ups.
  attachPrayerStore();
  noteLinks().appendToChosenNote = [](QWidget* context, AppController& controller, const QString& passage) {
    spawn(appendToChosenNote(context, controller, passage));
  };
  noteLinks().noteEditorPage = [](AppController& controller, const Note& note) -> QWidget* {
    return new NoteEditorPage(controller, note);
  };
  noteLinks().notesPage = [](AppController& controller, bool withBack) -> QWidget* {
    return new NotesPage(controller, withBack);
  };
}

}  // namespace tarvene

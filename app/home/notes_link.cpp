// Fills the home frame's new-note destination and its notes section from the
// notes seam (the editor on a new note, the list of all notes) and the prayers
// section from the notes library.
#include <QString>
#include <memory>

#include "core/app_controller.h"
#include "home/home_cards.h"
#include "home/home_links.h"
#include "notes/note_links.h"
#include "notes/prayers_page.h"

namespace tarvene {

void linkHomeToNotes() {
  sectionPageFactories()[Section::prayers] = [](std::shared_ptr<AppController> c) -> QWidget* {
    return new PrayersPage(*c);
  };
  destinationFactories()[HomeDestination::newNote] = [](std::shared_ptr<AppController> c, const QString&) -> QWidget* {
    const auto& editor = noteLinks().noteEditorPage;
    return editor ? editor(*c, initNote()) : nullptr;
  };
  sectionPageFactories()[Section::notes] = [](std::shared_ptr<AppController> c) -> QWidget* {
    const auto& page = noteLinks().notesPage;
    return page ? page(*c, false) : nullptr;
  };
}

}  // namespace tarvene

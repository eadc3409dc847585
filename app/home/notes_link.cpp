// Fills the home frame's new-note destination from the notes seam (the editor
// on a new note, left empty while the notes screens are not part of the build)
// and the prayers section from the notes library.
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
  destinationFactories()[HomeDestination::newNote] = [](std::shared_ptr<AppController> c,
                                                        const QString&) -> QWidget* {
    const auto& editor = noteLinks().noteEditorPage;
    return editor ? editor(*c, initNote()) : nullptr;
  };
}

}  // namespace tarvene

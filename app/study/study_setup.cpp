#include "study/study_setup.h"

#include "atlas/facts_module.h"
#include "study/study_links.h"
#include "study/ui/verse_study_pane.h"

namespace tarvene {

void linkStudy(AppComposition&) {
  studyLinks().studyPane = [](AppController& controller, std::function<void()> onClose) -> QWidget* {
    return new VerseStudyPane(controller, std::move(onClose));
  };
  // Whether the people-and-places sections have data to show; the panel and
  // the chapter map that show it are screens of the atlas.
  studyLinks().hasFactsModule = [](AppController& controller) { return hasFactsModule(controller); };
}

}  // namespace tarvene

#include "study/study_setup.h"

#include "study/study_links.h"
#include "study/ui/verse_study_pane.h"

namespace tarvene {

void linkStudy(AppComposition&) {
  studyLinks().studyPane = [](AppController& controller, std::function<void()> onClose) -> QWidget* {
    return new VerseStudyPane(controller, std::move(onClose));
  };
}

}  // namespace tarvene

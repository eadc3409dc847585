#include "learning_ui/learning_ui_setup.h"

#include "core/composition.h"
#include "core/routes.h"
#include "learning_ui/chapter_vocab_page.h"

namespace tarvene {

void linkLearningUi(AppComposition&) {
  routeTable().add(Route{QString::fromLatin1(kChapterVocabularyRoute), makeChapterVocabPage, {}});
}

}  // namespace tarvene

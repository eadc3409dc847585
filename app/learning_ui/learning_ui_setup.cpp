#include "learning_ui/learning_ui_setup.h"

#include "core/composition.h"
#include "core/routes.h"
#include "learning_ui/ancient_course_page.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/daily_lesson_page.h"
#include "learning_ui/letters_page.h"
#include "learning_ui/my_vocabulary_page.h"
#include "learning_ui/study_panel.h"

namespace tarvene {

void linkLearningUi(AppComposition&) {
  routeTable().add(Route{QString::fromLatin1(kChapterVocabularyRoute), makeChapterVocabPage, {}});
  routeTable().add(Route{QString::fromLatin1(kLanguageSectionRoute), makeStudyPanel, {}});
  routeTable().add(Route{QString::fromLatin1(kLettersRoute), makeLettersPage, {}});
  routeTable().add(Route{QString::fromLatin1(kAncientCourseRoute), makeAncientCoursePage, {}});
  routeTable().add(Route{QString::fromLatin1(kMyVocabularyRoute), makeMyVocabularyPage, {}});
  routeTable().add(Route{QString::fromLatin1(kDailyLessonRoute), makeDailyLessonPage, {}});
}

}  // namespace tarvene

/*
 * Fills the route table with the learning screens, pairing each route name with the function that
 * builds its page. Two of the routes have no page of their own and open the vocabulary page on a
 * fixed tab.
 */
#include "learning_ui/learning_ui_setup.h"

#include "core/composition.h"
#include "core/routes.h"
#include "learning_ui/ancient_course_page.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/chapter_word_extraction_page.h"
#include "learning_ui/daily_lesson_page.h"
#include "learning_ui/letters_page.h"
#include "learning_ui/modern_course_page.h"
#include "learning_ui/my_vocabulary_page.h"
#include "learning_ui/study_panel.h"

namespace tarvene {

void linkLearningUi(AppComposition&) {
  // The empty third field sets no condition; the chapter words route below is the one that passes
  // a function there.
  routeTable().add(Route{QString::fromLatin1(kChapterVocabularyRoute), makeChapterVocabPage, {}});
  routeTable().add(Route{QString::fromLatin1(kLanguageSectionRoute), makeStudyPanel, {}});
  routeTable().add(Route{QString::fromLatin1(kLettersRoute), makeLettersPage, {}});
  routeTable().add(Route{QString::fromLatin1(kAncientCourseRoute), makeAncientCoursePage, {}});
  routeTable().add(Route{QString::fromLatin1(kMyVocabularyRoute), makeMyVocabularyPage, {}});
  // The study tools' "빈칸 채우기" and "자주 나오는 낱말": the vocabulary page on its drill tab, English words.
  const auto drillTab = [](int tab) {
    // The tab is captured by value, because the returned maker is called long after this function
    // has ended.
    return [tab](const std::shared_ptr<AppController>& controller, const RouteArgs&) -> QWidget* {
      // The arguments the route was opened with are ignored: language and tab are fixed here.
      return makeMyVocabularyPage(controller, RouteArgs{QStringLiteral("en"), {{QStringLiteral("tab"), tab}}});
    };
  };
  routeTable().add(Route{QString::fromLatin1(kBlankDrillRoute), drillTab(2), {}});
  routeTable().add(Route{QString::fromLatin1(kFrequentWordsRoute), drillTab(3), {}});
  routeTable().add(
      Route{QString::fromLatin1(kChapterWordsRoute), makeChapterWordExtractionPage, chapterWordExtractionAvailable});
  routeTable().add(Route{QString::fromLatin1(kModernCourseRoute), makeModernCoursePage, {}});
  routeTable().add(Route{QString::fromLatin1(kDailyLessonRoute), makeDailyLessonPage, {}});
}

}  // namespace tarvene

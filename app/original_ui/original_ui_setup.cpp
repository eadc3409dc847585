#include "original_ui/original_ui_setup.h"

#include "core/routes.h"
#include "original/original_links.h"
#include "original/original_modules.h"
#include "original_ui/grammar_search_page.h"
#include "original_ui/original_lexicon_page.h"
#include "original_ui/verse_word_sheet.h"
#include "original_ui/word_study_page.h"
#include "reader/data/original_text_bible.h"

namespace tarvene {

void linkOriginalUi(AppComposition&) {
  routeTable().add(Route{QString::fromLatin1(kWordSheetRoute), makeVerseWordSheetPage, {}});
  routeTable().add(Route{QString::fromLatin1(kWordStudyRoute), makeWordStudyPage, {}});
  routeTable().add(Route{QString::fromLatin1(kGrammarSearchRoute), makeGrammarSearchPage, {}});
  routeTable().add(Route{QString::fromLatin1(kOriginalLexiconRoute), makeOriginalLexiconPage, {}});
  OriginalLinks& links = originalLinks();
  links.countCrossReferences = [](AppController& controller, int book, int chapter, int verse) -> std::optional<int> {
    const auto module = openCrossReferenceModule(controller);
    if (!module) return std::nullopt;
    return countCrossReferences(*module, book, chapter, verse);
  };
  links.crossReferencesForVerse = [](AppController& controller, int book, int chapter, int verse, int limit) {
    const auto module = openCrossReferenceModule(controller);
    if (!module) return std::vector<CrossReference>{};
    return crossReferencesForVerse(*module, book, chapter, verse, limit);
  };
  links.hasOriginalTextBible = [](AppController& controller, int book) {
    return originalTextBibleForBook(controller, book) != nullptr;
  };
  links.verseWordButtons = [](AppController& controller, int book, int chapter, int verse) -> QWidget* {
    return makeVerseWordButtons(sharedControllerOf(controller), book, chapter, verse);
  };
}

}  // namespace tarvene

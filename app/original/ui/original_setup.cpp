/*
 * Fills the shared table of original-language links with functions that open the modules, query
 * them and build the word widgets. Code holding only the table can then reach these features,
 * provided linkOriginal() has run before. The cross-reference functions ask for the module on each
 * call and keep no handle to it, so they go on working after it has been closed.
 */
#include "original/ui/original_setup.h"

#include "original/original_links.h"
#include "original/original_modules.h"
#include "original/ui/verse_word_sheet.h"
#include "reader/data/original_text_bible.h"

namespace tarvene {

namespace {

// The pages need the controller shared (the module manager takes it so); the
// run's controller is, and any other one outlives its pages.
std::shared_ptr<AppController> sharedOrBorrowed(AppController& controller) {
  if (auto shared = sharedControllerOf(controller)) return shared;
  // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing:
  // dropping it never deletes the controller, and copies do not keep it alive.
  return std::shared_ptr<AppController>(std::shared_ptr<void>(), &controller);
}

}  // namespace

void linkOriginal(AppComposition&) {
  OriginalLinks& links = originalLinks();
  links.countCrossReferences = [](AppController& controller, int book, int chapter,
                                  int verse) -> std::optional<int> {
    const auto module = openCrossReferenceModule(controller);
    // Without an installed module the count is nullopt, which callers can tell from a verse with 0
    // references.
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
    return makeVerseWordButtons(sharedOrBorrowed(controller), book, chapter, verse);
  };
  links.verseWordSheet = [](AppController& controller, int book, int chapter, int verse) -> QWidget* {
    return new VerseWordSheet(sharedOrBorrowed(controller), book, chapter, verse);
  };
}

}  // namespace tarvene

/*
 * Registers the original-language pages and hover cards in the route table, and sets the functions
 * in OriginalLinks through which other code asks for cross references, original-text Bibles and
 * word buttons. Both are shared objects, so the routes and links are there only once
 * linkOriginalUi has run.
 */
#include "original_ui/original_ui_setup.h"

#include "core/app_controller.h"
#include "core/routes.h"
#include "original/original_links.h"
#include "original/original_modules.h"
#include "original_ui/grammar_search_page.h"
#include "original_ui/original_lexicon_page.h"
#include "original_ui/verse_cards.h"
#include "original_ui/verse_word_sheet.h"
#include "original_ui/word_study_page.h"
#include "reader/data/original_text_bible.h"
#include "reader/ui/verse_paragraph_model.h"

namespace tarvene {

void linkOriginalUi(AppComposition&) {
  // Registration and callers share the route constants; the lexicon page, for one, opens a word
  // study through kWordStudyRoute.
  routeTable().add(Route{QString::fromLatin1(kWordSheetRoute), makeVerseWordSheetPage, {}});
  routeTable().add(Route{QString::fromLatin1(kWordStudyRoute), makeWordStudyPage, {}});
  routeTable().add(Route{QString::fromLatin1(kGrammarSearchRoute), makeGrammarSearchPage, {}});
  routeTable().add(Route{QString::fromLatin1(kOriginalLexiconRoute), makeOriginalLexiconPage, {}});
  // The hover cards of the reader's verse numbers and original words: made
  // when the card appears, never pushed as pages.
  routeTable().add({QString::fromLatin1(kVerseCardRoute),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                      // A key that is absent reads as 0, so a caller that forgets one asks for
                      // book, chapter or verse 0 and gets no error here.
                      const auto& v = args.values;
                      return makeVerseInfoCard(*c, loadVerseInfo(*c, v.value(QStringLiteral("book")).toInt(),
                                                                 v.value(QStringLiteral("chapter")).toInt(),
                                                                 v.value(QStringLiteral("verse")).toInt()));
                    },
                    {}});
  routeTable().add({QString::fromLatin1(kWordCardRoute),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                      const auto& v = args.values;
                      const auto word = loadOriginalWordInfo(
                          *c, v.value(QStringLiteral("version")).toString(), v.value(QStringLiteral("book")).toInt(),
                          v.value(QStringLiteral("chapter")).toInt(), v.value(QStringLiteral("verse")).toInt(),
                          v.value(QStringLiteral("position")).toInt());
                      // Null when no word is found at the position, so whoever opens this route
                      // must be ready for no widget.
                      return word ? makeOriginalWordCard(*c, *word) : nullptr;
                    },
                    {}});
  OriginalLinks& links = originalLinks();
  // No value means that no cross reference module could be opened, which differs from a count of 0
  // for a verse that has none.
  links.countCrossReferences = [](AppController& controller, int book, int chapter, int verse) -> std::optional<int> {
    const auto module = openCrossReferenceModule(controller);
    if (!module) return std::nullopt;
    return countCrossReferences(*module, book, chapter, verse);
  };
  // Here the two cases look alike: the list is empty both without a module and for a verse with no
  // references. Callers that must tell them apart need the count above.
  links.crossReferencesForVerse = [](AppController& controller, int book, int chapter, int verse, int limit) {
    const auto module = openCrossReferenceModule(controller);
    if (!module) return std::vector<CrossReference>{};
    return crossReferencesForVerse(*module, book, chapter, verse, limit);
  };
  links.hasOriginalTextBible = [](AppController& controller, int book) {
    return originalTextBibleForBook(controller, book) != nullptr;
  };
  // The link receives a plain reference, while makeVerseWordButtons takes what sharedControllerOf
  // returns for it.
  links.verseWordButtons = [](AppController& controller, int book, int chapter, int verse) -> QWidget* {
    return makeVerseWordButtons(sharedControllerOf(controller), book, chapter, verse);
  };
}

}  // namespace tarvene

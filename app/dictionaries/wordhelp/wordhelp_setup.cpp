#include "dictionaries/wordhelp/wordhelp_setup.h"

#include "dictionaries/wordhelp/word_popup.h"
#include "learning/word_helper_language.h"
#include "original/original_links.h"

namespace tarvene {

void linkWordHelp(AppComposition&) {
  OriginalLinks& links = originalLinks();
  // English and Chinese words answer whether or not their module is installed:
  // the popup itself offers the download.
  links.wordHelp = [](AppController&, const QString& language) { return isWordHelperLanguage(language); };
  links.wordCard = [](AppController& controller, const WordCardRequest& request) -> QWidget* {
    return new WordPopupView(controller, request, false);
  };
}

}  // namespace tarvene

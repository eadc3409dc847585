#include "dictionaries/dictionaries_setup.h"

#include "core/routes.h"
#include "dictionaries/concise_lexicon_page.h"
#include "dictionaries/dictionary_list_page.h"
#include "dictionaries/dictionary_screen.h"

namespace tarvene {

void linkDictionaries(AppComposition&) {
  RouteTable& routes = routeTable();
  routes.add({sectionRoute(Section::dictionaries),
              [](const std::shared_ptr<AppController>& controller, const RouteArgs&) -> QWidget* {
                return new DictionaryListPage(controller);
              },
              {}});
  // The text is a word to look up at once; "dictionary" the module to show first.
  routes.add({QString::fromLatin1(kDictionaryScreenRoute),
              [](const std::shared_ptr<AppController>& controller, const RouteArgs& args) -> QWidget* {
                std::optional<QString> query, id;
                if (!args.text.isEmpty()) query = args.text;
                if (const QString d = args.values.value(QStringLiteral("dictionary")).toString(); !d.isEmpty()) id = d;
                return new DictionaryScreen(controller, query, id);
              },
              {}});
  // The text is the language: "he", else Greek.
  routes.add({QString::fromLatin1(kConciseLexiconRoute),
              [](const std::shared_ptr<AppController>&, const RouteArgs& args) -> QWidget* {
                return new ConciseLexiconPage(args.text);
              },
              {}});
}

}  // namespace tarvene

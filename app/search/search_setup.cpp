#include "search/search_setup.h"

#include <QObject>

#include "core/composition.h"
#include "core/error_hooks.h"
#include "core/ui/page_stack.h"
#include "search/search_links.h"
#include "search/topical_index.h"
#include "search/ui/search_page.h"
#include "search/ui/topic_views.h"
#include "search/ui/topical_index_page.h"

namespace tarvene {

QWidget* makeSearchDestinationPage(AppController& controller, const QString& query) {
  auto* search = new SearchPage(controller, query);
  QWidget* page = pageWithBackBar(search);
  page->setObjectName(QStringLiteral("search-destination"));
  QObject::connect(search, &SearchPage::closeRequested, page, guarded([page] { popPage(page); }));
  return page;
}

void linkSearch(AppComposition&) {
  SearchLinks& links = searchLinks();
  links.searchPage = [](AppController& c, const QString& query) -> QWidget* {
    return makeSearchDestinationPage(c, query);
  };
  // The reader's verse sheet shows its topics section only with an index it can open.
  links.hasTopicalIndex = [](AppController& c) {
    try {
      return openTopicalIndex(c) != nullptr;
    } catch (const std::exception&) {
      return false;  // the topical index screen reports the fault
    }
  };
  links.verseTopicChips = [](AppController& c, int book, int chapter, int verse, int limit) -> QWidget* {
    return new VerseTopicList(c, book, chapter, verse, limit);
  };
  links.topicalIndexPage = [](AppController& c, const QString& query) -> QWidget* {
    return new TopicalIndexPage(c, query);
  };
}

}  // namespace tarvene

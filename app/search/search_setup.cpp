#include "search/search_setup.h"

#include <QObject>

#include "core/composition.h"
#include "core/error_hooks.h"
#include "core/ui/page_stack.h"
#include "search/search_links.h"
#include "search/ui/search_page.h"

namespace tarvene {

QWidget* makeSearchDestinationPage(AppController& controller, const QString& query) {
  auto* search = new SearchPage(controller, query);
  QWidget* page = pageWithBackBar(search);
  page->setObjectName(QStringLiteral("search-destination"));
  QObject::connect(search, &SearchPage::closeRequested, page, guarded([page] { popPage(page); }));
  return page;
}

void linkSearch(AppComposition&) {
  searchLinks().searchPage = [](AppController& c, const QString& query) -> QWidget* {
    return makeSearchDestinationPage(c, query);
  };
}

}  // namespace tarvene

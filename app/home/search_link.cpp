// Fills the home frame's search section and its search page from the search library.
#include <QObject>
#include <QString>
#include <memory>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "search/search_setup.h"
#include "search/ui/search_page.h"

namespace tarvene {

void linkHomeToSearch() {
  sectionPageFactories()[Section::search] = [](std::shared_ptr<AppController> c) -> QWidget* {
    // As the section page, opening a found verse switches the section itself.
    auto* page = new SearchPage(*c);
    page->setObjectName(QStringLiteral("search-tab"));
    return page;
  };
  destinationFactories()[HomeDestination::search] = [](std::shared_ptr<AppController> c,
                                                       const QString& query) -> QWidget* {
    return makeSearchDestinationPage(*c, query);
  };
}

}  // namespace tarvene

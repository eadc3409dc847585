// Fills the home frame's search section, its search page and its topical index
// page from the search library, and opens the module manager for the topic
// views' missing-index notice (the manager's page takes the frame's shared
// controller, which only the frame holds).
#include <QObject>
#include <QString>
#include <memory>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/topic_screen_links.h"
#include "modules/manager/module_manager_page.h"
#include "search/search_setup.h"
#include "search/ui/search_page.h"
#include "search/ui/topic_views.h"
#include "search/ui/topical_index_page.h"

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
  // The menu entry and Ctrl+Shift+T.
  destinationFactories()[HomeDestination::topicalIndex] = [](std::shared_ptr<AppController> c,
                                                             const QString& query) -> QWidget* {
    return new TopicalIndexPage(*c, query);
  };
  topicScreenLinks().openModuleManager = [](QWidget* context, AppController&) {
    if (HomeFrame* frame = HomeFrame::of(context)) openModuleManagerPage(context, frame->sharedController());
  };
}

}  // namespace tarvene

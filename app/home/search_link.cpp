// Fills the home frame's search section and its search page from the search
// library, and links the topical index screens: the frame's destination and
// Ctrl+Shift+T, the reader's verse sheet and menu, and the module manager the
// missing-index notice opens.
#include <QObject>
#include <QString>
#include <memory>

#include "core/app_controller.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "search/search_links.h"
#include "search/topical_index.h"
#include "search/ui/search_page.h"
#include "search/ui/topic_views.h"
#include "search/ui/topical_index_page.h"
#ifdef TARVENE_HOME_HAS_MODULES_MANAGER
#include "modules/manager/module_manager_page.h"
#endif

namespace tarvene {

void linkHomeToTopicalIndex() {
  destinationFactories()[HomeDestination::topicalIndex] = [](std::shared_ptr<AppController> c,
                                                             const QString& query) -> QWidget* {
    return new TopicalIndexPage(*c, query);
  };
  auto& links = searchLinks();
  links.hasTopicalIndex = [](AppController& c) {
    try {
      return openTopicalIndex(c) != nullptr;
    } catch (const std::exception&) {
      return false;  // the verse sheet leaves the section out; the screen reports the fault
    }
  };
  links.verseTopicChips = [](AppController& c, int book, int chapter, int verse, int limit) -> QWidget* {
    return new VerseTopicList(c, book, chapter, verse, limit);
  };
  links.topicalIndexPage = [](AppController& c, const QString& query) -> QWidget* {
    return new TopicalIndexPage(c, query);
  };
#ifdef TARVENE_HOME_HAS_MODULES_MANAGER
  topicScreenLinks().openModuleManager = [](QWidget* context, AppController&) {
    if (HomeFrame* frame = HomeFrame::instance()) openModuleManagerPage(context, frame->sharedController());
  };
#endif
}

void linkHomeToSearch() {
  sectionPageFactories()[Section::search] = [](std::shared_ptr<AppController> c) -> QWidget* {
    // As the section page, opening a found verse switches the section itself.
    auto* page = new SearchPage(*c);
    page->setObjectName(QStringLiteral("search-tab"));
    return page;
  };
  destinationFactories()[HomeDestination::search] = [](std::shared_ptr<AppController> c,
                                                       const QString& query) -> QWidget* {
    auto* search = new SearchPage(*c, query);
    QWidget* page = pageWithBackBar(search);
    page->setObjectName(QStringLiteral("search-destination"));
    QObject::connect(search, &SearchPage::closeRequested, page, [page] { popPage(page); });
    return page;
  };
  linkHomeToTopicalIndex();
}

namespace {
const bool linked = (linkHomeToSearch(), true);
}

}  // namespace tarvene

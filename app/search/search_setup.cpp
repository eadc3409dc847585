#include "search/search_setup.h"

#include <QLineEdit>
#include <QObject>

#include "core/app_actions.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/routes.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/page_stack.h"
#include "search/search_links.h"
#include "search/topical_index.h"
#include "search/ui/search_page.h"
#include "search/ui/topic_views.h"
#include "search/ui/topical_index_page.h"

namespace tarvene {

QWidget* makeSearchDestinationPage(AppController& controller, const QString& query) {
  auto* search = new SearchPage(controller, query);
  // Pushed, the page is headed by its section's name beside the way back.
  QWidget* page = pageWithBackBar(search, localize("검색"), QStringLiteral("search-page-title"));
  page->setObjectName(QStringLiteral("search-destination"));
  QObject::connect(search, &SearchPage::closeRequested, page, guarded([page] { popPage(page); }));
  // Made again in a new UI language, the page opens on the query as typed.
  page->setProperty(kRouteText, query);
  if (auto* field = search->findChild<QLineEdit*>(QStringLiteral("search-field")))
    QObject::connect(field, &QLineEdit::textChanged, page, [page](const QString& text) {
      page->setProperty(kRouteText, text);
    });
  return page;
}

void registerSearchActions() {
  actionTable().add({QStringLiteral("action-topical-index"), QStringLiteral("주제 성구 사전"), QStringLiteral("sell"),
                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
                     [](const AppController& c) { return routeTable().has(QStringLiteral("search/topical-index"), c); },
                     [](QWidget* context, const std::shared_ptr<AppController>& c) {
                       routeTable().open(context, QStringLiteral("search/topical-index"), c);
                     },
                     false, 90});
}

void linkSearch(AppComposition&) {
  RouteTable& routes = routeTable();
  routes.add({sectionRoute(Section::search),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                // As the section page, opening a found verse switches the section itself.
                auto* page = new SearchPage(*c);
                page->setObjectName(QStringLiteral("search-tab"));
                return page;
              },
              {}});
  // The pushed search page; the text is the query.
  routes.add({QStringLiteral("search/page"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                return makeSearchDestinationPage(*c, args.text);
              },
              {}});
  // The topical index: its page reports a missing index itself and offers the download.
  routes.add({QStringLiteral("search/topical-index"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                return new TopicalIndexPage(*c, args.text);
              },
              {}});
  registerSearchActions();

  SearchLinks& links = searchLinks();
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
}

}  // namespace tarvene

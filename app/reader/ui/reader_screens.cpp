/*
 * Opens a page by its route id: availability is checked first, then the page is made and opened
 * over the caller's widget.
 */
#include "reader/ui/reader_screens.h"

#include "core/app_controller.h"
#include "core/ui/page_stack.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

bool hasRoute(AppController& controller, const QString& id) { return routeTable().has(id, controller); }

QWidget* openRoute(QWidget* context, AppController& controller, const QString& id, const RouteArgs& args) {
  if (!routeTable().has(id, controller)) return nullptr;
  QWidget* page = makeRoutePage(id, sharedControllerOf(controller), args);
  // A route can pass the check and still yield no page, so callers must expect null here too.
  return page ? openPage(context, page) : nullptr;
}

QVariantMap verseValues(int book, int chapter, int verse) {
  return {{QStringLiteral("book"), book}, {QStringLiteral("chapter"), chapter}, {QStringLiteral("verse"), verse}};
}

}  // namespace tarvene

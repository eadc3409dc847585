// RouteTable::open pushes a page, which is the shell's business: it lives
// beside the page API rather than in core, which knows no widgets' stacks.
#include <QPointer>
#include <QVariant>
#include <memory>
#include <utility>
#include <QWidget>

#include "core/app_controller.h"
#include "core/routes.h"
#include "core/ui/page_stack.h"

namespace tarvene {

QWidget* makeRoutePage(const QString& id, const std::shared_ptr<AppController>& controller, const RouteArgs& args,
                       QWidget* parent) {
  QWidget* first = routeTable().make(id, controller, args);
  if (!first || first->property(kRetranslatesItself).toBool()) return first;
  // A page holding nothing typed is made again in a new UI language (its texts are built once).
  std::weak_ptr<AppController> weak = controller;
  QWidget* pending = first;
  auto shown = std::make_shared<QPointer<QWidget>>(first);
  return retranslatedPage([id, weak, args, pending, shown]() mutable -> QWidget* {
    if (QWidget* page = std::exchange(pending, nullptr)) return page;
    const auto shared = weak.lock();
    if (!shared) return nullptr;
    RouteArgs now = args;
    if (*shown)
      if (const QVariant text = (*shown)->property(kRouteText); text.isValid()) now.text = text.toString();
    QWidget* page = routeTable().make(id, shared, now);
    if (page) *shown = page;
    return page;
  }, parent);
}

QWidget* RouteTable::open(QWidget* context, const QString& id, const std::shared_ptr<AppController>& controller,
                          const RouteArgs& args) const {
  if (!has(id, *controller)) return nullptr;
  PageStack* stack = pageStackOf(context);
  QWidget* page = makeRoutePage(id, controller, args, stack ? stack->pageParent() : nullptr);
  if (!page) return nullptr;
  return pushPage(context, page);
}

QWidget* RouteTable::open(QWidget* context, const QString& id, AppController& controller, const RouteArgs& args) const {
  return open(context, id, sharedControllerOf(controller), args);
}

}  // namespace tarvene

// RouteTable::open pushes a page, which is the shell's business: it lives
// beside the page API rather than in core, which knows no widgets' stacks.
#include <QVariant>
#include <QWidget>

#include "core/app_controller.h"
#include "core/routes.h"
#include "core/ui/page_stack.h"

namespace tarvene {

QWidget* makeRoutePage(const QString& id, const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  QWidget* first = routeTable().make(id, controller, args);
  if (!first || first->property(kRetranslatesItself).toBool()) return first;
  // A page holding nothing typed is made again in a new UI language (its texts are built once).
  std::weak_ptr<AppController> weak = controller;
  QWidget* pending = first;
  return retranslatedPage([id, weak, args, pending]() mutable -> QWidget* {
    if (QWidget* page = std::exchange(pending, nullptr)) return page;
    const auto shared = weak.lock();
    return shared ? routeTable().make(id, shared, args) : nullptr;
  });
}

QWidget* RouteTable::open(QWidget* context, const QString& id, const std::shared_ptr<AppController>& controller,
                          const RouteArgs& args) const {
  if (!has(id, *controller)) return nullptr;
  QWidget* page = makeRoutePage(id, controller, args);
  if (!page) return nullptr;
  return pushPage(context, page);
}

QWidget* RouteTable::open(QWidget* context, const QString& id, AppController& controller, const RouteArgs& args) const {
  return open(context, id, sharedControllerOf(controller), args);
}

}  // namespace tarvene

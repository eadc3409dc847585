// RouteTable::open pushes a page, which is the shell's business: it lives
// beside the page API rather than in core, which knows no widgets' stacks.
#include <QWidget>

#include "core/routes.h"
#include "core/ui/page_stack.h"

namespace tarvene {

QWidget* RouteTable::open(QWidget* context, const QString& id, const std::shared_ptr<AppController>& controller,
                          const RouteArgs& args) const {
  QWidget* page = make(id, controller, args);
  if (!page) return nullptr;
  return pushPage(context, page);
}

}  // namespace tarvene

/*
 * Fills the shared route table with the atlas screens and the shared action table with the
 * shortcut that leads to them. A route pairs a factory, which makes a new widget from the
 * controller and the route's values, with an optional availability test. The hub is registered
 * without a test, while the chapter map and the record pages need an installed facts module. The
 * shortcut reaches the hub through its route, so the route name is the only link between the two.
 */
#include "atlas_ui/atlas_ui_setup.h"

#include <QKeySequence>

#include "atlas_ui/atlas_hub.h"
#include "atlas_ui/atlas_pages.h"
#include "core/app_actions.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/routes.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

// The chapter map shows only while a facts module is installed; the hub shows
// the card that offers one instead.
bool factsModuleInstalled(const AppController& c) {
  // A controller without a module manager counts as having no module, so the pointer is tested
  // before the call.
  return c.moduleManager && !c.moduleManager->installedModulesOfKind(QStringLiteral("facts")).empty();
}

// A missing or non-numeric id becomes 0, which the page then gets as its record id.
int atlasRouteId(const RouteArgs& args) { return args.values.value(QStringLiteral("id")).toInt(); }

}  // namespace

void linkAtlasUi(AppComposition&) {
  RouteTable& routes = routeTable();
  // Value "tab": 0 people (the default), 1 places, 2 timeline, 3 map.
  routes.add({QStringLiteral("atlas/hub"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                return new AtlasHub(*c, args.values.value(QStringLiteral("tab"), 0).toInt());
              },
              {}});
  routes.add({QStringLiteral("atlas/chapter-map"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                // The view keeps a plain reference to the controller, as the record pages do, so
                // the controller has to outlive it.
                return new ChapterMapView(*c);
              },
              factsModuleInstalled});
  // The record pages; value "id".
  routes.add({QStringLiteral("atlas/person"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                return new FactsPage(*c, FactsPage::Kind::person, atlasRouteId(args));
              },
              factsModuleInstalled});
  routes.add({QStringLiteral("atlas/place"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                return new FactsPage(*c, FactsPage::Kind::place, atlasRouteId(args));
              },
              factsModuleInstalled});
  routes.add({QStringLiteral("atlas/event"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                return new FactsPage(*c, FactsPage::Kind::event, atlasRouteId(args));
              },
              factsModuleInstalled});
  // Availability is asked of the route table, so a condition added to the hub's route need not be
  // repeated here.
  actionTable().add({QStringLiteral("action-atlas"), QStringLiteral("인물·지명·연표"), QStringLiteral("map"),
                     {QKeySequence(Qt::CTRL | Qt::Key_M)},
                     [](const AppController& c) { return routeTable().has(QStringLiteral("atlas/hub"), c); },
                     [](QWidget* context, const std::shared_ptr<AppController>& c) {
                       routeTable().open(context, QStringLiteral("atlas/hub"), c);
                     },
                     false, 95});
}

}  // namespace tarvene

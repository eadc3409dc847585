/*
 * Adds two entries to the route table, whose factories build the plan section's page and the plans
 * pane when the route is opened. The section page's placement is taken from the route's arguments.
 */
#include "plans/plans_setup.h"

#include "core/app_controller.h"
#include "core/routes.h"
#include "plans/ui/plan_section_page.h"
#include "plans/ui/plans_pane.h"

namespace tarvene {

void linkPlans(AppComposition&) {
  routeTable().add({sectionRoute(Section::plan),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                      // Without a "placement" value the string is empty, so the page takes the
                      // section placement.
                      const bool pushed = args.values.value(QStringLiteral("placement")).toString() ==
                                          QLatin1String("pushed");
                      return new PlanSectionPage(
                          c, pushed ? PlanSectionPage::Placement::pushed : PlanSectionPage::Placement::section);
                    },
                    {}});
  routeTable().add({QStringLiteral("plans/pane"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new PlansPane(c);
                    },
                    {}});
}

}  // namespace tarvene

#pragma once
// The reading plans' set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// Registers the plan section's page ("section/plan": the chart, pushed with a
// back button when RouteArgs::values["placement"] is "pushed") and the plans
// pane ("plans/pane").
void linkPlans(AppComposition& app);

}  // namespace tarvene

#pragma once
// The views this library gives the start sequence: the root view, the failure
// screen (keeping the state of a failure screen it replaces) and the start-up notice.
namespace tarvene {

struct StartupLinks;

class AppComposition;

// Fills makeRootView, makeFailureView and showStartupNotice.
void installCoreUiStartupViews(StartupLinks& services);

// The core's set-up: the start sequence's views and the font-module loading step.
void linkCore(AppComposition& app);

}  // namespace tarvene

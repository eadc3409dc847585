#pragma once
// The views this library gives the start sequence: the root view, the failure
// screen (keeping the state of a failure screen it replaces) and the start-up notice.
namespace tarvene {

struct StartupServices;

// Fills makeRootView, makeFailureView and showStartupNotice.
void installCoreUiStartupViews(StartupServices& services);

}  // namespace tarvene

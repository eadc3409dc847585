#pragma once
// The module subsystem's set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// The start sequence's registry step and the installed font modules the theme loads.
void linkModules(AppComposition& app);

}  // namespace tarvene

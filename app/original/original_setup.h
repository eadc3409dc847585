#pragma once
// The original library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// Nothing of it is reached through a seam yet.
void linkOriginal(AppComposition& app);

}  // namespace tarvene

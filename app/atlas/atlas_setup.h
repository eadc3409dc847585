#pragma once
// The atlas data library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// Nothing of it is reached through a seam: the screens above call it directly.
void linkAtlas(AppComposition& app);

}  // namespace tarvene

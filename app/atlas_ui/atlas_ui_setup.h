#pragma once

namespace tarvene {

class AppComposition;

// The atlas routes ("atlas/hub", "atlas/chapter-map", "atlas/person",
// "atlas/place", "atlas/event") and the hub's shortcut.
void linkAtlasUi(AppComposition& app);

}  // namespace tarvene

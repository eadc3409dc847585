#pragma once
// The core library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// Core fills no seam: every library builds on it, and what it asks of the
// libraries above it (core/sync_links.h, the catalogue release) they fill.
void linkCore(AppComposition& app);

}  // namespace tarvene

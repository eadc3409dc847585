#pragma once
// The sync library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// Fills what the controller asks of the sync (core/sync_links.h): mode, runs,
// timer and the vault's secrets.
void linkSync(AppComposition& app);

}  // namespace tarvene

#pragma once
// The sermons library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// The sermon store the user database attaches when it opens (the shell shows
// the sermon archive as the sermons section's page).
void linkSermons(AppComposition& app);

}  // namespace tarvene

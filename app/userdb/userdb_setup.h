#pragma once
// The user database library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// The user database fills no seam: the start opens it and the stores attach
// to it (notes/attached_store_links.h).
void linkUserDatabase(AppComposition& app);

}  // namespace tarvene

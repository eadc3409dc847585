#pragma once
// The home library's set-up, called last by the composition root: home is the
// shell (the start sequence, the root view, the frame that holds every other
// library's screens).
namespace tarvene {

class AppComposition;

// The section pages and destinations, the update button, and the seams the
// reader, the module screens and the backup reach the frame through.
void linkHome(AppComposition& app);

}  // namespace tarvene

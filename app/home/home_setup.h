#pragma once
// The home frame's set-up, called last by the composition root: the home frame
// is the shell that holds every other subsystem's screens.
namespace tarvene {

class AppComposition;

// The root view's home frame, the dashboard and its cards, the section pages
// and destinations, the update check and button, and the seams the reader, the
// module screens and the backup reach the frame through.
void linkHome(AppComposition& app);

}  // namespace tarvene

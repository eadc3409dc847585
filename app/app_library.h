#pragma once
// The program's library: its composition root and its entry point.
#include <QStringList>
#include <vector>

class QMainWindow;

namespace tarvene {

class AppComposition;

// One subsystem's set-up as the composition root runs it.
struct AppSetUp {
  const char* subsystem;
  void (*setUp)(AppComposition&);
};
// Every subsystem's set-up in dependency order.
const std::vector<AppSetUp>& appSetUps();

// Empties every seam, lists what the program needs of them, then runs every
// set-up in order except the one named `skipped` (tests leave one out).
void composeApp(AppComposition& app, const char* skipped = nullptr);

// Starts reading what the first screen needs and takes a while to read (the
// UI typeface, the translation tables, the system's font list) on workers.
// The runner calls it as soon as the application object exists, before its
// window; appMain calls it too, and only the first call starts anything.
void readStartResourcesAhead();

// Composes the program, reports any seam left empty, fills the window with the
// application and starts it; returns at once (the start sequence continues on
// the event loop). The runner calls it once the main window exists and the
// platform plug-ins are registered.
void appMain(QMainWindow& window, const QStringList& arguments);

}  // namespace tarvene

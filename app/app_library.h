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

// Composes the program, reports any seam left empty, fills the window with the
// application and starts it; returns at once (the start sequence continues on
// the event loop). The runner calls it once the main window exists and the
// platform plug-ins are registered.
void appMain(QMainWindow& window, const QStringList& arguments);

}  // namespace tarvene

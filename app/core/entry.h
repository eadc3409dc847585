#pragma once
// The library's entry point. The runner calls it once the main window exists and
// the platform plug-ins are registered.
#include <QStringList>

class QMainWindow;

namespace tarvene {

// Fills the window with the application and starts it; returns at once (the
// start sequence continues on the event loop).
void appMain(QMainWindow& window, const QStringList& arguments);

// Arguments a second start handed over to this running instance.
void appHandOver(const QStringList& arguments);

}  // namespace tarvene

#pragma once
// Starting the application in the main window, once the composition root
// (app/app_library.h) has filled the seams.
#include <QStringList>

class QMainWindow;

namespace tarvene {

// Fills the window with the application and starts it; returns at once (the
// start sequence continues on the event loop).
void startInWindow(QMainWindow& window, const QStringList& arguments);

// Arguments a second start handed over to this running instance.
void appHandOver(const QStringList& arguments);

}  // namespace tarvene

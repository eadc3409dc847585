#pragma once
// The search's set-up, called by the composition root.
#include <QString>

class QWidget;

namespace tarvene {

class AppComposition;
class AppController;

// The search page pushed over the screen that asks for it, with a back bar; its
// close request pops it.
QWidget* makeSearchDestinationPage(AppController& controller, const QString& query);

// Fills the search seam the reader uses: the pushed search page, the topics of
// a verse for its verse sheet and the topical index screen.
void linkSearch(AppComposition& app);

}  // namespace tarvene

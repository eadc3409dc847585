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

// Registers the search section, the pushed search page and the topical index
// (with Ctrl+Shift+T), and fills the search seam the reader uses: the topics of
// a verse for its verse sheet.
void linkSearch(AppComposition& app);
// Ctrl+Shift+T, the topical index; linkSearch calls it.
void registerSearchActions();

}  // namespace tarvene

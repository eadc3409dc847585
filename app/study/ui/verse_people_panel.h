#pragma once
// The people, places and events one verse names, as a wrap of name tags under
// the verse sheets' "인물·지명" heading: at most 12 people, 12 places and 4
// events, in the order the facts module ranks them. Each opens its record's
// atlas page while the atlas is part of the build.
#include <QWidget>

namespace tarvene {

class AppController;

// Null when no facts module is installed (the heading's caller shows nothing);
// a line saying the verse names no one, or the module's error, when there is nothing to show.
QWidget* makeVersePeoplePanel(AppController& controller, int book, int chapter, int verse);

}  // namespace tarvene

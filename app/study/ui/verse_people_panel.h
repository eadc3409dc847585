#pragma once
// The people, places and events one verse names, as a wrap of name tags under
// the verse sheets' "인물·지명" heading: at most 12 people, 12 places and 4
// events, in the order the facts module ranks them. The person, place and
// event pages are not part of this build, so a tag names and opens nothing.
#include <QWidget>

namespace tarvene {

class AppController;

// Null when no facts module is installed (the heading's caller shows nothing);
// a line saying the verse names no one, or the module's error, when there is nothing to show.
QWidget* makeVersePeoplePanel(AppController& controller, int book, int chapter, int verse);

}  // namespace tarvene

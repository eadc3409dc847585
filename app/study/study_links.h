#pragma once
// What the reader uses of the commentary, articles and atlas before that
// library is built: entries it fills. An empty entry means the feature is not
// part of this build (no facts module, no screen).
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct StudyLinks {
  // An installed people-places-events module could be opened.
  std::function<bool(AppController&)> hasFactsModule;
  // The people, places and events of one verse.
  std::function<QWidget*(AppController&, int book, int chapter, int verse)> versePeoplePanel;
  // Full pages: the current chapter's map and commentary.
  std::function<QWidget*(AppController&)> chapterMapView;
  std::function<QWidget*(AppController&)> commentaryPane;
};

inline StudyLinks& studyLinks() {
  static StudyLinks links;
  return links;
}

}  // namespace tarvene

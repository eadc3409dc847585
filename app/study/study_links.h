#pragma once
// What the reader uses of the study library (the verse study pane, which
// linkStudy fills) and of the commentary pane, summaries and atlas still to be
// built. An empty entry means the feature is not part of this build (no facts
// module, no screen): its section or action stays absent.
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct StudyLinks {
  // The verse study pane (app/study fills it); onClose may be empty.
  std::function<QWidget*(AppController&, std::function<void()> onClose)> studyPane;
  // The chapter-summary tile of (book, chapter), or null without a summary
  // module or without a summary of that chapter; the book's summaries as a page.
  std::function<QWidget*(AppController&, int book, int chapter)> chapterSummaryTile;
  std::function<QWidget*(AppController&, int book)> chapterSummarySheet;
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

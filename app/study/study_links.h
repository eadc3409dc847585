#pragma once
// What the reader uses of the summaries and the atlas still to be built,
// beyond their pages (the routes "study/pane", "study/side-pane",
// "study/chapter-summaries", "atlas/chapter-map", "commentary/pane"). An empty
// entry means the feature is not part of this build (no facts module, no
// screen): its section or action stays absent.
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct StudyLinks {
  // The chapter-summary tile of (book, chapter), or null without a summary
  // module or without a summary of that chapter. (The book's summaries are the
  // page "study/chapter-summaries", value "book".)
  std::function<QWidget*(AppController&, int book, int chapter)> chapterSummaryTile;
  // An installed people-places-events module could be opened.
  std::function<bool(AppController&)> hasFactsModule;
  // The people, places and events of one verse.
  std::function<QWidget*(AppController&, int book, int chapter, int verse)> versePeoplePanel;
};

inline StudyLinks& studyLinks() {
  static StudyLinks links;
  return links;
}

}  // namespace tarvene

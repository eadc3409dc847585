#pragma once
// What the reader uses of the search library beyond its pages (which are the
// routes "search/page" and "search/topical-index"). The search library builds
// on the reader, so it fills these entries; an empty entry means the topical
// index is not part of this build.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace tarvene {

class AppController;
struct StudyTool;  // search_host.h

struct SearchLinks {
  // An installed topical index could be opened.
  std::function<bool(AppController&)> hasTopicalIndex;
  // The chips of at most `limit` topics containing the verse.
  std::function<QWidget*(AppController&, int book, int chapter, int verse, int limit)> verseTopicChips;
  // The study tools in their order (the start panel shows the first six); filled by the home screens.
  std::function<std::vector<StudyTool>(AppController&)> studyTools;
};

inline SearchLinks& searchLinks() {
  static SearchLinks links;
  return links;
}

}  // namespace tarvene

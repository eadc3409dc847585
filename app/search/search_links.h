#pragma once
// What the reader uses of the search screens. The search library builds on the
// reader, so it fills these entries; an empty entry means the screen or the
// topical index is not part of this build.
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
  // Full pages: word and reference search, and the topical index.
  std::function<QWidget*(AppController&, const QString& query)> searchPage;
  std::function<QWidget*(AppController&, const QString& query)> topicalIndexPage;
  // The study tools in their order (the start panel shows the first six); filled by the home screens.
  std::function<std::vector<StudyTool>(AppController&)> studyTools;
};

inline SearchLinks& searchLinks() {
  static SearchLinks links;
  return links;
}

}  // namespace tarvene

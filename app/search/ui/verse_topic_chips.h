#pragma once
// The topics of the topical index that contain one verse, as a wrap of chips:
// at most `limit` distinct topics, best matches first.
#include <QWidget>
#include <vector>

#include "search/search_sources.h"

namespace tarvene {

class AppController;

// The distinct topics of the verse's index lines, in the order of the best line
// of each, at most limit; empty without a topical index.
std::vector<Topic> verseTopics(AppController& controller, int book, int chapter, int verse, int limit);

class VerseTopicChips : public QWidget {
 public:
  VerseTopicChips(AppController& controller, int book, int chapter, int verse, int limit, QWidget* parent = nullptr);
};

}  // namespace tarvene

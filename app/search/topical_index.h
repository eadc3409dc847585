#pragma once
// The topical index module (kind "topics"): topics, the outline lines of each
// topic and the Bible references of every line. The controller keeps the one
// open index; every user asks openTopicalIndex at each use and keeps nothing.
//
// A row the module got wrong (a NULL name, a see text that is not a JSON array
// of integers) spoils only its own line or topic: a line comes back with its
// error set (a localised text to show in its place), a topic is left out of
// the lists, and the rest reads normally. lineRefs alone throws the
// LocalizedError for a malformed reference row.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"
#include "search/search_sources.h"  // Topic, TopicRef

namespace tarvene {

class AppController;

struct TopicLine {
  int depth = 0;
  QString text;
  std::optional<QString> textKo;
  std::vector<int> see;  // related topic ids
  std::vector<TopicRef> refs;
  // Set when the row could not be read; the other fields are then empty.
  std::optional<QString> error;
};

struct VerseTopicHit {
  Topic topic;
  TopicLine line;
};

class TopicalIndex {
 public:
  // Opens the file read-only; throws when it cannot be opened or its
  // module_info has no text "id".
  static std::shared_ptr<TopicalIndex> open(const QString& path);

  const QString& id() const { return id_; }
  db::Database& database() { return db_; }
  // Whether its topics have the name_zh column (indexes written before they
  // had Chinese names do not).
  bool hasChineseNames() const { return hasChineseNames_; }

 private:
  db::Database db_;
  QString id_;
  bool hasChineseNames_ = false;
};

// The first installed module of kind "topics", opened once and kept on the
// controller until another one comes first or none is installed; none when no
// topical index is installed. Throws when the module cannot be opened (the
// next call tries again).
std::shared_ptr<TopicalIndex> openTopicalIndex(AppController& controller);

// The index as a search reads it: its topics and every reference of a topic.
std::unique_ptr<SearchTopics> searchTopicsOf(std::shared_ptr<TopicalIndex> index);

std::optional<Topic> topicById(TopicalIndex& index, int topicId);
std::vector<TopicLine> topicLines(TopicalIndex& index, int topicId);
std::vector<TopicRef> lineRefs(TopicalIndex& index, int64_t lineId);
// Lines whose references contain the verse, best first: references of exactly
// this verse, then those with a verse before whole chapters, then the narrower,
// then the larger topic; one hit per line, at most 60.
std::vector<VerseTopicHit> topicsOfVerse(TopicalIndex& index, int book, int chapter, int verse);
// Topics whose English, Korean or Chinese name contains the trimmed text: exact names
// first, then names beginning with it, then the rest, each group largest first.
std::vector<Topic> searchTopics(TopicalIndex& index, const QString& text, int limit);

bool refContainsVerse(const TopicRef& ref, int book, int chapter, int verse);
// "3:16", "3:16-18", "3:16-4:2", "3", "3-5"; a range to the end of its last
// chapter ends in "end": "3:16-end", "3:16-4:end".
QString refRangeLabel(const TopicRef& ref);

}  // namespace tarvene

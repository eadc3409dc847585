#pragma once
// The two outside sources the related search kinds draw on: the facts module
// (people, places, events and the verses mentioning them) and the topical
// index. Both belong to other features; the search reaches them only through
// these small interfaces, and a missing module is simply a null source.
#include <QString>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"
#include "modules/ui/page_functions.h"

namespace tarvene {

struct VerseKey {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  bool operator==(const VerseKey&) const = default;
  auto operator<=>(const VerseKey&) const = default;
};

// A person or place of the facts module as the search lists it.
struct FactsName {
  QString id;
  QString name;  // in the interface language
};

class SearchFacts {
 public:
  virtual ~SearchFacts() = default;
  virtual std::vector<FactsName> searchPeople(const QString& text, int limit) = 0;
  virtual std::vector<FactsName> searchPlaces(const QString& text, int limit) = 0;
  // Event ids in the module's own order.
  virtual std::vector<QString> searchEvents(const QString& text) = 0;
  // kind is "person", "place" or "event"; verses in Bible order.
  virtual std::vector<VerseKey> mentionVerses(const QString& kind, const QString& id, int limit) = 0;
};

struct Topic {
  int id = 0;
  QString name;
  std::optional<QString> nameKo;
  int size = 0;
  std::optional<QString> nameZh;
};

// Nave's capitals in title case ("ISRAEL, PROPHECIES CONCERNING" → "Israel,
// Prophecies Concerning"; "OF GOD" → "Of God"; Roman numerals and single
// letters stay capitals, "a" and the short joining words inside go small). In
// a text with small letters only its words in capitals change ("Called
// DIDYMUS" → "Called Didymus", "See FAITH IN CHRIST" → "See Faith in Christ").
QString naveReadableCase(const QString& text);
// A topic's line or heading of Nave's English as the interface shows it: as
// Nave writes it in the English interface, in readable case in the others,
// where it stands beside Korean or Chinese text.
QString topicEnglishText(const QString& text);

// The topic's name in the interface language: the Korean or Chinese name where
// the index has one, else the English name (in readable case outside English).
QString topicDisplayName(const Topic& topic);
// The English name beside a localised one; none when the display name is it.
std::optional<QString> topicOriginalName(const Topic& topic);

// verse 0: from the chapter's start; endVerse 0: to the end of endChapter.
struct TopicRef {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  int endChapter = 0;
  int endVerse = 0;
};

class SearchTopics {
 public:
  virtual ~SearchTopics() = default;
  virtual std::vector<Topic> searchTopics(const QString& text, int limit) = 0;
  // Every reference of the topic, line by line in outline order.
  virtual std::vector<TopicRef> topicRefs(int topicId) = 0;
};

// "%text%" for LIKE … ESCAPE '<escape>', with the escape, "%" and "_" escaped.
QString likeContainsPattern(const QString& text, QChar escape);

}  // namespace tarvene

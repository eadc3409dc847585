#pragma once
// The facts module (kind "facts"): the people, places and events of the
// Bible, the verses that mention each, and the outlines of the Bible-lands
// map. The controller keeps the one open module; every screen asks
// openFactsModule at each build and keeps nothing.
//
// Nothing here throws at a screen: a module file that breaks the format (a
// missing table, a null name, an id list that is no JSON array of integers)
// gives the answer's error, one localised line to show where the answer
// would have stood, and the screen goes on building.
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/sqlite.h"

namespace tarvene {

class AppController;

struct Person {
  int id = 0;
  QString nameEn;
  QString nameKo;  // the module's English name where it has no Korean one
  std::optional<QString> gender;  // "Male", "Female" or another word (not shown)
  std::optional<int> birthYear;   // negative before Christ
  std::optional<int> deathYear;
  int verseCount = 0;
  std::vector<int> father, mother, children, siblings, partners;
  std::optional<QString> nameZh;  // where the module has Chinese names
  bool operator==(const Person&) const = default;
};

struct Place {
  int id = 0;
  QString nameEn;
  QString nameKo;
  std::optional<double> lat, lon;   // degrees; none when not located
  std::optional<QString> feature;   // "City", "Water", "Mountain", "Region", …
  int verseCount = 0;
  std::optional<QString> comment;
  std::optional<QString> nameZh;
  bool located() const { return lat && lon; }
  bool operator==(const Place&) const = default;
};

struct BibleEvent {
  int id = 0;
  QString titleKo;
  QString titleEn;
  std::optional<QString> titleZh;  // none in a module written before events had Chinese titles
  int lastBook = 0;                // the last book that tells it; only the timeline's search reads it (else 0)
  std::optional<int> startYear;
  std::vector<int> people;
  std::vector<int> places;
  bool operator==(const BibleEvent&) const = default;
};

// A person's or place's name in the interface language: the English name in
// English; the Chinese name in Chinese, else the English one (Korean would not
// be read there); the Korean name in Korean (the module writes the English
// name there where it has no Korean one).
QString shownName(const Person& person);
QString shownName(const Place& place);

// The event's title in the interface language; the Chinese interface shows the
// Korean title where the module has no Chinese one.
QString eventTitle(const BibleEvent& event);

// One outline of the map: "land", "lake" or "river", as (longitude, latitude) pairs.
struct MapShape {
  QString kind;
  std::vector<std::pair<double, double>> points;
  bool operator==(const MapShape&) const = default;
};

struct MentionLocation {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  bool operator==(const MentionLocation&) const = default;
};

struct PassageMentions {
  std::vector<BibleEvent> events;  // by sort key, each once
  std::vector<Person> people;      // most mentions in the passage first, then most verses
  std::vector<Place> places;
  bool empty() const { return events.empty() && people.empty() && places.empty(); }
};

// A query's answer, or the one line that tells why there is none.
template <typename T>
struct FactsAnswer {
  T value{};
  std::optional<QString> error;
  bool ok() const { return !error; }
};

class FactsModule {
 public:
  // Opens the file read-only; throws when it cannot be opened or its
  // module_info has no text "id".
  static std::shared_ptr<FactsModule> open(const QString& path);

  const QString& id() const { return id_; }
  db::Database& database() { return db_; }
  // Whether the people and places carry Chinese names the searches also match.
  bool hasChineseNames() const { return chineseNames_; }
  // Whether its events have Chinese titles (modules written before them have none).
  bool hasChineseEventTitles() const { return chineseEventTitles_; }
  bool isOpen() const { return db_.isOpen(); }
  // A second close does nothing.
  void close() { db_.close(); }

 private:
  friend FactsAnswer<std::vector<MapShape>> mapShapes(FactsModule& module);
  db::Database db_;
  QString id_;
  bool chineseNames_ = false;
  bool chineseEventTitles_ = false;
  std::optional<std::vector<MapShape>> shapes_;  // read once
};

// The first installed facts module (in registry order), opened once and kept
// on the controller until another comes first or none is installed; a null
// module when none is installed. A module job closes it before it changes
// module files. A module that cannot be opened gives the error (and the next
// call tries again).
FactsAnswer<std::shared_ptr<FactsModule>> openFactsModule(AppController& controller);
// Whether a facts module is installed and opens.
bool hasFactsModule(AppController& controller);

// Names containing the trimmed query (Latin letters in any case; "%", "_"
// and "!" literally), Korean, English or, where the module has them, Chinese:
// a Korean name equal to the query first, then by verse count.
FactsAnswer<std::vector<Person>> searchPeople(FactsModule& module, const QString& query, int limit = 200);
// `offset` pages through a long answer (every located place for the map).
FactsAnswer<std::vector<Place>> searchPlaces(FactsModule& module, const QString& query = {},
                                             bool withCoordinates = false, int limit = 200, int offset = 0);
// Titles containing the trimmed query, by sort key.
FactsAnswer<std::vector<BibleEvent>> searchEvents(FactsModule& module, const QString& query);

// None when no row has the id.
FactsAnswer<std::optional<Person>> personById(FactsModule& module, int id);
FactsAnswer<std::optional<Place>> placeById(FactsModule& module, int id);
FactsAnswer<std::optional<BibleEvent>> eventById(FactsModule& module, int id);

// The events whose people ("person") or places (any other kind) hold the id, by sort key.
FactsAnswer<std::vector<BibleEvent>> eventsInvolving(FactsModule& module, const QString& kind, int id);
FactsAnswer<int> mentionCount(FactsModule& module, const QString& kind, int target);
// In Bible order, at most limit.
FactsAnswer<std::vector<MentionLocation>> mentionVerses(FactsModule& module, const QString& kind, int target,
                                                         int limit);
// A whole chapter without a verse, else that verse. A list that cannot be
// read stays empty and gives the error; the other lists still come.
FactsAnswer<PassageMentions> mentionsInPassage(FactsModule& module, int book, int chapter,
                                               std::optional<int> verse = std::nullopt);
// Read once per opened module.
FactsAnswer<std::vector<MapShape>> mapShapes(FactsModule& module);

// "기원전 {0}년" for a negative year, "기원후 {0}년" otherwise, empty for none.
QString yearLabel(std::optional<int> year);
// The localised word of the eight known features (exact, case-sensitive);
// another word unchanged; none stays none.
std::optional<QString> placeFeatureLabel(const std::optional<QString>& feature);

}  // namespace tarvene

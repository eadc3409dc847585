#pragma once
// The facts module (kind "facts": people, places, events, the verses that
// mention them, map outlines) from what Debian's and npm's public data can
// honestly give: the proper names of the Strong's dictionaries, their verses
// from the Strong's tags of the King James text, the events of the harmony
// sections and of the story line, the families of the genealogies
// (facts_story.h), and the Korean and Chinese names, place positions, records
// and years this program's developers wrote in the tables beside the tool.
// The map outlines are Natural Earth's land and OpenStreetMap's waters
// (map_outlines.h).
//
// A record starts as a name as the dictionaries number it: entries of one
// kind spelled alike in the KJV (the Hebrew and the Greek Abraham, the three
// numbers of Jerusalem) make one record. The records table then tells apart
// the several people one number names where the verses do (the Marys, the
// Judases), gives the man's verses of a nation's name to the man (Israel and
// Jacob), and places of one Korean name that lie together are joined.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "module_library/map_outlines.h"
#include "module_library/module_writer.h"
#include "module_library/strongs_lexicon_writer.h"

namespace tarvene::library {

class SwordSource;

enum class FactKind { person, place };

// What one dictionary entry is, when it is a person or a place.
struct ProperName {
  std::string strong;  // "H85"
  FactKind kind = FactKind::person;
  QString dictionaryName;             // the name as the entry gives it, when the KJV tags give none
  std::optional<QString> gender;      // "Male", "Female"
  std::optional<QString> feature;     // "City", "Water", "Mountain", "Region", "Island", "Natural"
  // A man's name that is also a place's ("n-pr-m n-pr-loc"): the verses decide (placesByTheirVerses).
  bool alsoPlace = false;
};

// Each line of a written table that is neither blank nor a "#" comment, its
// fields split at tabs and trimmed, with its line number; and the message
// that names a line a reader refuses. Throws when the file cannot be read.
void forEachFactsTableLine(const QString& path, const std::function<void(const QStringList& fields, int line)>& visit);
std::string factsTableError(const QString& path, int line, const char* what);

// The correction table: Strong's number → the kind, or none for an entry that
// is neither a person nor a place.
using KindCorrections = std::map<std::string, std::optional<FactKind>>;
KindCorrections readKindCorrections(const QString& path);
inline QString factsKindsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_kinds.tsv"); }

// The people and places among the entries: a Hebrew entry by its part of
// speech (the first of "n-pr-m", "n-pr-f", "n-pr-loc"; a bare "n-pr" by what
// its meaning says), a Greek one written with a capital whose definition
// reads "Name, what it is"; adjectives of origin ("a Sidonian, i.e.
// inhabitant of Sidon"), deities and the names of God are left out.
std::optional<ProperName> hebrewProperName(const StrongsEntry& entry, const KindCorrections& corrections);
std::optional<ProperName> greekProperName(const StrongsEntry& entry, const KindCorrections& corrections);

using VerseKey = std::tuple<int, int, int>;  // book, chapter, verse

// One Strong's-tagged verse of the KJV.
struct TaggedVerse {
  VerseKey verse;
  std::vector<std::pair<std::string, std::string>> tags;  // number, word
  std::vector<std::string> gaps;  // per tag, the text before its word (CleanVerse::gaps)
  std::string text;
};

struct FactRecord {
  FactKind kind = FactKind::person;
  std::vector<std::string> strongs;  // the first is the record's key
  QString nameEn;
  std::set<VerseKey> verses;
  std::optional<QString> gender;
  std::optional<QString> feature;
  // Filled from the written tables.
  std::optional<QString> nameKo, nameZh;
  std::optional<std::pair<double, double>> at;  // latitude, longitude
  std::optional<int> birthYear, deathYear;
  const std::string& key() const { return strongs.front(); }
};

// A name that is both a man's and a place's is a place when most of the
// KJV's verses tag it after a word of place ("in Ur", "out of Ur", "unto
// Tarshish"), the man's name otherwise (the genealogies list men without one).
void placesByTheirVerses(std::vector<ProperName>& names, const std::vector<TaggedVerse>& kjv);

// The kind of a place its dictionary entry does not tell, from the words the
// KJV puts before its name ("mount Horeb", "the land of Goshen", "unto
// Hebron"): Mountain, Water, Region or City; none when no verse says.
std::optional<QString> featureFromContexts(const std::vector<QString>& wordsBefore);

// The records: each name's English spelling is the word the KJV most often
// tags with its number (the dictionary's spelling where the KJV tags none);
// names of one kind spelled alike are one record. In dictionary order, the
// Hebrew entries first.
std::vector<FactRecord> factRecords(const std::vector<ProperName>& names, const std::vector<TaggedVerse>& kjv);

// The written tables: Korean and Chinese names by record key (with the
// English name the line was written for), positions of places by key.
struct WrittenName {
  QString nameEn;
  QString ko;
  QString zh;
};
std::map<std::string, WrittenName> readFactNames(const QString& path);
struct WrittenPosition {
  QString nameEn;
  double lat = 0;
  double lon = 0;
};
std::map<std::string, WrittenPosition> readFactPositions(const QString& path);
inline QString factsNamesTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_names.tsv"); }
inline QString factsPositionsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_coordinates.tsv"); }

// The records this program's developers made or mended (facts_records.tsv):
//   record  KEY  person|place  gender or feature  English  Korean  Chinese  lat  lon
//     a record of its own (key "T" + number) for one of the several people a
//     Strong's number names, or for what the dictionaries do not tell apart;
//   verses  NUMBER  KEY  passages  unless
//     the verses of the passages where the number names that record (the
//     nation Israel's number in Genesis 32–50 is Jacob), except verses whose
//     text holds the "unless" phrase ("-" for none);
//   name  KEY  English  Korean  Chinese   names the names table lacks;
//   at  KEY  English  lat  lon [feature]   a position the coordinates table lacks;
//   feature  KEY  English  feature     the kind of a place its verses mislead about;
//   years  KEY  English  birth  death   years of the chronology ("-" unknown).
struct VerseOwner {
  std::string number;
  std::string key;
  QString passages;
  QString unless;
};
struct OwnRecords {
  std::vector<FactRecord> records;
  std::vector<VerseOwner> owners;
  std::map<std::string, WrittenName> names;
  std::map<std::string, std::pair<QString, std::pair<double, double>>> positions;
  std::map<std::string, QString> features;
  std::map<std::string, std::pair<QString, QString>> featureOverrides;  // key → English, feature
  std::map<std::string, std::tuple<QString, std::optional<int>, std::optional<int>>> years;
};
OwnRecords readOwnRecords(const QString& path);
inline QString factsEventsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_events.tsv"); }
// The events' Chinese titles, by their English ones.
inline QString factsEventsChineseTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_events_zh.tsv"); }
inline QString factsFamilyTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_family.tsv"); }
inline QString factsRecordsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_records.tsv"); }


// A river's course the waters data set lacks (the Jordan, the Nile's delta
// branches): its name and [lon, lat] points, written in facts_waters.tsv.
std::vector<std::pair<QString, std::vector<std::pair<double, double>>>> readWaterCourses(const QString& path);
inline QString factsWatersTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/facts_waters.tsv"); }

// The id a record has in its table: the number of its key, Greek numbers
// after 10000 and this program's own records after 20000, so ids stay put
// when the data is built again.
int factRecordId(const FactRecord& record);

struct FactsSources {
  QString hebrewStrongs;  // HebrewStrong.xml
  QString greekStrongs;   // strongsgreek.xml
  std::string kjvModule = "engKJV2006eb";
  QString kinds = factsKindsTable();
  QString names = factsNamesTable();
  QString positions = factsPositionsTable();
  QString outlines = worldAtlasLandFile();  // TopoJSON with the object "land"
  QString lakes = geoMapsLakesFile();        // GeoJSON
  QString rivers = geoMapsRiversFile();
  QString waterCourses = factsWatersTable();
  QString records = factsRecordsTable();
  QString events = factsEventsTable();
  QString eventsChinese = factsEventsChineseTable();
  QString family = factsFamilyTable();
  QStringList parallelPassages;  // related/parallel-passages-*.xml of the Bible-editor data
};

class FactsWriter : public ModuleWriter {
 public:
  FactsWriter(std::shared_ptr<const SwordSource> sword, FactsSources sources);
  std::string id() const override { return "facts-strongs"; }
  std::string kind() const override { return "facts"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  FactsSources sources_;
};

}  // namespace tarvene::library

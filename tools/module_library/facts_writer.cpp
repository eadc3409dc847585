#include "module_library/facts_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <map>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "module_library/osis_text.h"
#include "module_library/sword_source.h"

namespace tarvene::library {
namespace {

// What a definition says a name is. Words of a place first; the words that
// make it no person or place of its own (an adjective of origin, a deity, a
// follower of someone) before both.
const QRegularExpression& placeWords() {
  static const QRegularExpression re(
      QStringLiteral("\\b(place|places|city|cities|town|region|district|country|island|islet|river|pool|mountain|"
                     "mount|summit|peak|hill|land|province|sea|lake|valley|port|harbor|haven|brook|village|garden|"
                     "field|desert|plain|stream|well|fountain|spot|rock|capital|capitol)\\b"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& notANameWords() {
  static const QRegularExpression re(
      QStringLiteral("\\b(deity|god|goddess|idol|sacred name|inhabitants?|native|descendants?|member|clan|follower|"
                     "adherent|belonging)\\b|^i\\.e\\."),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// "a Jehudaite (or Judaite), i.e. Jew": a Hebrew entry that names a people's member.
const QRegularExpression& gentilic() {
  static const QRegularExpression re(QStringLiteral("^(an?|the) [A-Z]\\w*(ite|ites|itess|ian|ians|ene)\\b"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

std::optional<FactKind> kindFromText(const QString& text, bool checkGentilic) {
  if (notANameWords().match(text).hasMatch()) return std::nullopt;
  if (checkGentilic && gentilic().match(text).hasMatch()) return std::nullopt;
  if (placeWords().match(text).hasMatch()) return FactKind::place;
  return FactKind::person;
}

// The first item of a list like "Jehovah, the Lord." that begins with a capital.
QString firstName(QString text) {
  static const QRegularExpression parenthesis(QStringLiteral("\\([^)]*\\)"));
  static const QRegularExpression separators(QStringLiteral("[,;.]"));
  text.remove(parenthesis);
  for (const QString& item : text.split(separators)) {
    const QString name = item.trimmed();
    if (!name.isEmpty() && name.front().isUpper()) return name;
  }
  return {};
}

// The kind of place, by the first word of its description that tells one.
std::optional<QString> featureOf(const QString& description) {
  static const std::pair<const char*, const char*> kinds[] = {
      {"City", "city|cities|town|capital|capitol|village|port"},
      {"Water", "river|brook|stream|pool|lake|sea|fountain|well"},
      {"Mountain", "mountain|mount|summit|peak|hill|ridge"},
      {"Region", "region|district|country|land|province|territory"},
      {"Island", "island|islet"},
      {"Natural", "desert|valley|plain|garden"},
  };
  std::optional<QString> best;
  qsizetype at = -1;
  for (const auto& [feature, words] : kinds) {
    const QRegularExpression re(QStringLiteral("\\b(%1)\\b").arg(QLatin1String(words)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(description);
    if (m.hasMatch() && (at < 0 || m.capturedStart() < at)) {
      at = m.capturedStart();
      best = QString::fromLatin1(feature);
    }
  }
  return best;
}

std::optional<QString> greekGender(const QString& description) {
  static const QRegularExpression female(
      QStringLiteral("\\b(Israelitess|woman|female|wife|daughter|queen|girl|mother|sister|Jewess)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression male(
      QStringLiteral("\\b(Israelites?|man|king|son|brother|emperor|patriarch|prophet|apostle|priest|father|Roman|"
                     "governor|Egyptian|Greek)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  if (female.match(description).hasMatch()) return QStringLiteral("Female");
  if (male.match(description).hasMatch()) return QStringLiteral("Male");
  return std::nullopt;
}

std::optional<std::optional<FactKind>> correction(const KindCorrections& corrections, const std::string& strong) {
  auto it = corrections.find(strong);
  if (it == corrections.end()) return std::nullopt;
  return it->second;
}

// A tagged word as a name: "Jesus’" and "Sarah's" are Jesus and Sarah; a
// phrase ("Jesus’ sake"), a word in small letters or in capitals (JESUS in
// the title on the cross) names nothing.
QString taggedName(const std::string& word) {
  static const QRegularExpression possessive(QStringLiteral("(’s|'s|’|')$"));
  QString w = QString::fromStdString(word).trimmed();
  while (!w.isEmpty() && QStringLiteral(".,;:").contains(w.back())) w.chop(1);
  w.remove(possessive);
  if (w.isEmpty() || w.contains(QLatin1Char(' ')) || !w.front().isUpper()) return {};
  if (w.size() > 1 && w.toUpper() == w && w.toLower() != w) return {};
  return w;
}

std::string fieldsError(const QString& path, int line, const char* what) {
  return path.toStdString() + ":" + std::to_string(line) + ": " + what;
}

template <typename Visit>
void forEachTableLine(const QString& path, Visit visit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  int number = 0;
  while (!file.atEnd()) {
    ++number;
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    QStringList fields = line.split(QLatin1Char('\t'));
    for (QString& f : fields) f = f.trimmed();
    visit(fields, number);
  }
}

}  // namespace

KindCorrections readKindCorrections(const QString& path) {
  KindCorrections corrections;
  forEachTableLine(path, [&](const QStringList& f, int line) {
    if (f.size() < 2 || normalizeStrong(f[0].toStdString()) != f[0].toStdString() ||
        (f[1] != QLatin1String("person") && f[1] != QLatin1String("place") && f[1] != QLatin1String("-"))) {
      throw std::runtime_error(fieldsError(path, line, "a line needs a Strong's number and person, place or -"));
    }
    std::optional<FactKind> kind;
    if (f[1] == QLatin1String("person")) kind = FactKind::person;
    if (f[1] == QLatin1String("place")) kind = FactKind::place;
    if (!corrections.emplace(f[0].toStdString(), kind).second)
      throw std::runtime_error(fieldsError(path, line, "the number is corrected twice"));
  });
  return corrections;
}

std::optional<ProperName> hebrewProperName(const StrongsEntry& entry, const KindCorrections& corrections) {
  const QStringList tokens = QString::fromStdString(entry.pos).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (tokens.isEmpty() || !tokens.front().startsWith(QLatin1String("n-pr"))) return std::nullopt;
  const QString& first = tokens.front();
  std::optional<FactKind> kind;
  if (first == QLatin1String("n-pr-m") || first == QLatin1String("n-pr-f")) kind = FactKind::person;
  if (first == QLatin1String("n-pr-loc")) kind = FactKind::place;
  if (auto corrected = correction(corrections, entry.id)) {
    kind = *corrected;
  } else if (first == QLatin1String("n-pr")) {
    kind = kindFromText(entry.meaning, true);
  } else if (kind == FactKind::person) {
    static const QRegularExpression deity(QStringLiteral("\\b(deity|goddess|idol)\\b"));
    if (deity.match(entry.meaning).hasMatch()) kind.reset();
  }
  if (!kind) return std::nullopt;
  ProperName name;
  name.strong = entry.id;
  name.kind = *kind;
  name.dictionaryName = firstName(entry.usage);
  if (name.dictionaryName.isEmpty()) name.dictionaryName = firstName(entry.meaning);
  if (name.dictionaryName.isEmpty()) return std::nullopt;
  if (name.kind == FactKind::person) {
    if (first == QLatin1String("n-pr-m")) name.gender = QStringLiteral("Male");
    if (first == QLatin1String("n-pr-f")) name.gender = QStringLiteral("Female");
  } else {
    name.feature = featureOf(entry.meaning);
  }
  return name;
}

std::optional<ProperName> greekProperName(const StrongsEntry& entry, const KindCorrections& corrections) {
  if (!entry.capitalised) return std::nullopt;
  // "fishing-house; Bethsaida, a place in Palestine": the name and what it is,
  // after the etymology; Peter is "a (piece of) rock …; as a name, Petrus, an apostle".
  static const QRegularExpression lead(QStringLiteral("^(as a name, |the )"));
  static const QRegularExpression nameAndWhat(QStringLiteral("^([A-ZÆŒ][^,]*),\\s*(.*)$"));
  QRegularExpressionMatch m;
  const QStringList segments = entry.meaning.split(QLatin1Char(';'));
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    QString segment = it->trimmed();
    segment.remove(lead);
    m = nameAndWhat.match(segment);
    if (m.hasMatch()) break;
  }
  if (!m.hasMatch()) return std::nullopt;
  const QString what = m.captured(2);
  std::optional<FactKind> kind;
  if (auto corrected = correction(corrections, entry.id)) {
    kind = *corrected;
  } else {
    kind = kindFromText(what, false);
  }
  if (!kind) return std::nullopt;
  ProperName name;
  name.strong = entry.id;
  name.kind = *kind;
  name.dictionaryName = firstName(entry.usage);
  if (name.dictionaryName.isEmpty()) name.dictionaryName = firstName(m.captured(1));
  if (name.dictionaryName.isEmpty()) return std::nullopt;
  if (name.kind == FactKind::person) {
    name.gender = greekGender(what);
  } else {
    name.feature = featureOf(what);
  }
  return name;
}

std::vector<FactRecord> factRecords(const std::vector<ProperName>& names, const std::vector<TaggedVerse>& kjv) {
  // Per number: its verses and how often each spelling tags it (ties go to
  // the spelling met first).
  struct Spelling {
    int count = 0;
    size_t first = 0;
  };
  std::map<std::string, std::set<VerseKey>> verses;
  std::map<std::string, std::map<QString, Spelling>> spellings;
  size_t seen = 0;
  for (const TaggedVerse& v : kjv) {
    for (const auto& [strong, word] : v.tags) {
      verses[strong].insert(v.verse);
      const QString name = taggedName(word);
      if (name.isEmpty()) continue;
      Spelling& s = spellings[strong][name];
      if (s.count++ == 0) s.first = seen++;
    }
  }
  std::vector<FactRecord> records;
  std::map<std::pair<FactKind, QString>, size_t> byName;
  std::set<size_t> genderConflicts;
  for (const ProperName& n : names) {
    QString english = n.dictionaryName;
    if (auto it = spellings.find(n.strong); it != spellings.end()) {
      const Spelling* best = nullptr;
      for (const auto& [spelling, s] : it->second) {
        if (!best || s.count > best->count || (s.count == best->count && s.first < best->first)) {
          best = &s;
          english = spelling;
        }
      }
    }
    auto [slot, added] = byName.emplace(std::pair(n.kind, english), records.size());
    if (added) {
      FactRecord r;
      r.kind = n.kind;
      r.nameEn = english;
      r.gender = n.gender;
      r.feature = n.feature;
      records.push_back(std::move(r));
    }
    FactRecord& r = records[slot->second];
    r.strongs.push_back(n.strong);
    if (auto it = verses.find(n.strong); it != verses.end()) r.verses.insert(it->second.begin(), it->second.end());
    // An entry that says nothing leaves the gender as the others say; two
    // that disagree leave it unknown.
    if (n.gender && r.gender && *n.gender != *r.gender) genderConflicts.insert(slot->second);
    if (!r.gender) r.gender = n.gender;
    if (genderConflicts.contains(slot->second)) r.gender.reset();
    if (!r.feature) r.feature = n.feature;
  }
  return records;
}

std::map<std::string, WrittenName> readFactNames(const QString& path) {
  std::map<std::string, WrittenName> names;
  forEachTableLine(path, [&](const QStringList& f, int line) {
    if (f.size() != 4 || f[0].isEmpty() || f[1].isEmpty() || f[2].isEmpty() || f[3].isEmpty())
      throw std::runtime_error(fieldsError(path, line, "a line needs a key, the English, Korean and Chinese names"));
    if (!names.emplace(f[0].toStdString(), WrittenName{f[1], f[2], f[3]}).second)
      throw std::runtime_error(fieldsError(path, line, "the key is named twice"));
  });
  return names;
}

std::map<std::string, WrittenPosition> readFactPositions(const QString& path) {
  std::map<std::string, WrittenPosition> positions;
  forEachTableLine(path, [&](const QStringList& f, int line) {
    bool latOk = false, lonOk = false;
    const double lat = f.size() == 4 ? f[2].toDouble(&latOk) : 0;
    const double lon = f.size() == 4 ? f[3].toDouble(&lonOk) : 0;
    if (!latOk || !lonOk || std::abs(lat) > 90 || std::abs(lon) > 180)
      throw std::runtime_error(fieldsError(path, line, "a line needs a key, the English name, latitude and longitude"));
    if (!positions.emplace(f[0].toStdString(), WrittenPosition{f[1], lat, lon}).second)
      throw std::runtime_error(fieldsError(path, line, "the place is located twice"));
  });
  return positions;
}

int factRecordId(const FactRecord& record) {
  const std::string& key = record.key();
  const int number = std::stoi(key.substr(1));
  return key[0] == 'G' ? 10000 + number : number;
}

FactsWriter::FactsWriter(std::shared_ptr<const SwordSource> sword, FactsSources sources)
    : sword_(std::move(sword)), sources_(std::move(sources)) {}

ModuleDescription FactsWriter::write(const std::string& path) const {
  if (!sword_->hasModule(sources_.kjvModule)) {
    throw std::runtime_error("facts-strongs: SWORD module " + sources_.kjvModule + " is not installed");
  }
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.1.0";  // 1.1: the land and coast outlines of the map
  d.titles = {{"ko", "성경 인물·지명 (스트롱 번호)"},
              {"en", "Bible People and Places (from Strong's numbers)"},
              {"zh", "圣经人物与地名（斯特朗编号）"}};
  d.language = "ko";
  d.license = "CC BY 4.0 (Hebrew XML edition by the Open Scriptures project); public domain (dictionary and KJV)";
  d.attribution =
      "People and places: the proper names of James Strong's Hebrew and Greek dictionaries (1890, public domain; "
      "Hebrew XML edition by the Open Scriptures project, CC BY 4.0, https://github.com/openscriptures/HebrewLexicon; "
      "Greek XML edition by Ulrik Sandborg-Petersen). Their verses: the Strong's numbers of the King James Version "
      "(public domain; CrossWire Bible Society and eBible.org). The Korean and Chinese names and the approximate "
      "positions of the places were written for Tarvene by its developers. Land and coast outlines: Natural Earth "
      "(public domain, naturalearthdata.com), as the world-atlas package by Mike Bostock (ISC) encodes them.";

  const KindCorrections corrections = readKindCorrections(sources_.kinds);
  std::vector<ProperName> names;
  for (const StrongsEntry& e : readStrongsHebrew(sources_.hebrewStrongs))
    if (auto n = hebrewProperName(e, corrections)) names.push_back(std::move(*n));
  for (const StrongsEntry& e : readStrongsGreek(sources_.greekStrongs))
    if (auto n = greekProperName(e, corrections)) names.push_back(std::move(*n));

  std::vector<TaggedVerse> kjv;
  for (const RawVerse& raw : sword_->readVerses(sources_.kjvModule)) {
    CleanVerse clean = cleanOsisVerse(raw.markup);
    if (clean.text.empty() || clean.tags.empty()) continue;
    TaggedVerse v{{raw.book, raw.chapter, raw.verse}, {}};
    for (StrongTag& t : clean.tags) v.tags.emplace_back(std::move(t.strong), std::move(t.word));
    kjv.push_back(std::move(v));
  }
  const std::vector<FactRecord> records = factRecords(names, kjv);

  // The tables must name records that exist, as they were written for them:
  // a changed source would otherwise give a name to another record.
  std::map<std::string, const FactRecord*> byKey;
  for (const FactRecord& r : records) byKey.emplace(r.key(), &r);
  const std::map<std::string, WrittenName> written = readFactNames(sources_.names);
  int namedPeople = 0, namedPlaces = 0;
  for (const auto& [key, name] : written) {
    auto it = byKey.find(key);
    if (it == byKey.end() || it->second->nameEn != name.nameEn) {
      throw std::runtime_error("facts-strongs: the names table names " + key + " " + name.nameEn.toStdString() +
                               ", which is no record of that name");
    }
    ++(it->second->kind == FactKind::person ? namedPeople : namedPlaces);
  }
  const std::map<std::string, WrittenPosition> positions = readFactPositions(sources_.positions);
  for (const auto& [key, position] : positions) {
    auto it = byKey.find(key);
    if (it == byKey.end() || it->second->kind != FactKind::place || it->second->nameEn != position.nameEn ||
        !written.contains(key)) {
      throw std::runtime_error("facts-strongs: the positions table locates " + key + " " +
                               position.nameEn.toStdString() + ", which is no named place of that name");
    }
  }
  if (namedPeople < 400 || namedPlaces < 250 || positions.size() < 100) {
    throw std::runtime_error("facts-strongs: only " + std::to_string(namedPeople) + " people and " +
                             std::to_string(namedPlaces) + " places are named, " + std::to_string(positions.size()) +
                             " located");
  }

  QFile outlineFile(sources_.outlines);
  if (!outlineFile.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("facts-strongs: the map outlines " + sources_.outlines.toStdString() +
                             " are missing (scripts/setup.sh fetches world-atlas)");
  }
  const std::vector<OutlineRing> outlines =
      decodeTopoJsonOutlines(outlineFile.readAll(), QStringLiteral("land"), kBibleWorldBox);
  if (outlines.empty()) throw std::runtime_error("facts-strongs: the map outlines hold no land in the region");

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db::inTransaction(db, [&] {
    // strongs: the numbers a record is made of, for whoever reviews the data.
    db.exec(
        "CREATE TABLE people (id INTEGER PRIMARY KEY, name_en TEXT NOT NULL, name_ko TEXT NOT NULL, name_zh TEXT, "
        "gender TEXT, birth_year INTEGER, death_year INTEGER, min_year INTEGER, max_year INTEGER, verse_count INTEGER, "
        "father TEXT, mother TEXT, children TEXT, siblings TEXT, partners TEXT, strongs TEXT NOT NULL)");
    // coordinates: "approximate" beside every position this program entered.
    db.exec(
        "CREATE TABLE places (id INTEGER PRIMARY KEY, name_en TEXT NOT NULL, name_ko TEXT NOT NULL, name_zh TEXT, "
        "lat REAL, lon REAL, feature TEXT, verse_count INTEGER, comment TEXT, coordinates TEXT, "
        "strongs TEXT NOT NULL)");
    db.exec(
        "CREATE TABLE events (id INTEGER PRIMARY KEY, title_ko TEXT NOT NULL, title_en TEXT NOT NULL, "
        "start_year INTEGER, sort_key REAL, duration TEXT, people TEXT, places TEXT)");
    db.exec(
        "CREATE TABLE mentions (kind TEXT NOT NULL, target INTEGER NOT NULL, book INTEGER NOT NULL, "
        "chapter INTEGER NOT NULL, verse INTEGER NOT NULL)");
    db.exec("CREATE TABLE geo (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, points TEXT NOT NULL)");
    db::Statement person = db.prepare(
        "INSERT INTO people (id, name_en, name_ko, name_zh, gender, verse_count, strongs) VALUES (?, ?, ?, ?, ?, ?, ?)");
    db::Statement place = db.prepare(
        "INSERT INTO places (id, name_en, name_ko, name_zh, lat, lon, feature, verse_count, coordinates, strongs) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db::Statement mention = db.prepare("INSERT INTO mentions (kind, target, book, chapter, verse) VALUES (?, ?, ?, ?, ?)");
    for (const FactRecord& r : records) {
      if (r.verses.empty()) continue;  // a name the KJV never tags leads nowhere
      const int id = factRecordId(r);
      QString strongs;
      for (const std::string& s : r.strongs) strongs += (strongs.isEmpty() ? "" : " ") + QString::fromStdString(s);
      const auto name = written.find(r.key());
      const QString ko = name != written.end() ? name->second.ko : r.nameEn;
      const std::optional<QString> zh =
          name != written.end() ? std::optional(name->second.zh) : std::optional<QString>();
      const int verseCount = static_cast<int>(r.verses.size());
      if (r.kind == FactKind::person) {
        person.bindAll(id, r.nameEn, ko, zh, r.gender, verseCount, strongs).run();
        person.reset();
      } else {
        const auto at = positions.find(r.key());
        const bool located = at != positions.end();
        place
            .bindAll(id, r.nameEn, ko, zh, located ? std::optional(at->second.lat) : std::nullopt,
                     located ? std::optional(at->second.lon) : std::nullopt, r.feature, verseCount,
                     located ? std::optional<std::string_view>("approximate") : std::nullopt, strongs)
            .run();
        place.reset();
      }
      const char* kindText = r.kind == FactKind::person ? "person" : "place";
      for (const auto& [book, chapter, verse] : r.verses) {
        mention.bindAll(kindText, id, book, chapter, verse).run();
        mention.reset();
      }
    }
    db::Statement geo = db.prepare("INSERT INTO geo (kind, points) VALUES (?, ?)");
    for (const OutlineRing& ring : outlines) {
      geo.bindAll(ring.kind, outlinePointsJson(ring.points)).run();
      geo.reset();
    }
    db.exec("CREATE INDEX mentions_verse ON mentions (book, chapter, verse)");
    db.exec("CREATE INDEX mentions_target ON mentions (kind, target, book, chapter, verse)");
    writeModuleInfo(db, d,
                    {{"source", "bibledit-data HebrewStrong.xml, strongsgreek.xml; SWORD " + sources_.kjvModule + " " +
                                    sword_->configEntry(sources_.kjvModule, "Version")},
                     {"names",
                      "Korean and Chinese names of the most-mentioned people and places written for Tarvene by its "
                      "developers; other records keep their English name"},
                     {"coordinates", "approximate: modern sites' positions entered by the Tarvene developers"},
                     {"events", "none: the sources date nothing"},
                     {"kinship", "none: the sources name no family"},
                     {"geo", "Natural Earth 1:50m land (public domain) from the npm package world-atlas 2.0.2, "
                             "clipped to 5-70 E, 10-50 N; holes in the land as lakes"}});
  });
  db.close();
  return d;
}

}  // namespace tarvene::library

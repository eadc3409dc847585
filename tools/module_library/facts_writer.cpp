/*
 * Builds a SQLite module of Bible people, places, events, family ties and map outlines from
 * Strong's dictionary entries, the number-tagged KJV text and hand-written tab-separated tables.
 * Dictionary entries become ProperName values, the words before their tags in the verses settle
 * doubtful ones, and names that share a kind and an English spelling are gathered into one
 * FactRecord. FactsWriter::write lays the tables over those records and addresses them by index in
 * one vector, so the later steps depend on the order of the earlier ones. A malformed table line,
 * or a table row that names a record which does not exist under that name, throws. The database is
 * opened after the tables have been read and the records joined.
 */
#include "module_library/facts_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "module_library/facts_story.h"
#include "module_library/osis_text.h"
#include "module_library/source_text.h"
#include "module_library/sword_source.h"

namespace tarvene::library {
namespace {

// What a definition says a name is. Words of a place first; the words that
// make it no person or place of its own (an adjective of origin, a deity, a
// follower of someone) before both.
const QRegularExpression& placeWords() {
  // The pattern is compiled on the first call and shared afterwards. The word boundaries keep
  // "port" from matching inside "support", and a plural counts where it is listed: "cities"
  // matches, "rivers" does not.
  static const QRegularExpression re(
      QStringLiteral("\\b(place|places|city|cities|town|region|district|country|island|islet|river|pool|mountain|"
                     "mount|summit|peak|hill|land|province|sea|lake|valley|port|harbor|haven|brook|village|garden|"
                     "field|desert|plain|stream|well|fountain|spot|rock|capital|capitol)\\b"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// kindFromText tests these before the place words, so one of them anywhere in the text rules the
// entry out. "i.e." counts only at the very start of the text.
const QRegularExpression& notANameWords() {
  static const QRegularExpression re(
      QStringLiteral("\\b(deity|god|goddess|idol|sacred name|inhabitants?|native|descendants?|member|clan|follower|"
                     "adherent|belonging)\\b|^i\\.e\\."),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// "a Jehudaite (or Judaite), i.e. Jew": a Hebrew entry that names a people's member.
const QRegularExpression& gentilic() {
  // This pattern stays case-sensitive, because the capital after the article is what tells a
  // people's member from a common noun: without it "a white" would match through its ending "ite".
  static const QRegularExpression re(QStringLiteral("^(an?|the) [A-Z]\\w*(ite|ites|itess|ian|ians|ene)\\b"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Person is the fallback, not something the text has to prove: a text without any listed word
// gives a person. The order decides mixed texts, so "a city of the descendants of Dan" gives
// nothing, because "descendants" is met before "city" is looked for. The Hebrew caller asks for
// the gentilic test, the Greek one does not.
std::optional<FactKind> kindFromText(const QString& text, bool checkGentilic) {
  if (notANameWords().match(text).hasMatch()) return std::nullopt;
  if (checkGentilic && gentilic().match(text).hasMatch()) return std::nullopt;
  if (placeWords().match(text).hasMatch()) return FactKind::place;
  return FactKind::person;
}

// The first item of a list like "Jehovah, the Lord." that begins with a capital.
QString firstName(QString text) {
  // Parentheses go before the split, since a comma inside one would cut it in two and its tail
  // could pass for a name. An item keeps its inner spaces, so a name of two words survives whole.
  // An empty result means that no item begins with a capital, and callers then try another text or
  // drop the entry.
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
  // The earliest word in the text wins, not the earliest row of this table. In "a river near a
  // city" the City row matches first, at position 15, then the Water row matches at position 2 and
  // replaces it.
  static const std::pair<const char*, const char*> kinds[] = {
      {"City", "city|cities|town|capital|capitol|village|port"},
      {"Water", "river|brook|stream|pool|lake|sea|fountain|well"},
      {"Mountain", "mountain|mount|summit|peak|hill|ridge"},
      {"Region", "region|district|country|land|province|territory"},
      {"Island", "island|islet"},
      {"Natural", "desert|valley|plain|garden"},
  };
  std::optional<QString> best;
  // -1 means that nothing has matched yet, so the first match is taken wherever it stands.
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

// The female words are tried first, because a woman is often described through a man: "wife of the
// governor" holds a word of both lists and has to give Female. A text with neither leaves the
// gender unknown.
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

// The two optionals say different things. An empty outer one means the table has no line for the
// number and the dictionary decides; a filled outer one with an empty inner one is the table's
// "-", which says the number is neither person nor place.
std::optional<std::optional<FactKind>> correction(const KindCorrections& corrections, const std::string& strong) {
  auto it = corrections.find(strong);
  if (it == corrections.end()) return std::nullopt;
  return it->second;
}

// A tagged word as a name: "Jesus’" and "Sarah's" are Jesus and Sarah; a
// phrase ("Jesus’ sake"), a word in small letters or in capitals (JESUS in
// the title on the cross) names nothing.
QString taggedName(const std::string& word) {
  // The pattern is anchored to the end of the word, so closing punctuation has to be chopped
  // before it is applied: "Sarah's," loses its comma first and then the 's. Applied the other way
  // round, the possessive would stay.
  static const QRegularExpression possessive(QStringLiteral("(’s|'s|’|')$"));
  QString w = QString::fromStdString(word).trimmed();
  while (!w.isEmpty() && QStringLiteral(".,;:").contains(w.back())) w.chop(1);
  w.remove(possessive);
  if (w.isEmpty() || w.contains(QLatin1Char(' ')) || !w.front().isUpper()) return {};
  // A single capital letter equals its own upper case, so it is exempt from the test for words in
  // capitals.
  if (w.size() > 1 && w.toUpper() == w && w.toLower() != w) return {};
  return w;
}

// Great-circle distance by the haversine formula, on a sphere with a radius of 6371 km. The pairs
// are latitude, then longitude, in degrees. One degree of latitude comes to about 111 km, so the 5
// km limit used when places are joined is about 0.045 degree.
double distanceKm(std::pair<double, double> a, std::pair<double, double> b) {
  constexpr double rad = 3.14159265358979323846 / 180;
  const double dLat = (b.first - a.first) * rad, dLon = (b.second - a.second) * rad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.first * rad) * std::cos(b.first * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * 6371 * std::asin(std::sqrt(h));
}

}  // namespace

// Builds the text "path:line: what" and leaves the throwing to the caller.
std::string factsTableError(const QString& path, int line, const char* what) {
  return path.toStdString() + ":" + std::to_string(line) + ": " + what;
}

// Hands the data lines of a tab-separated UTF-8 table to the visitor, with blank lines and lines
// that start with # left out. An exception from the visitor ends the reading and reaches the
// caller. The visitor has to check the number of fields itself.
void forEachFactsTableLine(const QString& path, const std::function<void(const QStringList&, int)>& visit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  int number = 0;
  while (!file.atEnd()) {
    // Skipped lines are counted too, so the number in an error message is the one an editor shows.
    ++number;
    // Trimming the whole line also removes tabs at its end, so an empty last column disappears and
    // the line arrives one field short. This is why the tables need a mark such as "-" for a last
    // column without a value.
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    QStringList fields = line.split(QLatin1Char('\t'));
    for (QString& f : fields) f = f.trimmed();
    visit(fields, number);
  }
}

// Reads which numbers are to be taken as a person, as a place, or as neither, whatever their
// dictionary entry says.
KindCorrections readKindCorrections(const QString& path) {
  KindCorrections corrections;
  forEachFactsTableLine(path, [&](const QStringList& f, int line) {
    // The size is tested first, which makes f[0] and f[1] safe to read. The number must already be
    // in its normalized form, because it is later compared as plain text with the ids of the
    // entries; another spelling would silently correct nothing. Columns after the second are
    // ignored.
    if (f.size() < 2 || normalizeStrong(f[0].toStdString()) != f[0].toStdString() ||
        (f[1] != QLatin1String("person") && f[1] != QLatin1String("place") && f[1] != QLatin1String("-"))) {
      throw std::runtime_error(factsTableError(path, line, "a line needs a Strong's number and person, place or -"));
    }
    // For "-" the kind stays empty and is stored that way, which correction() keeps apart from a
    // number that is not listed.
    std::optional<FactKind> kind;
    if (f[1] == QLatin1String("person")) kind = FactKind::person;
    if (f[1] == QLatin1String("place")) kind = FactKind::place;
    // emplace changes nothing when the number is already there, so its result shows a duplicate.
    if (!corrections.emplace(f[0].toStdString(), kind).second)
      throw std::runtime_error(factsTableError(path, line, "the number is corrected twice"));
  });
  return corrections;
}

// Turns a Hebrew entry into a name, or into nothing when it is no proper noun, is judged to be
// neither person nor place, or has no capitalised word to serve as a name. The first
// part-of-speech token sets the kind; a later "n-pr-loc" on a person's entry only marks it as
// possibly a place, for placesByTheirVerses to settle.
std::optional<ProperName> hebrewProperName(const StrongsEntry& entry, const KindCorrections& corrections) {
  const QStringList tokens = QString::fromStdString(entry.pos).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (tokens.isEmpty() || !tokens.front().startsWith(QLatin1String("n-pr"))) return std::nullopt;
  const QString& first = tokens.front();
  std::optional<FactKind> kind;
  if (first == QLatin1String("n-pr-m") || first == QLatin1String("n-pr-f")) kind = FactKind::person;
  if (first == QLatin1String("n-pr-loc")) kind = FactKind::place;
  // A correction goes before everything the entry says. If it is "-", the kind becomes empty here
  // and the entry is dropped below. A bare "n-pr" gives no kind by itself, so the wording of the
  // meaning decides.
  if (auto corrected = correction(corrections, entry.id)) {
    kind = *corrected;
  } else if (first == QLatin1String("n-pr")) {
    kind = kindFromText(entry.meaning, true);
  } else if (kind == FactKind::person) {
    // For an entry already marked as a man or a woman just these three words exclude it. The wider
    // list in notANameWords would also drop a person described as "a descendant of Levi".
    static const QRegularExpression deity(QStringLiteral("\\b(deity|goddess|idol)\\b"));
    if (deity.match(entry.meaning).hasMatch()) kind.reset();
  }
  if (!kind) return std::nullopt;
  ProperName name;
  name.strong = entry.id;
  name.kind = *kind;
  // The usage text is asked before the meaning. This name is a fallback for the English spelling,
  // since factRecords prefers the spelling found in the verses.
  name.dictionaryName = firstName(entry.usage);
  if (name.dictionaryName.isEmpty()) name.dictionaryName = firstName(entry.meaning);
  if (name.dictionaryName.isEmpty()) return std::nullopt;
  if (name.kind == FactKind::person) {
    if (first == QLatin1String("n-pr-m")) name.gender = QStringLiteral("Male");
    if (first == QLatin1String("n-pr-f")) name.gender = QStringLiteral("Female");
    // A corrected number is not put to the vote, or the verses could overturn the table. The
    // feature is set provisionally beside the gender; placesByTheirVerses later drops one of the
    // two.
    name.alsoPlace = !correction(corrections, entry.id) && tokens.contains(QStringLiteral("n-pr-loc"));
    if (name.alsoPlace) name.feature = featureOf(entry.meaning);
  } else {
    name.feature = featureOf(entry.meaning);
  }
  return name;
}

// Guesses the kind of a place from the words that stand before its name in the verses. A context
// casts one vote at most, and it counts by its last words: "the mount of" votes Mountain, while a
// text that ends in another word casts no vote. No votes at all give no feature.
std::optional<QString> featureFromContexts(const std::vector<QString>& wordsBefore) {
  static const std::pair<const char*, const char*> kinds[] = {
      {"Mountain", "\\b(mount|mountain|hill)( of)?$"},
      {"Water", "\\b(river|brook|sea|waters|pool|fountain|well)( of)?$"},
      {"Region", "\\b(land|country|coasts|borders|plain|province|wilderness|tribe|children|valley)( of)?$"},
      {"City", "\\b(city|cities|gate|gates|walls|king|men|inhabitants|in|to|from|unto|at|into|toward|out of)( of)?$"},
  };
  std::map<QString, int> votes;
  for (const QString& before : wordsBefore) {
    const QString text = before.trimmed();
    for (const auto& [feature, words] : kinds) {
      const QRegularExpression re(QString::fromLatin1(words), QRegularExpression::CaseInsensitiveOption);
      if (re.match(text).hasMatch()) {
        ++votes[QString::fromLatin1(feature)];
        break;
      }
    }
  }
  // operator[] creates the missing counters at zero, so kinds without a vote can be added and
  // compared without a lookup test.
  const int total = votes[QStringLiteral("Mountain")] + votes[QStringLiteral("Water")] +
                    votes[QStringLiteral("Region")] + votes[QStringLiteral("City")];
  if (total == 0) return std::nullopt;
  // A mountain or a river is named so now and then; a land is a land more often than a town.
  if (votes[QStringLiteral("Mountain")] * 4 >= total) return QStringLiteral("Mountain");
  // A quarter of the votes is enough for a mountain or a water, and Mountain is asked first. With
  // 2 Mountain and 6 City votes, 2 * 4 reaches the total of 8 and the answer is Mountain; with 1
  // and 7 it is not reached and the test moves on.
  if (votes[QStringLiteral("Water")] * 4 >= total) return QStringLiteral("Water");
  // Half as many votes as City are enough for Region: 2 against 4 gives Region, 1 against 4 gives
  // City. Both counts cannot be zero here, because Mountain or Water would then hold at least half
  // of the total and have returned already.
  if (votes[QStringLiteral("Region")] * 2 >= votes[QStringLiteral("City")]) return QStringLiteral("Region");
  return QStringLiteral("City");
}

// Settles the names that the dictionary marks as both person and place, by the words before their
// tags in the KJV. This has to run before factRecords, which groups by kind.
void placesByTheirVerses(std::vector<ProperName>& names, const std::vector<TaggedVerse>& kjv) {
  static const QRegularExpression placeWord(
      QStringLiteral("\\b(in|to|from|unto|at|toward|into|through|near|city|land|mount|city of|land of|wilderness of|out of)$"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression manWord(QStringLiteral("\\b(son|sons|daughter|children|of the sons)\\s+of$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // The map is filled with the doubtful numbers first, so the search in the verse loop passes over
  // the tags of all other numbers.
  std::map<std::string, std::pair<int, int>> votes;  // number → place, man
  for (const ProperName& n : names)
    if (n.alsoPlace) votes[n.strong];
  for (const TaggedVerse& v : kjv) {
    // gaps[i] holds the words before tag i, so the two lists are walked together and the loop
    // stops at the end of the shorter one.
    for (size_t i = 0; i < v.tags.size() && i < v.gaps.size(); ++i) {
      auto it = votes.find(v.tags[i].first);
      if (it == votes.end()) continue;
      const QString before = QString::fromStdString(v.gaps[i]).trimmed();
      if (placeWord.match(before).hasMatch() && !manWord.match(before).hasMatch()) {
        ++it->second.first;
      } else {
        ++it->second.second;
      }
    }
  }
  for (ProperName& n : names) {
    if (!n.alsoPlace) continue;
    // The entry exists for each name that gets this far, because the map was seeded with the same
    // condition.
    const auto [place, man] = votes[n.strong];
    // A place needs a strict majority; a tie, or no occurrence at all, leaves a person. With 3
    // place votes and 3 others the name stays a person. The losing side's detail is cleared, so a
    // place keeps no gender and a person keeps no feature.
    if (place > man) {
      n.kind = FactKind::place;
      n.gender.reset();
    } else {
      n.feature.reset();
    }
  }
}

// Turns a capitalised Greek entry into a name. In "fishing-house; Bethsaida, a place in Palestine"
// the last segment gives the name Bethsaida and the description "a place in Palestine". The word
// "place" makes it a place, but featureOf knows no such word, so its feature stays empty until the
// verse contexts are asked.
std::optional<ProperName> greekProperName(const StrongsEntry& entry, const KindCorrections& corrections) {
  if (!entry.capitalised) return std::nullopt;
  // "fishing-house; Bethsaida, a place in Palestine": the name and what it is,
  // after the etymology; Peter is "a (piece of) rock …; as a name, Petrus, an apostle".
  static const QRegularExpression lead(QStringLiteral("^(as a name, |the )"));
  // The name runs to the first comma and must begin with a capital, where Æ and Œ count as well. A
  // segment without a comma, such as "fishing-house", is no match.
  static const QRegularExpression nameAndWhat(QStringLiteral("^([A-ZÆŒ][^,]*),\\s*(.*)$"));
  QRegularExpressionMatch m;
  const QStringList segments = entry.meaning.split(QLatin1Char(';'));
  // The segments are tried from the last to the first, because the etymology stands at the front
  // and a capitalised word in it could be taken for the name.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    QString segment = it->trimmed();
    // Without this, "as a name, Petrus, an apostle" would begin with a small letter and fail the
    // pattern.
    segment.remove(lead);
    m = nameAndWhat.match(segment);
    if (m.hasMatch()) break;
  }
  if (!m.hasMatch()) return std::nullopt;
  // The kind, gender and feature are judged by the words after the name alone, so words in the
  // etymology cannot decide them.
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

// Works in two passes. The verses are first tallied per number; then the names are grouped by kind
// and English spelling, so two numbers for one spelling share a record, while a person and a place
// of the same spelling stay apart. Records keep the order in which the names arrive.
std::vector<FactRecord> factRecords(const std::vector<ProperName>& names, const std::vector<TaggedVerse>& kjv) {
  // Per number: its verses and how often each spelling tags it (ties go to
  // the spelling met first).
  struct Spelling {
    // count is how often the spelling tags the number. first is its rank among all spellings in
    // order of first appearance, and is used to break ties.
    int count = 0;
    size_t first = 0;
  };
  std::map<std::string, std::set<VerseKey>> verses;
  std::map<std::string, std::map<QString, Spelling>> spellings;
  size_t seen = 0;
  for (const TaggedVerse& v : kjv) {
    for (const auto& [strong, word] : v.tags) {
      verses[strong].insert(v.verse);
      // The verse has been recorded by now, so a tag on a phrase or a small-letter word still
      // counts as a mention, though it offers no spelling.
      const QString name = taggedName(word);
      if (name.isEmpty()) continue;
      Spelling& s = spellings[strong][name];
      // The increment returns the old count, so the rank is set just once, when the spelling is
      // first met for this number.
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
        // The map runs through the spellings in sorted order, so without the comparison of ranks a
        // tie would go to the one that sorts first.
        if (!best || s.count > best->count || (s.count == best->count && s.first < best->first)) {
          best = &s;
          english = spelling;
        }
      }
    }
    // records.size() is the index that the new record will get if the pair is new. If the pair
    // exists, emplace ignores that value and the slot points at the earlier record.
    auto [slot, added] = byName.emplace(std::pair(n.kind, english), records.size());
    if (added) {
      FactRecord r;
      r.kind = n.kind;
      r.nameEn = english;
      r.gender = n.gender;
      r.feature = n.feature;
      records.push_back(std::move(r));
    }
    // The reference is taken after the push_back, which may move the whole vector.
    FactRecord& r = records[slot->second];
    r.strongs.push_back(n.strong);
    if (auto it = verses.find(n.strong); it != verses.end()) r.verses.insert(it->second.begin(), it->second.end());
    // An entry that says nothing leaves the gender as the others say; two
    // that disagree leave it unknown.
    if (n.gender && r.gender && *n.gender != *r.gender) genderConflicts.insert(slot->second);
    // The order of these steps matters for three entries such as Male, Female, Male. The second
    // marks the conflict and clears the gender, the third fills the empty field again here, and
    // the next line clears it once more, because the conflict is remembered.
    if (!r.gender) r.gender = n.gender;
    if (genderConflicts.contains(slot->second)) r.gender.reset();
    // The first entry that knows a feature sets it; later ones do not replace it.
    if (!r.feature) r.feature = n.feature;
  }
  return records;
}

// Reads the key, English, Korean and Chinese columns. All four have to be filled, and a key may
// appear once. The English name is kept so that write can check that the key still means the same
// record.
std::map<std::string, WrittenName> readFactNames(const QString& path) {
  std::map<std::string, WrittenName> names;
  forEachFactsTableLine(path, [&](const QStringList& f, int line) {
    if (f.size() != 4 || f[0].isEmpty() || f[1].isEmpty() || f[2].isEmpty() || f[3].isEmpty())
      throw std::runtime_error(factsTableError(path, line, "a line needs a key, the English, Korean and Chinese names"));
    if (!names.emplace(f[0].toStdString(), WrittenName{f[1], f[2], f[3]}).second)
      throw std::runtime_error(factsTableError(path, line, "the key is named twice"));
  });
  return names;
}

// Reads the key, English name, latitude and longitude, in decimal degrees.
std::map<std::string, WrittenPosition> readFactPositions(const QString& path) {
  std::map<std::string, WrittenPosition> positions;
  forEachFactsTableLine(path, [&](const QStringList& f, int line) {
    // With a wrong number of columns the flags stay false, so that case ends in the same error as
    // a number that cannot be read.
    bool latOk = false, lonOk = false;
    const double lat = f.size() == 4 ? f[2].toDouble(&latOk) : 0;
    const double lon = f.size() == 4 ? f[3].toDouble(&lonOk) : 0;
    if (!latOk || !lonOk || std::abs(lat) > 90 || std::abs(lon) > 180)
      throw std::runtime_error(factsTableError(path, line, "a line needs a key, the English name, latitude and longitude"));
    if (!positions.emplace(f[0].toStdString(), WrittenPosition{f[1], lat, lon}).second)
      throw std::runtime_error(factsTableError(path, line, "the place is located twice"));
  });
  return positions;
}

// Gives a record an id that is derived from its key alone, so it does not depend on the order of
// the records. H85 becomes 85, G11 becomes 10011 and T3 becomes 20003. The ranges stay apart as
// long as Hebrew and Greek numbers are below 10000.
int factRecordId(const FactRecord& record) {
  const std::string& key = record.key();
  const int number = std::stoi(key.substr(1));
  if (key[0] == 'T') return 20000 + number;
  return key[0] == 'G' ? 10000 + number : number;
}

// Reads the mixed table of this program's own records. The first field of a line names its type
// and fixes how many columns it needs. Whether the keys exist among the records is not known here;
// write checks that later.
OwnRecords readOwnRecords(const QString& path) {
  OwnRecords own;
  auto position = [&](const QString& lat, const QString& lon, int line) {
    bool latOk = false, lonOk = false;
    const double a = lat.toDouble(&latOk), b = lon.toDouble(&lonOk);
    if (!latOk || !lonOk || std::abs(a) > 90 || std::abs(b) > 180)
      throw std::runtime_error(factsTableError(path, line, "the position is no latitude and longitude"));
    return std::pair(a, b);
  };
  // "-" stands for an unknown year and gives an empty value; other text must be a whole number,
  // which may be negative.
  auto year = [&](const QString& text, int line) -> std::optional<int> {
    if (text == QLatin1String("-")) return std::nullopt;
    bool ok = false;
    const int y = text.toInt(&ok);
    if (!ok) throw std::runtime_error(factsTableError(path, line, "the year is no whole number"));
    return y;
  };
  // The digits after the T are required because factRecordId converts the rest of the key to a
  // number.
  static const QRegularExpression ownKey(QStringLiteral("^T\\d+$"));
  forEachFactsTableLine(path, [&](const QStringList& f, int line) {
    const QString what = f.value(0);
    if (what == QLatin1String("record")) {
      if (f.size() != 9 || !ownKey.match(f[1]).hasMatch() ||
          (f[2] != QLatin1String("person") && f[2] != QLatin1String("place")) || f[4].isEmpty() || f[5].isEmpty() ||
          f[6].isEmpty())
        throw std::runtime_error(factsTableError(path, line, "a record needs a key T1…, person or place, gender or "
                                                         "feature, English, Korean and Chinese names, lat, lon"));
      FactRecord r;
      r.strongs = {f[1].toStdString()};
      r.kind = f[2] == QLatin1String("person") ? FactKind::person : FactKind::place;
      // The conditional yields the field itself, not a copy: the column goes to the gender for a
      // person and to the feature for a place.
      if (f[3] != QLatin1String("-")) (r.kind == FactKind::person ? r.gender : r.feature) = f[3];
      r.nameEn = f[4];
      r.nameKo = f[5];
      r.nameZh = f[6];
      // The latitude column alone decides whether there is a position. With "-" there, the
      // longitude column must be present but is not read.
      if (f[7] != QLatin1String("-")) r.at = position(f[7], f[8], line);
      for (const FactRecord& other : own.records)
        if (other.key() == r.key()) throw std::runtime_error(factsTableError(path, line, "the key is made twice"));
      own.records.push_back(std::move(r));
    } else if (what == QLatin1String("verses")) {
      if (f.size() != 5 || f[1].isEmpty() || f[2].isEmpty() || f[3].isEmpty())
        throw std::runtime_error(factsTableError(path, line, "a verses line needs a number, a key, passages, unless"));
      // Lines are added without a test for duplicates, because one number may be given to several
      // records, even in the same verse. A "-" in the last column becomes an empty string, which
      // resolveAll reads as no condition.
      own.owners.push_back({f[1].toStdString(), f[2].toStdString(), f[3],
                            f[4] == QLatin1String("-") ? QString() : f[4]});
    } else if (what == QLatin1String("name")) {
      // The insertion is part of the condition, but it runs after the tests before it have passed,
      // so the fields it reads exist. Here and in the branches below, one error therefore covers
      // both a malformed line and a repeated key.
      if (f.size() != 5 || f[2].isEmpty() || f[3].isEmpty() || f[4].isEmpty() ||
          !own.names.emplace(f[1].toStdString(), WrittenName{f[2], f[3], f[4]}).second)
        throw std::runtime_error(factsTableError(path, line, "a name line needs a key once, English, Korean, Chinese"));
    } else if (what == QLatin1String("at")) {
      if ((f.size() != 5 && f.size() != 6) ||
          !own.positions.emplace(f[1].toStdString(), std::pair(f[2], position(f[3], f[4], line))).second)
        throw std::runtime_error(factsTableError(path, line, "an at line needs a key once, English, lat, lon, feature"));
      // The sixth column is optional and is kept apart from the position. write applies it without
      // a further lookup test, relying on the key having passed through an at line.
      if (f.size() == 6) own.features.emplace(f[1].toStdString(), f[5]);
    } else if (what == QLatin1String("feature")) {
      if (f.size() != 4 || f[3].isEmpty() || !own.featureOverrides.emplace(f[1].toStdString(), std::pair(f[2], f[3])).second)
        throw std::runtime_error(factsTableError(path, line, "a feature line needs a key once, English, feature"));
    } else if (what == QLatin1String("years")) {
      if (f.size() != 5 ||
          !own.years.emplace(f[1].toStdString(), std::tuple(f[2], year(f[3], line), year(f[4], line))).second)
        throw std::runtime_error(factsTableError(path, line, "a years line needs a key once, English, birth, death"));
    } else {
      throw std::runtime_error(factsTableError(path, line, "a line is record, verses, name, at, feature or years"));
    }
  });
  return own;
}

// Reads named lines of points written as "lon,lat" and separated by spaces. Longitude comes first
// here, the reverse of the position tables.
std::vector<std::pair<QString, std::vector<std::pair<double, double>>>> readWaterCourses(const QString& path) {
  std::vector<std::pair<QString, std::vector<std::pair<double, double>>>> courses;
  forEachFactsTableLine(path, [&](const QStringList& f, int line) {
    std::vector<std::pair<double, double>> points;
    for (const QString& p : f.value(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QStringList xy = p.split(QLatin1Char(','));
      bool a = false, b = false;
      // value(1) gives an empty string when the comma is missing, and its conversion fails, so the
      // point is refused rather than read out of range.
      const double lon = xy.value(0).toDouble(&a), lat = xy.value(1).toDouble(&b);
      if (xy.size() != 2 || !a || !b) throw std::runtime_error(factsTableError(path, line, "a point is no lon,lat"));
      points.emplace_back(lon, lat);
    }
    // A line without a second column reaches this test with no points and is refused here as well.
    if (f.size() != 2 || points.size() < 2)
      throw std::runtime_error(factsTableError(path, line, "a course needs its name and two points or more"));
    courses.emplace_back(f[0], std::move(points));
  });
  return courses;
}

FactsWriter::FactsWriter(std::shared_ptr<const SwordSource> sword, FactsSources sources)
    : sword_(std::move(sword)), sources_(std::move(sources)) {}

// Writes the whole module to path and returns the description stored in it. The steps build on
// each other: kinds are settled before names are grouped, verses are shared out before places are
// joined, and places are joined before events and families take ids, since an id may belong only
// to a record that will be written.
ModuleDescription FactsWriter::write(const std::string& path) const {
  if (!sword_->hasModule(sources_.kjvModule)) {
    throw std::runtime_error("facts-strongs: SWORD module " + sources_.kjvModule + " is not installed");
  }
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.2.0";  // 1.1: the land and coast outlines of the map; 1.2: events, families, waters
  d.titles = {{"ko", "성경 인물·지명 (스트롱 번호)"},
              {"en", "Bible People and Places (from Strong's numbers)"},
              {"zh", "圣经人物与地名（斯特朗编号）"}};
  d.language = "ko";
  d.license =
      "CC BY 4.0 (Hebrew XML edition by the Open Scriptures project); GPL-3.0+ (harmony sections of bibledit-data); "
      "ODbL (lakes and rivers, OpenStreetMap contributors); public domain (dictionary, KJV, chronology)";
  d.attribution =
      "People and places: the proper names of James Strong's Hebrew and Greek dictionaries (1890, public domain; "
      "Hebrew XML edition by the Open Scriptures project, CC BY 4.0, https://github.com/openscriptures/HebrewLexicon; "
      "Greek XML edition by Ulrik Sandborg-Petersen). Their verses: the Strong's numbers of the King James Version "
      "(public domain; CrossWire Bible Society and eBible.org). The Korean and Chinese names and the approximate "
      "positions of the places were written for Tarvene by its developers. Land and coast outlines: Natural Earth "
      "(public domain, naturalearthdata.com), as the world-atlas package by Mike Bostock (ISC) encodes them. Lakes "
      "and rivers: (c) OpenStreetMap contributors, ODbL 1.0 (openstreetmap.org/copyright), as the @geo-maps packages "
      "by Simone Primarosa give them. Events: the harmony sections of the Bible-editor data (bibledit-data, "
      "GPL-3.0+) and a story line written for Tarvene by its developers, dated after James Ussher's Annals of the "
      "World (1658, public domain). Families: the genealogies of the KJV, checked by a table written for Tarvene.";

  const KindCorrections corrections = readKindCorrections(sources_.kinds);
  // The Hebrew entries go in first, so when a Hebrew and a Greek number share a record, the Hebrew
  // one leads its list.
  std::vector<ProperName> names;
  for (const StrongsEntry& e : readStrongsHebrew(sources_.hebrewStrongs))
    if (auto n = hebrewProperName(e, corrections)) names.push_back(std::move(*n));
  for (const StrongsEntry& e : readStrongsGreek(sources_.greekStrongs))
    if (auto n = greekProperName(e, corrections)) names.push_back(std::move(*n));

  std::vector<TaggedVerse> kjv;
  // Holds each verse that has text, tagged or not, for resolving the passages in the tables. The
  // kjv list holds just the tagged ones, so a verse can be known here and still be absent from
  // kjvIndex.
  std::set<VerseKey> known;
  for (const RawVerse& raw : sword_->readVerses(sources_.kjvModule)) {
    CleanVerse clean = cleanOsisVerse(raw.markup);
    if (clean.text.empty()) continue;
    known.emplace(raw.book, raw.chapter, raw.verse);
    if (clean.tags.empty()) continue;
    TaggedVerse v{{raw.book, raw.chapter, raw.verse}, {}, std::move(clean.gaps), std::move(clean.text)};
    for (StrongTag& t : clean.tags) v.tags.emplace_back(std::move(t.strong), std::move(t.word));
    kjv.push_back(std::move(v));
  }
  std::map<VerseKey, size_t> kjvIndex;
  for (size_t i = 0; i < kjv.size(); ++i) kjvIndex.emplace(kjv[i].verse, i);

  // This comes first because the kind is part of the key under which factRecords groups the names.
  placesByTheirVerses(names, kjv);
  std::vector<FactRecord> records = factRecords(names, kjv);
  // Filled before the program's own records are added, so a number leads to a record from the
  // dictionaries here. An own record is reached through a verses line instead.
  std::map<std::string, size_t> recordOfNumber;
  for (size_t i = 0; i < records.size(); ++i)
    for (const std::string& s : records[i].strongs) recordOfNumber.emplace(s, i);

  // This program's own records and the verses where a number names one of them.
  const OwnRecords own = readOwnRecords(sources_.records);
  std::map<std::string, size_t> indexOfKey;
  for (size_t i = 0; i < records.size(); ++i) indexOfKey.emplace(records[i].key(), i);
  for (const FactRecord& r : own.records) {
    indexOfKey.emplace(r.key(), records.size());
    records.push_back(r);
  }
  // One verses line of the table in resolved form: where it applies, the words whose presence in
  // the verse cancels it, and the index of the record it gives the verse to.
  struct Owner {
    std::set<VerseKey> verses;
    QString unless;
    size_t target = 0;
  };
  std::map<std::string, std::vector<Owner>> owners;
  for (const VerseOwner& o : own.owners) {
    // Both ends are checked: the key must be a record, and the number must already name one, so
    // that it has a meaning outside the listed verses.
    auto target = indexOfKey.find(o.key);
    if (target == indexOfKey.end() || !recordOfNumber.contains(o.number))
      throw std::runtime_error("facts-strongs: the records table gives verses of " + o.number + " to " + o.key +
                               ", which is no record or number");
    const std::vector<VerseKey> verses = passageVerses(o.passages, known);
    owners[o.number].push_back({{verses.begin(), verses.end()}, o.unless, target->second});
    FactRecord& r = records[target->second];
    // The number is added to the list of the new owner, but recordOfNumber is left alone: outside
    // the listed verses the number still names its own record.
    if (std::find(r.strongs.begin(), r.strongs.end(), o.number) == r.strongs.end()) r.strongs.push_back(o.number);
  }
  // Every record a number names in a verse: the records the table gives it
  // there (several when the verse names two Marys), else the number's own.
  auto resolveAll = [&](const std::string& number, const TaggedVerse& v) {
    // One fitting owner is enough to shut out the number's own record in that verse. An owner
    // whose "unless" words occur in the verse, in capitals or small letters, does not fit; if no
    // other does, the number falls back to its own record.
    std::vector<size_t> found;
    if (auto it = owners.find(number); it != owners.end()) {
      for (const Owner& o : it->second) {
        if (o.verses.contains(v.verse) &&
            (o.unless.isEmpty() || !QString::fromStdString(v.text).contains(o.unless, Qt::CaseInsensitive)))
          found.push_back(o.target);
      }
    }
    if (found.empty())
      if (auto it = recordOfNumber.find(number); it != recordOfNumber.end()) found.push_back(it->second);
    return found;
  };
  // For callers that need one answer: where a verse names several records, the one whose line
  // stands first in the table is taken.
  auto resolve = [&](const std::string& number, const TaggedVerse& v) -> std::optional<size_t> {
    const std::vector<size_t> found = resolveAll(number, v);
    if (found.empty()) return std::nullopt;
    return found.front();
  };
  // The verses from factRecords followed the numbers alone. They are gathered anew through
  // resolveAll, so a verse given to one record is no longer counted for another. A record that
  // loses all its verses this way is not written.
  for (FactRecord& r : records) r.verses.clear();
  std::map<size_t, std::vector<QString>> placeContexts;  // a place without its kind: the words before its name
  for (const TaggedVerse& v : kjv) {
    for (size_t t = 0; t < v.tags.size(); ++t) {
      for (size_t i : resolveAll(v.tags[t].first, v)) {
        // A set, so a name tagged twice in one verse counts as one mention.
        records[i].verses.insert(v.verse);
        // The word before the name: untagged ("unto Hebron"), or a tagged one
        // of the Greek ("in" of "in Capernaum" carries its own number).
        if (records[i].kind == FactKind::place && !records[i].feature && t < v.gaps.size())
          placeContexts[i].push_back(QString::fromStdString((t > 0 ? v.tags[t - 1].second + " " : std::string()) +
                                                            v.gaps[t]));
      }
    }
  }
  // The features are set after the whole pass. Setting one during it would stop the collecting at
  // the first verse, since only places without a feature are collected.
  for (const auto& [i, contexts] : placeContexts) records[i].feature = featureFromContexts(contexts);

  // The tables must name records that exist, as they were written for them:
  // a changed source would otherwise give a name to another record.
  std::map<std::string, FactRecord*> byKey;
  // These are pointers into the vector, so nothing may be added to records from here on.
  for (FactRecord& r : records) byKey.emplace(r.key(), &r);
  const std::map<std::string, WrittenName> written = readFactNames(sources_.names);
  int namedPeople = 0, namedPlaces = 0;
  // The English name must match as well as the key, because a key alone would still be found if
  // the record behind it had changed its name.
  auto nameRecord = [&](const std::string& key, const WrittenName& name, const char* table) {
    auto it = byKey.find(key);
    if (it == byKey.end() || it->second->nameEn != name.nameEn) {
      throw std::runtime_error(std::string("facts-strongs: the ") + table + " names " + key + " " +
                               name.nameEn.toStdString() + ", which is no record of that name");
    }
    it->second->nameKo = name.ko;
    it->second->nameZh = name.zh;
  };
  for (const auto& [key, name] : written) {
    nameRecord(key, name, "names table");
    // The conditional picks the counter to raise. Names from the records table do not count
    // towards the minimum tested below.
    ++(byKey[key]->kind == FactKind::person ? namedPeople : namedPlaces);
  }
  // The names table wins: for a key in both tables, the line of the records table is passed over.
  for (const auto& [key, name] : own.names)
    if (!written.contains(key)) nameRecord(key, name, "records table");
  const std::map<std::string, WrittenPosition> positions = readFactPositions(sources_.positions);
  // Asks for a Korean name too, so it has to run after the names have been set.
  auto locate = [&](const std::string& key, const QString& nameEn, double lat, double lon, const char* table) {
    auto it = byKey.find(key);
    if (it == byKey.end() || it->second->kind != FactKind::place || it->second->nameEn != nameEn ||
        !it->second->nameKo) {
      throw std::runtime_error(std::string("facts-strongs: the ") + table + " locates " + key + " " +
                               nameEn.toStdString() + ", which is no named place of that name");
    }
    it->second->at = std::pair(lat, lon);
  };
  for (const auto& [key, position] : positions) locate(key, position.nameEn, position.lat, position.lon, "positions table");
  for (const auto& [key, position] : own.positions)
    if (!positions.contains(key)) locate(key, position.first, position.second.first, position.second.second, "records table");
  // Each of these keys came with an at line, so it was found by one of the two loops above, either
  // as a line of the positions table or as one of its own. The lookup therefore cannot create an
  // empty pointer here.
  for (const auto& [key, feature] : own.features) byKey[key]->feature = feature;
  // Runs last of the steps that set a feature, so it replaces what the dictionary, the verse
  // contexts or an at line gave.
  for (const auto& [key, feature] : own.featureOverrides) {
    auto it = byKey.find(key);
    if (it == byKey.end() || it->second->kind != FactKind::place || it->second->nameEn != feature.first)
      throw std::runtime_error("facts-strongs: the records table gives a kind to " + key + ", which is no place of that name");
    it->second->feature = feature.second;
  }
  for (const auto& [key, years] : own.years) {
    auto it = byKey.find(key);
    if (it == byKey.end() || it->second->kind != FactKind::person || it->second->nameEn != std::get<0>(years))
      throw std::runtime_error("facts-strongs: the records table dates " + key + ", which is no person of that name");
    // Both years are set together, and a "-" in the table leaves that one empty.
    it->second->birthYear = std::get<1>(years);
    it->second->deathYear = std::get<2>(years);
  }
  // Minimum sizes that stop the build when a table has been cut short. Just the names and
  // positions tables are counted, not the additions from the records table.
  if (namedPeople < 400 || namedPlaces < 250 || positions.size() < 100) {
    throw std::runtime_error("facts-strongs: only " + std::to_string(namedPeople) + " people and " +
                             std::to_string(namedPlaces) + " places are named, " + std::to_string(positions.size()) +
                             " located");
  }

  // One place, one record: the Hebrew and the Greek spelling of a town
  // (Zidon and Sidon) and two numbers of one site are joined when they bear
  // one Korean name and do not lie apart.
  std::vector<size_t> survivor(records.size());
  // An entry that holds its own index stands for itself; after a join it holds the index of the
  // record that took it in. One step is always enough, because a record joins only an earlier one
  // of its group that is itself a survivor.
  for (size_t i = 0; i < records.size(); ++i) survivor[i] = i;
  std::map<QString, std::vector<size_t>> placesByName;
  // People are left out, and so are places without a Korean name or without verses, which gives
  // them nothing to be joined by.
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].kind == FactKind::place && records[i].nameKo && !records[i].verses.empty())
      placesByName[*records[i].nameKo].push_back(i);
  for (const auto& [nameKo, group] : placesByName) {
    for (size_t a = 0; a < group.size(); ++a) {
      FactRecord& first = records[group[a]];
      if (survivor[group[a]] != group[a]) continue;
      for (size_t b = a + 1; b < group.size(); ++b) {
        FactRecord& other = records[group[b]];
        if (survivor[group[b]] != group[b]) continue;
        // False when either position is missing, so two Hebrew places of one name with an
        // unlocated one among them stay apart.
        const bool near = first.at && other.at && distanceKm(*first.at, *other.at) < 5;
        // A Hebrew and a Greek record join unless both are located 5 km or more apart: one
        // unlocated, or 3 km between them, joins; 40 km does not. Two Hebrew records, or a pair
        // with one of the program's own, need the measured nearness.
        const bool bothTestaments = (first.key()[0] == 'H') != (other.key()[0] == 'H') && first.key()[0] != 'T' &&
                                    other.key()[0] != 'T' && (!first.at || !other.at || near);
        if (!near && !bothTestaments) continue;
        first.strongs.insert(first.strongs.end(), other.strongs.begin(), other.strongs.end());
        first.verses.insert(other.verses.begin(), other.verses.end());
        // A position taken over here is used for the comparisons that follow, so the next record
        // of the group is measured against it.
        if (!first.at) first.at = other.at;
        if (!first.feature) first.feature = other.feature;
        // An empty verse set is what marks a record as not written, so this keeps the absorbed
        // record from appearing beside the one that holds its verses.
        other.verses.clear();
        survivor[group[b]] = group[a];
      }
    }
  }
  // Follows a join to the record that stands for both, and gives nothing when that record has no
  // verses and so gets no row.
  auto liveIndex = [&](size_t i) -> std::optional<size_t> {
    const size_t s = survivor[i];
    if (records[s].verses.empty()) return std::nullopt;
    return s;
  };
  // Turns a key of the events table into an id. It refuses a record of the wrong kind or one that
  // will not be written, so no event points at a missing row.
  auto idOfKey = [&](const QString& key, FactKind kind, const StoryRow& row) {
    auto it = indexOfKey.find(key.toStdString());
    std::optional<size_t> live = it == indexOfKey.end() ? std::nullopt : liveIndex(it->second);
    if (!live || records[*live].kind != kind)
      throw std::runtime_error("facts-strongs: the events table (line " + std::to_string(row.line) + ") names " +
                               key.toStdString() + ", which is no " +
                               (kind == FactKind::person ? "person" : "place") + " of the module");
    return factRecordId(records[*live]);
  };

  // Events: the table's story line in its order, the harmony sections taking their passages.
  std::map<QString, std::vector<VerseKey>> sections;
  // Remembers the order in which titles are first met, so the check for unused sections reports
  // the first one in the files, not the first in the alphabet.
  std::vector<QString> sectionOrder;
  for (const QString& file : sources_.parallelPassages) {
    for (ParallelSection& s : readParallelSections(file)) {
      if (!sections.contains(s.title)) sectionOrder.push_back(s.title);
      // Sections with the same title, in one file or in several, are put together as one.
      auto& verses = sections[s.title];
      verses.insert(verses.end(), s.verses.begin(), s.verses.end());
    }
  }
  if (sections.empty()) throw std::runtime_error("facts-strongs: no harmony sections were read");
  struct Event {
    int id = 0;
    QString titleKo, titleEn, titleZh;
    std::optional<int> year;
    std::vector<int> people, places;
    std::set<VerseKey> verses;
  };
  std::map<QString, QString> chineseTitles;
  // Titles are taken out of this map as events use them. What is left at the end has no event, and
  // a second event with the same English title would find nothing.
  for (const auto& [number, f] : tableLines(sources_.eventsChinese, 2, "events' Chinese titles",
                                            "an event's English title, then its Chinese title"))
    if (!chineseTitles.emplace(f[0], f[1]).second)
      throw std::runtime_error(sources_.eventsChinese.toStdString() + ":" + std::to_string(number) + ": " +
                               f[0].toStdString() + " is listed twice");
  std::vector<Event> events;
  std::set<QString> sectionsUsed;
  for (const StoryRow& row : readStoryTable(sources_.events)) {
    std::vector<VerseKey> verses;
    // A row without passages borrows the verses of the harmony section that bears its English
    // title, which therefore has to match exactly.
    if (row.passages.isEmpty()) {
      auto it = sections.find(row.titleEn);
      if (it == sections.end())
        throw std::runtime_error("facts-strongs: the events table (line " + std::to_string(row.line) +
                                 ") names the harmony section \"" + row.titleEn.toStdString() +
                                 "\", which the passages files lack");
      sectionsUsed.insert(row.titleEn);
      verses = it->second;
    } else {
      verses = passageVerses(row.passages, known);
    }
    // The section has been marked as used by now, so a row without a Korean title leaves its
    // section out on purpose and does not trip the completeness check below.
    if (row.titleKo.isEmpty()) continue;
    Event e;
    // Skipped rows add nothing to the list, so ids run from 1 without gaps and follow the order of
    // the table.
    e.id = static_cast<int>(events.size()) + 1;
    e.titleKo = row.titleKo;
    e.titleEn = row.titleEn;
    const auto chinese = chineseTitles.find(row.titleEn.simplified());
    if (chinese == chineseTitles.end())
      throw std::runtime_error("facts-strongs: " + sources_.eventsChinese.toStdString() + " has no title for \"" +
                               row.titleEn.toStdString() + "\"");
    e.titleZh = chinese->second;
    chineseTitles.erase(chinese);
    e.year = row.year;
    e.verses.insert(verses.begin(), verses.end());
    for (const QString& key : row.people) e.people.push_back(idOfKey(key, FactKind::person, row));
    for (const QString& key : row.places) e.places.push_back(idOfKey(key, FactKind::place, row));
    // Who and where, when the table names none: the names tagged in the
    // passage, the most often named first.
    if (row.people.isEmpty() || row.places.isEmpty()) {
      // Counts verses, not tags: a name tagged three times in one verse adds one. The ids are
      // taken after joins, so both spellings of a joined town count for the same record.
      std::map<size_t, int> counts;
      for (const VerseKey& verse : e.verses) {
        auto at = kjvIndex.find(verse);
        if (at == kjvIndex.end()) continue;
        const TaggedVerse& v = kjv[at->second];
        std::set<size_t> inVerse;
        for (const auto& [number, word] : v.tags)
          for (size_t i : resolveAll(number, v))
            if (auto live = liveIndex(i)) inVerse.insert(*live);
        for (size_t i : inVerse) ++counts[i];
      }
      std::vector<std::pair<int, size_t>> ranked;
      for (const auto& [i, n] : counts) ranked.emplace_back(n, i);
      // Equal counts are ordered by the number of verses in the whole text. The list starts in
      // record order and the sort is stable, so what is still equal stays in that order and the
      // result does not vary between runs.
      std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return records[a.second].verses.size() > records[b.second].verses.size();
      });
      for (const auto& [n, i] : ranked) {
        const FactRecord& r = records[i];
        // Just the side that the table left empty is filled: a row that names its people but no
        // places keeps its people as written.
        if (r.kind == FactKind::person && row.people.isEmpty()) e.people.push_back(factRecordId(r));
        if (r.kind == FactKind::place && row.places.isEmpty()) e.places.push_back(factRecordId(r));
      }
    }
    events.push_back(std::move(e));
  }
  // Anything left over is a title that matched no event, most likely because the English wording
  // differs between the two tables.
  if (!chineseTitles.empty())
    throw std::runtime_error("facts-strongs: " + sources_.eventsChinese.toStdString() + " names \"" +
                             chineseTitles.begin()->first.toStdString() + "\", which is no event");
  for (const QString& title : sectionOrder)
    if (!sectionsUsed.contains(title))
      throw std::runtime_error("facts-strongs: the events table lacks the harmony section \"" + title.toStdString() +
                               "\" (a line with \"-\" as its Korean title leaves it out)");

  // Families: the genealogies' wording, then the reviewed table over it.
  std::map<int, const FactRecord*> personById;
  // Holds the people who will have a row, under their final ids. idList uses it to leave out
  // anyone else.
  for (size_t i = 0; i < records.size(); ++i)
    if (survivor[i] == i && !records[i].verses.empty() && records[i].kind == FactKind::person)
      personById.emplace(factRecordId(records[i]), &records[i]);
  // Tells the genealogy reader who a tagged number is in a given verse. It goes through resolve
  // and liveIndex, so the verses table decides between people of one name, and it answers nothing
  // for a place or for a record that will not be written.
  const PersonOfTag personOf = [&](const std::string& number, const VerseKey& verse) -> std::optional<NamedPerson> {
    auto at = kjvIndex.find(verse);
    if (at == kjvIndex.end()) return std::nullopt;
    auto i = resolve(number, kjv[at->second]);
    if (!i) return std::nullopt;
    auto live = liveIndex(*i);
    if (!live || records[*live].kind != FactKind::person) return std::nullopt;
    return NamedPerson{factRecordId(records[*live]), records[*live].gender};
  };
  std::map<int, Kin> kin = kinFromGenealogies(kjv, personOf);
  std::map<int, std::map<QString, std::set<int>>> reviewed;
  for (const KinLine& k : readKinTable(sources_.family)) {
    // Checks the English name beside the key, as the other tables do, so that a changed record
    // cannot quietly take over a relative.
    auto personId = [&](const std::string& key, const QString& nameEn) {
      auto it = indexOfKey.find(key);
      std::optional<size_t> live = it == indexOfKey.end() ? std::nullopt : liveIndex(it->second);
      if (!live || records[*live].kind != FactKind::person || records[*live].nameEn != nameEn)
        throw std::runtime_error("facts-strongs: the family table (line " + std::to_string(k.line) + ") names " +
                                 key + " " + nameEn.toStdString() + ", which is no person of that name");
      return factRecordId(records[*live]);
    };
    const int person = personId(k.person, k.personEn);
    const int relative = personId(k.relative, k.relativeEn);
    reviewed[person][k.relation].insert(relative);
    // A partnership holds both ways, so one line of the table serves both people.
    if (k.relation == QLatin1String("partner")) reviewed[relative][k.relation].insert(person);
  }
  for (const auto& [person, relations] : reviewed) {
    // The table replaces a relation as a whole instead of adding to it: a father found as {A} and
    // given as {B} becomes {B}. Relations it does not mention keep what the genealogies gave, and
    // a person they did not yield gets a new entry.
    Kin& mine = kin[person];
    for (const auto& [relation, ids] : relations) {
      if (relation == QLatin1String("father")) mine.fathers = ids;
      if (relation == QLatin1String("mother")) mine.mothers = ids;
      if (relation == QLatin1String("partner")) mine.partners = ids;
    }
  }
  std::map<int, std::set<int>> children, siblings;
  // Makes partnerships mutual. kin[p] may add an entry while the loop runs, which is allowed
  // because inserting into a std::map leaves its iterators valid; an entry reached later merely
  // repeats links that already exist.
  for (auto& [person, k] : kin) {
    for (int p : k.partners) kin[p].partners.insert(person);
  }
  // Children are derived from the final parents instead of being read, so the two directions
  // cannot disagree.
  for (const auto& [person, k] : kin) {
    for (int parent : k.fathers) children[parent].insert(person);
    for (int parent : k.mothers) children[parent].insert(person);
  }
  // One shared parent makes siblings. If a father has children 1 and 2 and a mother has 2 and 3,
  // then 2 is a sibling of both, while 1 and 3 are not siblings of each other.
  for (const auto& [parent, kids] : children)
    for (int a : kids)
      for (int b : kids)
        if (a != b) siblings[a].insert(b);
  // Writes ids as a JSON array in ascending order, such as [3,85]. People without a row are left
  // out, and an empty list becomes a missing value, not [].
  auto idList = [&](const std::set<int>& ids) -> std::optional<QString> {
    QString json;
    for (int id : ids)
      if (personById.contains(id)) json += (json.isEmpty() ? "" : ",") + QString::number(id);
    if (json.isEmpty()) return std::nullopt;
    return QLatin1Char('[') + json + QLatin1Char(']');
  };
  // Keeps the order it is given, unlike idList, because the order of an event's people and places
  // carries the ranking made above.
  auto intList = [](const std::vector<int>& ids) -> std::optional<QString> {
    if (ids.empty()) return std::nullopt;
    QString json;
    for (int id : ids) json += (json.isEmpty() ? "" : ",") + QString::number(id);
    return QLatin1Char('[') + json + QLatin1Char(']');
  };

  QFile outlineFile(sources_.outlines);
  if (!outlineFile.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("facts-strongs: the map outlines " + sources_.outlines.toStdString() +
                             " are missing (scripts/setup.sh fetches world-atlas)");
  }
  // The land goes into the list first and the waters are added behind it. The rows are inserted in
  // this order, so the land also gets the lower ids in the geo table.
  std::vector<OutlineRing> outlines =
      decodeTopoJsonOutlines(outlineFile.readAll(), QStringLiteral("land"), kBibleWorldBox);
  if (outlines.empty()) throw std::runtime_error("facts-strongs: the map outlines hold no land in the region");
  // The waters over the land: lakes (a pond of less than about 2 km left
  // out), the rivers' banks, then the courses the data set lacks.
  for (const auto& [file, kind, minExtent] : {std::tuple(sources_.lakes, QStringLiteral("lake"), 0.02),
                                              std::tuple(sources_.rivers, QStringLiteral("river"), 0.0)}) {
    QFile waters(file);
    if (!waters.open(QIODevice::ReadOnly))
      throw std::runtime_error("facts-strongs: the waters " + file.toStdString() +
                               " are missing (scripts/setup.sh fetches @geo-maps)");
    // The smallest extent is in degrees: 0.02 is about 2.2 km along a meridian. For the rivers it
    // is 0, so no bank is dropped for its size.
    std::vector<OutlineRing> rings = decodeGeoJsonRings(waters.readAll(), kind, kBibleWorldBox, minExtent);
    if (rings.empty()) throw std::runtime_error("facts-strongs: " + file.toStdString() + " holds no water in the region");
    // A river's banks come back to their first point: the map fills such a
    // ring as the river's water, and strokes only the open courses below.
    if (kind == QLatin1String("river"))
      for (OutlineRing& ring : rings) ring.points.push_back(ring.points.front());
    outlines.insert(outlines.end(), std::make_move_iterator(rings.begin()), std::make_move_iterator(rings.end()));
  }
  // These courses are stored as they stand, without a return to their first point, and their names
  // are not kept.
  for (auto& [name, points] : readWaterCourses(sources_.waterCourses))
    outlines.push_back({QStringLiteral("river"), std::move(points)});

  // The tables are created below without a test for existing ones, so path has to lead to a new or
  // empty database.
  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  // Without a journal SQLite cannot undo a failed transaction. If anything throws below, the file
  // has to be thrown away and built again.
  db.exec("PRAGMA journal_mode = OFF");
  // Leaves out the waiting for the disk, which speeds up the build at the price of a file that may
  // be damaged if the machine stops in the middle.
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
    // sort_key carries the order of the story line, so events without a year still have their
    // place in it.
    db.exec(
        "CREATE TABLE events (id INTEGER PRIMARY KEY, title_ko TEXT NOT NULL, title_en TEXT NOT NULL, "
        "start_year INTEGER, sort_key REAL, duration TEXT, people TEXT, places TEXT, title_zh TEXT)");
    // target is an id in the table that kind names. Both are needed to find a row, because event
    // ids start at 1 and overlap with those of people and places.
    db.exec(
        "CREATE TABLE mentions (kind TEXT NOT NULL, target INTEGER NOT NULL, book INTEGER NOT NULL, "
        "chapter INTEGER NOT NULL, verse INTEGER NOT NULL)");
    db.exec("CREATE TABLE geo (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, points TEXT NOT NULL)");
    // The statements are prepared once and reused; after a run each is reset so that it can be
    // bound again for the next row.
    db::Statement person = db.prepare(
        "INSERT INTO people (id, name_en, name_ko, name_zh, gender, birth_year, death_year, verse_count, father, "
        "mother, children, siblings, partners, strongs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db::Statement place = db.prepare(
        "INSERT INTO places (id, name_en, name_ko, name_zh, lat, lon, feature, verse_count, comment, coordinates, "
        "strongs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db::Statement mention = db.prepare("INSERT INTO mentions (kind, target, book, chapter, verse) VALUES (?, ?, ?, ?, ?)");
    for (size_t i = 0; i < records.size(); ++i) {
      const FactRecord& r = records[i];
      if (r.verses.empty() || survivor[i] != i) continue;  // a name the KJV never tags leads nowhere
      const int id = factRecordId(r);
      QString strongs;
      for (const std::string& s : r.strongs) {
        // The program's own keys are no Strong's numbers and are left out. The numbers that verses
        // lines gave to such a record do appear.
        if (s[0] == 'T') continue;
        strongs += (strongs.isEmpty() ? "" : " ") + QString::fromStdString(s);
      }
      // The column may not be empty, so a record without a Korean name shows its English one.
      const QString ko = r.nameKo.value_or(r.nameEn);
      const int verseCount = static_cast<int>(r.verses.size());
      if (r.kind == FactKind::person) {
        // Looked up without operator[], so a person without known family adds no entry to the map;
        // the empty set then gives missing values in the family columns.
        const Kin* k = kin.contains(id) ? &kin.at(id) : nullptr;
        const std::set<int> none;
        person
            .bindAll(id, r.nameEn, ko, r.nameZh, r.gender, r.birthYear, r.deathYear, verseCount,
                     idList(k ? k->fathers : none), idList(k ? k->mothers : none),
                     idList(children.contains(id) ? children.at(id) : none),
                     idList(siblings.contains(id) ? siblings.at(id) : none), idList(k ? k->partners : none), strongs)
            .run();
        person.reset();
      } else {
        // Latitude and longitude are present or missing together. A place without them carries a
        // Korean remark that its location is unknown, and one with them is marked as approximate.
        const bool located = r.at.has_value();
        place
            .bindAll(id, r.nameEn, ko, r.nameZh, located ? std::optional(r.at->first) : std::nullopt,
                     located ? std::optional(r.at->second) : std::nullopt, r.feature, verseCount,
                     located ? std::optional<QString>() : std::optional(QStringLiteral("위치 미상")),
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
    db::Statement event = db.prepare(
        "INSERT INTO events (id, title_ko, title_en, start_year, sort_key, people, places, title_zh) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      // The position in the list, counted from 1, equals the event's id, so both give the same
      // order.
      event.bindAll(e.id, e.titleKo, e.titleEn, e.year, static_cast<double>(i + 1), intList(e.people),
                    intList(e.places), e.titleZh)
          .run();
      event.reset();
      for (const auto& [book, chapter, verse] : e.verses) {
        mention.bindAll("event", e.id, book, chapter, verse).run();
        mention.reset();
      }
    }
    db::Statement geo = db.prepare("INSERT INTO geo (kind, points) VALUES (?, ?)");
    for (const OutlineRing& ring : outlines) {
      geo.bindAll(ring.kind, outlinePointsJson(ring.points)).run();
      geo.reset();
    }
    // The indexes are made after the rows, so they are built in one go instead of being updated
    // with each insertion. This one serves the question of who and what a verse mentions, the next
    // one the verses of a given record.
    db.exec("CREATE INDEX mentions_verse ON mentions (book, chapter, verse)");
    db.exec("CREATE INDEX mentions_target ON mentions (kind, target, book, chapter, verse)");
    writeModuleInfo(db, d,
                    {{"source", "bibledit-data HebrewStrong.xml, strongsgreek.xml, related/parallel-passages-ot.xml "
                                "and -nt.xml; SWORD " +
                                    sources_.kjvModule + " " + sword_->configEntry(sources_.kjvModule, "Version")},
                     {"names",
                      "Korean and Chinese names of the most-mentioned people and places written for Tarvene by its "
                      "developers; other records keep their English name"},
                     {"coordinates", "approximate: modern sites' positions entered by the Tarvene developers"},
                     {"events",
                      "the harmony sections of bibledit-data and the story line written for Tarvene by its developers; "
                      "years after James Ussher's Annals of the World (1650-1654, public domain), undated ones left empty"},
                     {"kinship",
                      "the genealogies' wording in the Strong's-tagged KJV (begat, the son of, his wife, the sons "
                      "of), checked by a table of the main lines written for Tarvene by its developers"},
                     {"geo", "Natural Earth 1:50m land (public domain) from the npm package world-atlas 2.0.2; lakes "
                             "and rivers of OpenStreetMap (ODbL) from the npm packages @geo-maps/earth-lakes-1km and "
                             "@geo-maps/earth-rivers-1km 0.6.0; the Jordan's and the Nile delta's courses entered by the "
                             "Tarvene developers; clipped to 5-70 E, 10-50 N; holes in the land as lakes"}});
  });
  // Closed before returning, so the caller gets a file that is no longer held open here.
  db.close();
  return d;
}

}  // namespace tarvene::library

// Which dictionary entries the facts module takes as people and places, how
// the KJV's tags make its records, and how passages, genealogies and the
// written tables are read.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "module_library/bible_names_writer.h"
#include "module_library/facts_story.h"
#include "module_library/facts_writer.h"
#include "module_library/osis_text.h"

namespace tarvene::library {
namespace {

// Fills the four fields the Hebrew cases rest on; lemma and defEn keep their defaults. The texts
// go through fromUtf8 because the tables hold characters beyond ASCII.
StrongsEntry hebrew(const char* id, const char* pos, const char* meaning, const char* usage) {
  StrongsEntry e;
  e.id = id;
  e.pos = pos;
  e.meaning = QString::fromUtf8(meaning);
  e.usage = QString::fromUtf8(usage);
  return e;
}

// Greek entries get no part of speech here. The capital letter of the headword stands in as the
// first sign of a name, and the definition has to confirm it.
StrongsEntry greek(const char* id, bool capitalised, const char* def, const char* kjv) {
  StrongsEntry e;
  e.id = id;
  e.capitalised = capitalised;
  e.meaning = QString::fromUtf8(def);
  e.usage = QString::fromUtf8(kjv);
  return e;
}

// A written table in the folder, for a reader to take.
QString writeTable(const QTemporaryDir& dir, const char* name, const char* text) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  // Opening with WriteOnly truncates, so a test may write one name again and again, as the loop
  // over bad record lines does. The file is closed when f goes out of scope on return, which puts
  // the whole text on disk before a reader opens the path.
  QFile f(path);
  // An ASSERT returns without a value and would not compile in a function that returns a QString,
  // so a failed open is recorded and the function goes on.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  return path;
}

struct KindCase {
  StrongsEntry entry;
  // Empty when the entry must give no name at all; name, gender and feature are then not looked
  // at.
  std::optional<FactKind> kind;
  QString name;
  std::optional<QString> gender;
  std::optional<QString> feature;
};

TEST(FactsSources, HebrewProperNamesByPartOfSpeechAndMeaning) {
  // A correction is either a kind to use or nullopt, which refuses the entry. An id missing from
  // the map is left to the dictionary, so a nullopt value and a missing key mean different things.
  const KindCorrections corrections = {{"H4714", FactKind::place}, {"H3069", std::nullopt}};
  // Part of speech comes first: "n-pr-m" and "n-pr-f" also give the gender, and H2275, marked both
  // place and man, is a place without one. A bare "n-pr" is judged by its meaning, so Issachar is
  // a person but gets no gender. The name is the first rendering without its full stop, "Jordan"
  // and not "Jarden". The feature comes from words such as "city" or "river"; plain "place" gives
  // none. Baal is refused in spite of "n-pr-m", because the meaning calls him a deity.
  const KindCase cases[] = {
      {hebrew("H85", "n-pr-m", "Abraham, the later name of Abram", "Abraham."), FactKind::person, "Abraham", "Male", {}},
      {hebrew("H8283", "n-pr-f", "Sarah, Abraham's wife", "Sarah."), FactKind::person, "Sarah", "Female", {}},
      {hebrew("H2275", "n-pr-loc n-pr-m", "Chebron, a place in Palestine, also the name of two Israelites", "Hebron."),
       FactKind::place, "Hebron", {}, {}},
      {hebrew("H1834", "n-pr-loc", "Damascus, a city of Syria", "Damascus."), FactKind::place, "Damascus", {}, "City"},
      // A bare "n-pr" by what it says.
      {hebrew("H3383", "n-pr", "Jarden, the principal river of Palestine", "Jordan."), FactKind::place, "Jordan", {},
       "Water"},
      {hebrew("H3485", "n-pr", "Jissaskar, a son of Jacob", "Issachar."), FactKind::person, "Issachar", {}, {}},
      {hebrew("H3068", "n-pr", "(the) self-Existent or Eternal; Jeho-vah, Jewish national name of God",
              "Jehovah, the Lord."),
       {}, {}, {}, {}},
      {hebrew("H1905", "n-pr", "a Hagrite or member of a certain Arabian clan", "Hagarene, Hagarite."), {}, {}, {}, {}},
      {hebrew("H3062", "n-pr", "a Jehudaite (or Judaite), i.e. Jew", "Jew."), {}, {}, {}, {}},
      {hebrew("H1168", "n-pr-m", "Baal, a Phoenician deity", "Baal."), {}, {}, {}, {}},
      {hebrew("H430", "n-m", "gods in the ordinary sense", "angels, God (gods)."), {}, {}, {}, {}},
      // The table decides over the dictionary.
      {hebrew("H4714", "n-pr", "Mitsrajim, i.e. Upper and Lower Egypt", "Egypt, Egyptians, Mizraim."), FactKind::place,
       "Egypt", {}, {}},
      {hebrew("H3069", "n-pr", "", "God."), {}, {}, {}, {}},
      // The renderings' first name, past a remark in parentheses.
      {hebrew("H5730", "n-pr-loc", "Eden, a region", "(from margin) Eden."), FactKind::place, "Eden", {}, "Region"},
  };
  for (const KindCase& c : cases) {
    const auto name = hebrewProperName(c.entry, corrections);
    // Stops the test on a mismatch, so past this line both sides have a value or neither has. That
    // makes reading *c.kind below valid once the nameless entries are skipped.
    ASSERT_EQ(name.has_value(), c.kind.has_value()) << c.entry.id;
    if (!name) continue;
    EXPECT_EQ(name->kind, *c.kind) << c.entry.id;
    EXPECT_EQ(name->dictionaryName, c.name) << c.entry.id;
    EXPECT_EQ(name->gender, c.gender) << c.entry.id;
    EXPECT_EQ(name->feature, c.feature) << c.entry.id;
  }
}

TEST(FactsSources, GreekProperNamesByTheirDefinition) {
  // Gender comes from the description here, "an apostle" or "a Christian woman", as there is no
  // part of speech to give it. The name is again the first rendering: "Peter, rock." gives Peter.
  // For G1179 the word "district" makes a Region although "ten-city" stands earlier in the text.
  // The refused entries show that a capital alone is not enough, and G26 has not even that.
  const KindCase cases[] = {
      {greek("G921", true, "son of Nabas (i.e. prophecy); Barnabas, an Israelite", "Barnabas."), FactKind::person,
       "Barnabas", "Male", {}},
      {greek("G4074", true, "a (piece of) rock (larger than G3037); as a name, Petrus, an apostle", "Peter, rock."),
       FactKind::person, "Peter", "Male", {}},
      {greek("G3070", true, "Lydia, a Christian woman", "Lydia."), FactKind::person, "Lydia", "Female", {}},
      {greek("G3478", true, "Nazareth or Nazaret, a place in Palestine", "Nazareth."), FactKind::place, "Nazareth", {},
       {}},
      {greek("G1179", true, "the ten-city region; the Decapolis, a district in Syria", "Decapolis."), FactKind::place,
       "Decapolis", {}, "Region"},
      {greek("G2914", true, "Crete, an island in the Mediterranean", "Crete."), FactKind::place, "Crete", {}, "Island"},
      // Adjectives of origin and followers are no one's name.
      {greek("G4606", true, "a Sidonian, i.e. inhabitant of Sidon", "of Sidon."), {}, {}, {}, {}},
      {greek("G2453", true, "Judæan, i.e. belonging to Jehudah", "Jew(-ess), of Judaea."), {}, {}, {}, {}},
      {greek("G1946", true, "an Epicurean or follower of Epicurus", "Epicurean."), {}, {}, {}, {}},
      {greek("G5547", true, "anointed, i.e. the Messiah, an epithet of Jesus", "Christ."), {}, {}, {}, {}},
      {greek("G26", false, "love, i.e. affection", "charity, love."), {}, {}, {}, {}},
  };
  for (const KindCase& c : cases) {
    // With no corrections passed in, the definition alone decides.
    const auto name = greekProperName(c.entry, {});
    ASSERT_EQ(name.has_value(), c.kind.has_value()) << c.entry.id;
    if (!name) continue;
    EXPECT_EQ(name->kind, *c.kind) << c.entry.id;
    EXPECT_EQ(name->dictionaryName, c.name) << c.entry.id;
    EXPECT_EQ(name->gender, c.gender) << c.entry.id;
    EXPECT_EQ(name->feature, c.feature) << c.entry.id;
  }
}

TEST(FactsSources, RecordsTakeTheKjvSpellingAndJoinNamesSpelledAlike) {
  // The order matters to the expectations below, which find the records by position: a record
  // stands where the first of its names stood. G11 joins H85, so five names make four records.
  const std::vector<ProperName> names = {
      {"H85", FactKind::person, "Abraham", "Male", {}},
      {"H3091", FactKind::person, "Jehoshua", "Male", {}},
      {"G11", FactKind::person, "Abraham", std::nullopt, {}},
      {"G2424", FactKind::person, "Jesus", "Male", {}},
      {"G4074", FactKind::person, "Peter", "Male", {}},
  };
  // Counted with its possessive, Joshua stands twice among the tags of H3091 against one Jehoshua.
  // For G2424 the only plain spelling is "Jesus", beside capitals, a possessive and the phrase
  // "Jesus’ sake".
  const std::vector<TaggedVerse> kjv = {
      {{1, 17, 5}, {{"H85", "Abraham"}, {"H430", "God"}}, {}, {}},
      {{6, 1, 1}, {{"H3091", "Joshua"}}, {}, {}},
      {{6, 1, 2}, {{"H3091", "Jehoshua"}, {"H3091", "Joshua’s"}}, {}, {}},
      {{40, 1, 1}, {{"G2424", "Jesus"}, {"G11", "Abraham"}}, {}, {}},
      {{40, 1, 2}, {{"G11", "Abraham."}}, {}, {}},
      {{40, 27, 37}, {{"G2424", "JESUS"}, {"G2424", "JESUS"}}, {}, {}},
      {{43, 11, 35}, {{"G2424", "Jesus’ sake"}, {"G2424", "Jesus’"}}, {}, {}},
  };
  const auto records = factRecords(names, kjv);
  ASSERT_EQ(records.size(), 4u);
  const FactRecord& abraham = records[0];
  EXPECT_EQ(abraham.nameEn, QStringLiteral("Abraham"));
  EXPECT_EQ(abraham.strongs, (std::vector<std::string>{"H85", "G11"}));
  // The verses of both numbers are united: one from H85 and two from G11, where the full stop in
  // "Abraham." makes no difference.
  EXPECT_EQ(abraham.verses, (std::set<VerseKey>{{1, 17, 5}, {40, 1, 1}, {40, 1, 2}}));
  EXPECT_EQ(abraham.gender, QStringLiteral("Male")) << "the Greek entry says nothing";
  // The id is built from the record's first number, with 10000 added for Greek: H85 gives 85
  // although G11 has joined it, and G2424 gives 12424. Hebrew numbers end below 10000, so the two
  // ranges cannot meet.
  EXPECT_EQ(factRecordId(abraham), 85);
  EXPECT_EQ(records[1].nameEn, QStringLiteral("Joshua")) << "the KJV's spelling, not the dictionary's";
  EXPECT_EQ(records[2].nameEn, QStringLiteral("Jesus")) << "capitals and phrases name nothing";
  // A verse counts once however many tags it holds, and it counts even when its spelling is no use
  // as a name: Matthew 27:37 has JESUS twice and adds one verse.
  EXPECT_EQ(records[2].verses.size(), 3u);
  EXPECT_EQ(factRecordId(records[2]), 12424);
  EXPECT_EQ(records[3].nameEn, QStringLiteral("Peter")) << "untagged: the dictionary's spelling";
  EXPECT_TRUE(records[3].verses.empty());
}

TEST(FactsSources, TheWrittenTablesRefuseMalformedLines) {
  QTemporaryDir dir;
  auto table = [&](const char* name, const char* text) { return writeTable(dir, name, text); };
  // The comment line and the blank line are passed over, which leaves one entry from three lines.
  const auto names = readFactNames(table("names.tsv", "# comment\nH85\tAbraham\t아브라함\t亚伯拉罕\n\n"));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names.at("H85").ko, QStringLiteral("아브라함"));
  EXPECT_THROW(readFactNames(table("n2.tsv", "H85\tAbraham\t아브라함\n")), std::runtime_error);
  // A number listed twice is an error even when both lines agree, so no line can silently replace
  // another.
  EXPECT_THROW(readFactNames(table("n3.tsv", "H85\tAbraham\t아브라함\t亚伯拉罕\nH85\tAbraham\t아브라함\t亚伯拉罕\n")),
               std::runtime_error);
  // Latitude stands before longitude, so 35.11 is the longitude.
  const auto at = readFactPositions(table("p.tsv", "H2275\tHebron\t31.524\t35.11\n"));
  EXPECT_DOUBLE_EQ(at.at("H2275").lon, 35.11);
  // 131.5 parses as a number but is no latitude; a check for numbers alone would let swapped or
  // mistyped columns through.
  EXPECT_THROW(readFactPositions(table("p2.tsv", "H2275\tHebron\t131.5\t35.1\n")), std::runtime_error);
  EXPECT_THROW(readFactPositions(table("p3.tsv", "H2275\tHebron\tnorth\t35.1\n")), std::runtime_error);
  const auto kinds = readKindCorrections(table("k.tsv", "H4714\tplace\twhy\nH3068\t-\tGod\n"));
  EXPECT_EQ(kinds.at("H4714"), FactKind::place);
  // The "-" line is kept as an entry without a kind. Had it been dropped, at() would throw here
  // instead of returning an empty optional.
  EXPECT_FALSE(kinds.at("H3068"));
  EXPECT_THROW(readKindCorrections(table("k2.tsv", "H4714\tland\n")), std::runtime_error);
  // With its leading zero the key would never equal the H4714 that entries carry, and the
  // correction would go unused without a word.
  EXPECT_THROW(readKindCorrections(table("k3.tsv", "H04714\tplace\n")), std::runtime_error);
}

// The Bible-names entries: what a name means from its derivation, the
// Greek name of Hebrew origin meaning what its Hebrew one does, and the
// records sharing a name as numbered senses.
TEST(FactsSources, BibleNameEntriesJoinTheRecordsToTheirStrongsEntries) {
  // defEn is the full definition with its derivation, while meaning repeats just the closing
  // description of who or what bears the name.
  auto entry = [](const char* id, const char* lemma, const char* def, const char* meaning) {
    StrongsEntry e;
    e.id = id;
    e.lemma = QString::fromUtf8(lemma);
    e.defEn = QString::fromUtf8(def);
    e.meaning = QString::fromUtf8(meaning);
    return e;
  };
  const StrongsEntry zechariah = entry("H2148", "זְכַרְיָה", "or זְכַרְיָהוּ; from H2142 and H3050; Jah has remembered; "
                                       "Zecarjah, the name of twenty-nine Israelites\nKJV: Zechariah.",
                                       "Zecarjah, the name of twenty-nine Israelites");
  const StrongsEntry abraham = entry("H85", "אַבְרָהָם", "contracted from H1 and an unused root (probably meaning to "
                                     "be populous); father of a multitude; Abraham, the later name of Abram",
                                     "Abraham, the later name of Abram");
  const StrongsEntry abrahamGreek =
      entry("G11", "Ἀβραάμ", "of Hebrew origin (H85); Abraham, the Hebrew patriarch", "Abraham, the Hebrew patriarch");
  const StrongsEntry abagtha = entry("H5", "אֲבַגְתָא", "of foreign origin; Abagtha, a eunuch of Xerxes",
                                     "Abagtha, a eunuch of Xerxes");
  // The parts of a definition are divided by semicolons. The meaning is what stands between the
  // derivation and the closing description: after "from H2142 and H3050" and before "Zecarjah, the
  // name of" comes "Jah has remembered". G11 and H5 go straight from origin to description, so
  // they have none of their own.
  EXPECT_EQ(nameMeaning(zechariah), "Jah has remembered");
  EXPECT_EQ(nameMeaning(abraham), "father of a multitude");
  EXPECT_EQ(nameMeaning(abrahamGreek), "");
  EXPECT_EQ(nameMeaning(abagtha), "");

  // The map holds pointers to the entries above, which therefore have to outlive each call that
  // uses it.
  const std::map<std::string, const StrongsEntry*> strongs{
      {"H85", &abraham}, {"G11", &abrahamGreek}, {"H5", &abagtha}};
  // G99999 is not in the map. It is passed over and also missing from the closing Strong's line,
  // while G11 still carries the entry.
  NamedRecord greekOnly{false, "Abraham", "아브라함", {"G11", "G99999"}, {{40, 1, 1}, {40, 1, 2}}, 2};
  const QString text = bibleNameEntryText({greekOnly}, strongs);
  // G11 has no meaning of its own, so the one shown is borrowed from H85, which its definition
  // names as its origin, and gets a capital. The two invisible characters around the lemma are
  // Unicode isolates: they keep a right-to-left Hebrew lemma from disturbing the order of the
  // brackets and text beside it.
  EXPECT_EQ(text, QStringLiteral("Abraham (\u2068Ἀβραάμ\u2069)\nMeaning of the name: Father of a multitude.\n"
                                 "Person: Abraham, the Hebrew patriarch.\n"
                                 "Named in 2 verses of the King James Version: Matthew 1:1; Matthew 1:2\nStrong's G11"));
  // A person and a place of one name are two senses; a record no entry answers is left out.
  NamedRecord person{false, "Abagtha", "Abagtha", {"H5"}, {{17, 1, 10}}, 1};
  NamedRecord place{true, "Abagtha", "Abagtha", {"H5"}, {}, 0};
  NamedRecord unknown{true, "Nowhere", "Abagtha", {"H99999"}, {}, 0};
  // The unanswerable record stands between the other two on purpose of the count: senses are
  // numbered after it is dropped, so the place is 2 and not 3.
  const QString two = bibleNameEntryText({person, unknown, place}, strongs);
  EXPECT_TRUE(two.startsWith("1. Abagtha")) << two.toStdString();
  EXPECT_TRUE(two.contains("\n\n2. Abagtha")) << two.toStdString();
  EXPECT_TRUE(two.contains("Place: Abagtha, a eunuch of Xerxes.")) << two.toStdString();
  EXPECT_FALSE(two.contains("Nowhere"));
  // With no record left the text is empty, without a heading or a number.
  EXPECT_EQ(bibleNameEntryText({unknown}, strongs), "");
}

// The verses of a genealogy as the KJV module tags them, from OSIS markup.
TaggedVerse taggedVerse(VerseKey key, const char* osis) {
  // Tags alone are not enough for the readers below: in Luke 3:24 "the son of" carries no tag and
  // reaches them only through the gaps and the text.
  CleanVerse clean = cleanOsisVerse(osis);
  TaggedVerse v{key, {}, std::move(clean.gaps), std::move(clean.text)};
  // Moves the strings out of clean.tags, which is a separate member and still whole after gaps and
  // text were moved from.
  for (StrongTag& t : clean.tags) v.tags.emplace_back(std::move(t.strong), std::move(t.word));
  return v;
}

TEST(FactsSources, GenealogiesGiveFathersMothersAndWives) {
  // Person ids by number; the genders the records carry.
  const std::map<std::string, NamedPerson> people = {
      {"H8646", {8646, "Male"}},   {"H87", {87, "Male"}},       {"H5152", {5152, "Male"}},
      {"H2039", {2039, "Male"}},   {"H3876", {3876, "Male"}},   {"H8297", {8297, "Female"}},
      {"H1904", {1904, "Female"}}, {"H3458", {3458, "Male"}},   {"H3091", {3091, "Male"}},
      {"H5126", {5126, "Male"}},   {"H3063", {3063, "Male"}},   {"H6147", {6147, "Male"}},
      {"H209", {209, "Male"}},     {"G4533", {14533, "Male"}},  {"G1003", {11003, "Male"}},
      {"G4477", {14477, "Female"}}, {"G2501", {12501, "Male"}}, {"G2242", {12242, "Male"}},
      {"G3158", {13158, "Male"}},
  };
  // The verse is passed along so that one number can mean different people in different places;
  // here each number has one bearer and the verse is ignored.
  const PersonOfTag personOf = [&](const std::string& n, const VerseKey&) -> std::optional<NamedPerson> {
    auto it = people.find(n);
    if (it == people.end()) return std::nullopt;
    return it->second;
  };
  // The two verses of Luke have to stay next to each other, since Heli's father is named only in
  // the second. In the first, the tag of Heli also sits on the word "was", and that must not make
  // him his own father or son.
  const std::vector<TaggedVerse> kjv = {
      taggedVerse({1, 11, 27}, "Now these are the <w lemma=\"strong:H8435\">generations</w> of <w lemma=\"strong:H8646\">Terah</w>: "
                  "<w lemma=\"strong:H8646\">Terah</w> <w lemma=\"strong:H3205\">begat</w> <w lemma=\"strong:H87\">Abram</w>, "
                  "<w lemma=\"strong:H5152\">Nahor</w>, and <w lemma=\"strong:H2039\">Haran</w>; and <w lemma=\"strong:H2039\">Haran</w> "
                  "<w lemma=\"strong:H3205\">begat</w> <w lemma=\"strong:H3876\">Lot</w>."),
      taggedVerse({1, 16, 15}, "And <w lemma=\"strong:H1904\">Hagar</w> <w lemma=\"strong:H3205\">bare</w> <w lemma=\"strong:H87\">Abram</w> "
                  "a <w lemma=\"strong:H1121\">son</w>: and <w lemma=\"strong:H87\">Abram</w> <w lemma=\"strong:H7121\">called</w> "
                  "his son's name, which Hagar bare, <w lemma=\"strong:H3458\">Ishmael</w>."),
      taggedVerse({1, 12, 5}, "And <w lemma=\"strong:H87\">Abram</w> <w lemma=\"strong:H3947\">took</w> <w lemma=\"strong:H8297\">Sarai</w> "
                  "his <w lemma=\"strong:H802\">wife</w>"),
      taggedVerse({6, 1, 1}, "the <w lemma=\"strong:H3068\">LORD</w> spake unto <w lemma=\"strong:H3091\">Joshua</w> the "
                  "<w lemma=\"strong:H1121\">son</w> of <w lemma=\"strong:H5126\">Nun</w>"),
      taggedVerse({13, 2, 3}, "The <w lemma=\"strong:H1121\">sons</w> of <w lemma=\"strong:H3063\">Judah</w>; <w lemma=\"strong:H6147\">Er</w>, "
                  "and <w lemma=\"strong:H209\">Onan</w>: which were <w lemma=\"strong:H3205\">born</w> unto him"),
      taggedVerse({40, 1, 5}, "<w lemma=\"strong:G1161\">And</w> <w lemma=\"strong:G4533\">Salmon</w> <w lemma=\"strong:G1080\">begat</w> "
                  "<w lemma=\"strong:G1003\">Booz</w> <w lemma=\"strong:G1537\">of</w> <w lemma=\"strong:G4477\">Rachab</w>;"),
      taggedVerse({42, 3, 23}, "the <w lemma=\"strong:G5207\">son</w> of <w lemma=\"strong:G2501\">Joseph</w>, which "
                  "<w lemma=\"strong:G2242\">was</w> the son of <w lemma=\"strong:G2242\">Heli</w>,"),
      taggedVerse({42, 3, 24}, "Which was the son of <w lemma=\"strong:G3158\">Matthat</w>,"),
  };
  const std::map<int, Kin> kin = kinFromGenealogies(kjv, personOf);
  // These return an empty set for someone without an entry, so a missing relation shows up as a
  // failed comparison and not as an exception from at().
  auto fathers = [&](int id) { return kin.contains(id) ? kin.at(id).fathers : std::set<int>{}; };
  auto mothers = [&](int id) { return kin.contains(id) ? kin.at(id).mothers : std::set<int>{}; };
  auto partners = [&](int id) { return kin.contains(id) ? kin.at(id).partners : std::set<int>{}; };
  // The whole set is compared, so a wrong extra father fails just as a missing one does.
  EXPECT_EQ(fathers(87), std::set<int>{8646}) << "Terah begat Abram, and not Hagar";
  EXPECT_EQ(fathers(5152), std::set<int>{8646});
  // Haran ends one list and opens the next: he is still Terah's son, and the second "begat" makes
  // him, not Terah, the father of Lot.
  EXPECT_EQ(fathers(2039), std::set<int>{8646}) << "the last of the list, who begets next";
  EXPECT_EQ(fathers(3876), std::set<int>{2039});
  EXPECT_TRUE(mothers(87).empty()) << "Hagar bare Abram a son: Abram is the father";
  // Two different phrases lead here: Hagar bare Abram a son, and Abram took Sarai his wife.
  // Partners are entered on both sides, as the next line checks for Sarai.
  EXPECT_EQ(partners(87), (std::set<int>{1904, 8297}));
  EXPECT_EQ(partners(8297), std::set<int>{87});
  EXPECT_EQ(fathers(3091), std::set<int>{5126}) << "Joshua the son of Nun";
  EXPECT_EQ(fathers(6147), std::set<int>{3063}) << "the sons of Judah; Er, and Onan";
  EXPECT_EQ(fathers(209), std::set<int>{3063});
  EXPECT_EQ(fathers(11003), std::set<int>{14533});
  EXPECT_EQ(mothers(11003), std::set<int>{14477}) << "Booz of Rachab";
  EXPECT_EQ(fathers(12501), std::set<int>{12242}) << "Luke's line: each man the son of the next";
  EXPECT_EQ(fathers(12242), std::set<int>{13158}) << "across the verses";
  // Being named as a father gives no entry of one's own, so Nun is absent altogether.
  EXPECT_FALSE(kin.contains(5126)) << "Nun has no father here";
}

TEST(FactsSources, ANameOfAManAndAPlaceIsWhatMostOfItsVersesRead) {
  // The last field marks a name borne by both a man and a place. Such a name carries a gender and
  // a feature until its verses decide, and then the one that does not fit is cleared.
  std::vector<ProperName> names = {
      {"H218", FactKind::person, "Ur", "Male", "City", true},
      {"H2696", FactKind::person, "Hezron", "Male", "City", true},
      {"H85", FactKind::person, "Abraham", "Male", {}, false},
  };
  // Ur is a place in two verses, "in" and "out of", and a man in one, "the son of". Hezron is a
  // man in two, after "begat" and "The sons of Pharez", and a place in one. Abraham follows
  // "unto", which could suit a place, but his last field is false and he is left alone.
  const std::vector<TaggedVerse> kjv = {
      taggedVerse({1, 11, 28}, "in <w lemma=\"strong:H218\">Ur</w> of the Chaldees"),
      taggedVerse({1, 15, 7}, "that brought thee out of <w lemma=\"strong:H218\">Ur</w>"),
      taggedVerse({13, 11, 35}, "Eliphal the son of <w lemma=\"strong:H218\">Ur</w>"),
      taggedVerse({8, 4, 18}, "Pharez begat <w lemma=\"strong:H2696\">Hezron</w>"),
      taggedVerse({13, 2, 5}, "The sons of Pharez; <w lemma=\"strong:H2696\">Hezron</w>"),
      taggedVerse({6, 15, 3}, "passed along to <w lemma=\"strong:H2696\">Hezron</w>"),
      taggedVerse({1, 12, 1}, "unto <w lemma=\"strong:H85\">Abraham</w>"),
  };
  // Changes the names in place, so it has to run before records are made from them if their kinds
  // are to count.
  placesByTheirVerses(names, kjv);
  EXPECT_EQ(names[0].kind, FactKind::place) << "in Ur, out of Ur";
  EXPECT_FALSE(names[0].gender);
  EXPECT_EQ(names[1].kind, FactKind::person) << "the genealogies' Hezron";
  EXPECT_FALSE(names[1].feature);
  EXPECT_EQ(names[2].kind, FactKind::person) << "a man's name only";
}

TEST(FactsSources, APlaceIsTheKindTheWordsBeforeItsNameSay) {
  // One telling phrase is enough among neutral ones: "the king of" makes a City and "mount" a
  // Mountain, although the other words of their lists say nothing. "in" stands in three lists with
  // three different answers, so it cannot decide by itself. With no telling phrase the result is
  // empty, not a default kind.
  const std::vector<std::pair<std::vector<const char*>, std::optional<QString>>> cases = {
      {{"in", "unto", "the king of", "from"}, QStringLiteral("City")},
      {{"the land of", "the land of", "in", "the country of"}, QStringLiteral("Region")},
      {{"mount", "in", "to", "unto"}, QStringLiteral("Mountain")},
      {{"the river", "over", "the brook", "by"}, QStringLiteral("Water")},
      {{"and", "", "Abraham said"}, std::nullopt},
  };
  for (const auto& [words, feature] : cases) {
    std::vector<QString> before;
    for (const char* w : words) before.push_back(QString::fromLatin1(w));
    EXPECT_EQ(featureFromContexts(before), feature) << words.front();
  }
}

TEST(FactsSources, PassagesNameTheirVerses) {
  // A small canon of three chapters of Genesis with five verses each, and a single verse of Acts.
  // Passages are resolved against this set, so a chapter ends where its known verses end.
  std::set<VerseKey> known;
  for (int c = 1; c <= 3; ++c)
    for (int v = 1; v <= 5; ++v) known.emplace(1, c, v);
  known.emplace(44, 2, 1);
  // After a comma a number is a verse of the same chapter, and after a semicolon a new chapter of
  // the same book unless another book is named. "Gen 1:4-2:1" runs over the chapter's end: 1:4,
  // 1:5, 2:1. A range starting at a bare chapter takes it from its first verse. "Gen 3:5-9" is cut
  // to 3:5, the last verse known.
  const std::vector<std::pair<const char*, std::vector<VerseKey>>> cases = {
      {"Gen 2", {{1, 2, 1}, {1, 2, 2}, {1, 2, 3}, {1, 2, 4}, {1, 2, 5}}},
      {"Gen 1:4-2:1", {{1, 1, 4}, {1, 1, 5}, {1, 2, 1}}},
      {"Gen 1:2,4; 3:5", {{1, 1, 2}, {1, 1, 4}, {1, 3, 5}}},
      {"Gen 2-3:1", {{1, 2, 1}, {1, 2, 2}, {1, 2, 3}, {1, 2, 4}, {1, 2, 5}, {1, 3, 1}}},
      {"Gen 3:5-9; Acts 2", {{1, 3, 5}, {44, 2, 1}}},
  };
  for (const auto& [text, verses] : cases) EXPECT_EQ(passageVerses(QString::fromLatin1(text), known), verses) << text;
  // Reaching past the known verses is tolerated, but naming none of them is not: "Gen 9" throws
  // where "Gen 3:5-9" is trimmed. The others lack a chapter, a known book, a numeric verse or any
  // book.
  for (const char* bad : {"Gen", "Xyz 1:1", "Gen 9", "Gen 1:x", "12:1"})
    EXPECT_THROW(passageVerses(QString::fromLatin1(bad), known), std::runtime_error) << bad;
}

TEST(FactsSources, TheStoryAndRecordTablesRefuseMalformedLines) {
  QTemporaryDir dir;
  auto table = [&](const char* name, const char* text) { return writeTable(dir, name, text); };
  // Six columns: title, Korean title, year, passage, people and places. A "-" leaves a field
  // empty, and years before Christ are negative.
  const auto rows = readStoryTable(table("e.tsv", "# c\nThe Exodus\t출애굽\t-1491\tExod 12:29-13:22\t-\tH4714\n"
                                                  "A Song of Praise\t-\t-\t-\t-\t-\n"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].year, -1491);
  EXPECT_EQ(rows[0].places, QStringList{QStringLiteral("H4714")});
  // The "-" has to become an empty list, not a list with one person called "-".
  EXPECT_TRUE(rows[0].people.isEmpty());
  EXPECT_TRUE(rows[1].titleKo.isEmpty()) << "a harmony section that tells no event";
  EXPECT_FALSE(rows[1].year);
  EXPECT_THROW(readStoryTable(table("e2.tsv", "The Exodus\t출애굽\tlong ago\t-\t-\t-\n")), std::runtime_error);
  EXPECT_THROW(readStoryTable(table("e3.tsv", "The Exodus\t출애굽\t-1491\n")), std::runtime_error);
  // The row of dashes above is accepted without a Korean title, but this one also names a passage
  // and is refused.
  EXPECT_THROW(readStoryTable(table("e4.tsv", "A Psalm\t-\t-\tPs 1\t-\t-\n")), std::runtime_error);

  // The first word of each line says what the line holds and so how its other columns are read;
  // one table fills several maps at once.
  const OwnRecords own = readOwnRecords(table(
      "r.tsv", "record\tT1\tperson\tFemale\tMary Magdalene\t막달라 마리아\t抹大拉的马利亚\t-\t-\n"
               "verses\tG3137\tT1\tLuke 8:2\t-\nat\tH3478\tIsrael\t32\t35.25\tRegion\n"
               "years\tH85\tAbraham\t-1996\t-\nfeature\tH2722\tHoreb\tMountain\n"));
  ASSERT_EQ(own.records.size(), 1u);
  EXPECT_EQ(own.records[0].gender, QStringLiteral("Female"));
  // Records with a T key get 20000 added, so T1 is 20001, clear of the Hebrew numbers and of the
  // Greek ones raised by 10000.
  EXPECT_EQ(factRecordId(own.records[0]), 20001);
  // The "verses" line gives the G3137 of Luke 8:2 to the record T1 instead of to the number's own
  // record.
  EXPECT_EQ(own.owners.at(0).key, "T1");
  // The feature is an optional last column of an "at" line. A "feature" line goes to
  // featureOverrides instead, so the two sources stay apart.
  EXPECT_EQ(own.features.at("H3478"), QStringLiteral("Region"));
  EXPECT_EQ(std::get<1>(own.years.at("H85")), -1996);
  // An open end stays empty and does not become year 0.
  EXPECT_FALSE(std::get<2>(own.years.at("H85")));
  EXPECT_EQ(own.featureOverrides.at("H2722").second, QStringLiteral("Mountain"));
  // One fault in each: a record key that is a Strong's number, an unknown kind, a latitude in
  // words, a year in words, and a first word the reader does not know.
  for (const char* bad : {"record\tH1\tperson\t-\tX\tX\tX\t-\t-\n", "record\tT1\tgod\t-\tX\tX\tX\t-\t-\n",
                          "at\tH1\tX\tnorth\t35\n", "years\tH85\tAbraham\tlong\t-\n", "moved\tH1\n"})
    EXPECT_THROW(readOwnRecords(table("r2.tsv", bad)), std::runtime_error) << bad;
  EXPECT_THROW(readKinTable(table("f.tsv", "H85\tAbraham\tuncle\tH8646\tTerah\n")), std::runtime_error);
  // The same columns as the refused line, so it is the word "uncle" that was turned down. The
  // relative is the person in the later columns: Terah is Abraham's father.
  EXPECT_EQ(readKinTable(table("f2.tsv", "H85\tAbraham\tfather\tH8646\tTerah\n")).at(0).relative, "H8646");
}

}  // namespace
}  // namespace tarvene::library

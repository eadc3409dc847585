// Which dictionary entries the facts module takes as people and places, and
// how the KJV's tags make its records.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "module_library/bible_names_writer.h"
#include "module_library/facts_writer.h"

namespace tarvene::library {
namespace {

StrongsEntry hebrew(const char* id, const char* pos, const char* meaning, const char* usage) {
  StrongsEntry e;
  e.id = id;
  e.pos = pos;
  e.meaning = QString::fromUtf8(meaning);
  e.usage = QString::fromUtf8(usage);
  return e;
}

StrongsEntry greek(const char* id, bool capitalised, const char* def, const char* kjv) {
  StrongsEntry e;
  e.id = id;
  e.capitalised = capitalised;
  e.meaning = QString::fromUtf8(def);
  e.usage = QString::fromUtf8(kjv);
  return e;
}

struct KindCase {
  StrongsEntry entry;
  std::optional<FactKind> kind;
  QString name;
  std::optional<QString> gender;
  std::optional<QString> feature;
};

TEST(FactsSources, HebrewProperNamesByPartOfSpeechAndMeaning) {
  const KindCorrections corrections = {{"H4714", FactKind::place}, {"H3069", std::nullopt}};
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
    ASSERT_EQ(name.has_value(), c.kind.has_value()) << c.entry.id;
    if (!name) continue;
    EXPECT_EQ(name->kind, *c.kind) << c.entry.id;
    EXPECT_EQ(name->dictionaryName, c.name) << c.entry.id;
    EXPECT_EQ(name->gender, c.gender) << c.entry.id;
    EXPECT_EQ(name->feature, c.feature) << c.entry.id;
  }
}

TEST(FactsSources, GreekProperNamesByTheirDefinition) {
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
  const std::vector<ProperName> names = {
      {"H85", FactKind::person, "Abraham", "Male", {}},
      {"H3091", FactKind::person, "Jehoshua", "Male", {}},
      {"G11", FactKind::person, "Abraham", std::nullopt, {}},
      {"G2424", FactKind::person, "Jesus", "Male", {}},
      {"G4074", FactKind::person, "Peter", "Male", {}},
  };
  const std::vector<TaggedVerse> kjv = {
      {{1, 17, 5}, {{"H85", "Abraham"}, {"H430", "God"}}},
      {{6, 1, 1}, {{"H3091", "Joshua"}}},
      {{6, 1, 2}, {{"H3091", "Jehoshua"}, {"H3091", "Joshua’s"}}},
      {{40, 1, 1}, {{"G2424", "Jesus"}, {"G11", "Abraham"}}},
      {{40, 1, 2}, {{"G11", "Abraham."}}},
      {{40, 27, 37}, {{"G2424", "JESUS"}, {"G2424", "JESUS"}}},
      {{43, 11, 35}, {{"G2424", "Jesus’ sake"}, {"G2424", "Jesus’"}}},
  };
  const auto records = factRecords(names, kjv);
  ASSERT_EQ(records.size(), 4u);
  const FactRecord& abraham = records[0];
  EXPECT_EQ(abraham.nameEn, QStringLiteral("Abraham"));
  EXPECT_EQ(abraham.strongs, (std::vector<std::string>{"H85", "G11"}));
  EXPECT_EQ(abraham.verses, (std::set<VerseKey>{{1, 17, 5}, {40, 1, 1}, {40, 1, 2}}));
  EXPECT_EQ(abraham.gender, QStringLiteral("Male")) << "the Greek entry says nothing";
  EXPECT_EQ(factRecordId(abraham), 85);
  EXPECT_EQ(records[1].nameEn, QStringLiteral("Joshua")) << "the KJV's spelling, not the dictionary's";
  EXPECT_EQ(records[2].nameEn, QStringLiteral("Jesus")) << "capitals and phrases name nothing";
  EXPECT_EQ(records[2].verses.size(), 3u);
  EXPECT_EQ(factRecordId(records[2]), 12424);
  EXPECT_EQ(records[3].nameEn, QStringLiteral("Peter")) << "untagged: the dictionary's spelling";
  EXPECT_TRUE(records[3].verses.empty());
}

TEST(FactsSources, TheWrittenTablesRefuseMalformedLines) {
  QTemporaryDir dir;
  auto table = [&](const char* name, const char* text) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  };
  const auto names = readFactNames(table("names.tsv", "# comment\nH85\tAbraham\t아브라함\t亚伯拉罕\n\n"));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names.at("H85").ko, QStringLiteral("아브라함"));
  EXPECT_THROW(readFactNames(table("n2.tsv", "H85\tAbraham\t아브라함\n")), std::runtime_error);
  EXPECT_THROW(readFactNames(table("n3.tsv", "H85\tAbraham\t아브라함\t亚伯拉罕\nH85\tAbraham\t아브라함\t亚伯拉罕\n")),
               std::runtime_error);
  const auto at = readFactPositions(table("p.tsv", "H2275\tHebron\t31.524\t35.11\n"));
  EXPECT_DOUBLE_EQ(at.at("H2275").lon, 35.11);
  EXPECT_THROW(readFactPositions(table("p2.tsv", "H2275\tHebron\t131.5\t35.1\n")), std::runtime_error);
  EXPECT_THROW(readFactPositions(table("p3.tsv", "H2275\tHebron\tnorth\t35.1\n")), std::runtime_error);
  const auto kinds = readKindCorrections(table("k.tsv", "H4714\tplace\twhy\nH3068\t-\tGod\n"));
  EXPECT_EQ(kinds.at("H4714"), FactKind::place);
  EXPECT_FALSE(kinds.at("H3068"));
  EXPECT_THROW(readKindCorrections(table("k2.tsv", "H4714\tland\n")), std::runtime_error);
  EXPECT_THROW(readKindCorrections(table("k3.tsv", "H04714\tplace\n")), std::runtime_error);
}

// The Bible-names entries: what a name means from its derivation, the
// Greek name of Hebrew origin meaning what its Hebrew one does, and the
// records sharing a name as numbered senses.
TEST(FactsSources, BibleNameEntriesJoinTheRecordsToTheirStrongsEntries) {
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
  EXPECT_EQ(nameMeaning(zechariah), "Jah has remembered");
  EXPECT_EQ(nameMeaning(abraham), "father of a multitude");
  EXPECT_EQ(nameMeaning(abrahamGreek), "");
  EXPECT_EQ(nameMeaning(abagtha), "");

  const std::map<std::string, const StrongsEntry*> strongs{
      {"H85", &abraham}, {"G11", &abrahamGreek}, {"H5", &abagtha}};
  NamedRecord greekOnly{false, "Abraham", "아브라함", {"G11", "G99999"}, {{40, 1, 1}, {40, 1, 2}}, 2};
  const QString text = bibleNameEntryText({greekOnly}, strongs);
  EXPECT_EQ(text, QStringLiteral("Abraham (\u2068Ἀβραάμ\u2069)\nMeaning of the name: Father of a multitude.\n"
                                 "Person: Abraham, the Hebrew patriarch.\n"
                                 "Named in 2 verses of the King James Version: Matthew 1:1; Matthew 1:2\nStrong's G11"));
  // A person and a place of one name are two senses; a record no entry answers is left out.
  NamedRecord person{false, "Abagtha", "Abagtha", {"H5"}, {{17, 1, 10}}, 1};
  NamedRecord place{true, "Abagtha", "Abagtha", {"H5"}, {}, 0};
  NamedRecord unknown{true, "Nowhere", "Abagtha", {"H99999"}, {}, 0};
  const QString two = bibleNameEntryText({person, unknown, place}, strongs);
  EXPECT_TRUE(two.startsWith("1. Abagtha")) << two.toStdString();
  EXPECT_TRUE(two.contains("\n\n2. Abagtha")) << two.toStdString();
  EXPECT_TRUE(two.contains("Place: Abagtha, a eunuch of Xerxes.")) << two.toStdString();
  EXPECT_FALSE(two.contains("Nowhere"));
  EXPECT_EQ(bibleNameEntryText({unknown}, strongs), "");
}

}  // namespace
}  // namespace tarvene::library

// Normal form and matching of the version finder.
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "modules/manager/version_finder.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// The last row keeps Hangul and drops just the space, so the normal form is not limited to ASCII
// letters. "--" becomes an empty string, which the finder then has to treat as a query that finds
// nothing.
TEST(VersionFinderTest, NormalFormDropsSeparatorsAndCase) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"NIV", "niv"},
      {"N.I.V.", "niv"},
      {" n i v ", "niv"},
      {"--", ""},
      {"King James (1611)", "kingjames1611"},
      {"ko_krv/web·x", "kokrvwebx"},
      {QString::fromUtf8("개역 개정"), QString::fromUtf8("개역개정")}};
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizeVersionQuery(in), out) << in.toStdString();
}

// Queries go into versionMatches as they stand, so each has to be in normal form already. The
// names do not: "worldenglish" finds "World English Bible", so names are normalised before the
// comparison.
TEST(VersionFinderTest, MatchesIdPiecesNamesAndAliases) {
  struct Case {
    const char* query;
    const char* id;
    QStringList names;
    QStringList aliases;
    bool match;
  };
  // "enkjv" matches the whole id "en-kjv" without its hyphen, while "korn" must not match
  // "ko-rnksv" although "kornksv" contains it. A search for part of an id therefore must not run
  // over the joined id.
  const std::vector<Case> cases = {
      {"", "en-kjv", {}, {}, false},
      {"enkjv", "en-kjv", {}, {}, true},  // whole id in normal form
      {"kjv", "en-kjv", {}, {}, true},    // a piece of the id
      {"kjv", "nkjv", {}, {}, true},      // contained in the id
      {"ko", "ko-rnksv", {}, {}, true},
      {"rnksv", "ko-rnksv", {}, {}, true},
      {"korn", "ko-rnksv", {}, {}, false},  // pieces are not joined
      {"worldenglish", "en-web", {"World English Bible"}, {}, true},
      {"world", "en-web", {"World English Bible"}, {}, true},
      {"개역", "ko-rnksv", {}, {QString::fromUtf8("개역개정")}, true},
      {"niv", "niv", {}, {}, true},
      {"esv", "niv", {"NIV (New International Version)"}, {"niv"}, false},
      {"newinternational", "niv", {}, {"newinternationalversion"}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(versionMatches(QString::fromUtf8(c.query), c.id, c.names, c.aliases), c.match)
        << c.query << " / " << c.id;
}

using test::bibleEntry;
using test::rightsEntry;

class FindVersionsTest : public ::testing::Test, public test::ManagerFixture {
 protected:
  // Flattens the hits to "kind:id" and keeps their order, so one list comparison checks source,
  // order and the absence of duplicates together.
  QStringList found(const QString& query) {
    QStringList out;
    for (const auto& hit : findVersions(*controller, query)) {
      const char* kind = hit.kind == VersionHit::Kind::installed   ? "installed"
                         : hit.kind == VersionHit::Kind::catalogue ? "catalogue"
                                                                   : "restricted";
      out << QString::fromLatin1(kind) + QLatin1Char(':') + hit.id;
    }
    return out;
  }
};

TEST_F(FindVersionsTest, TheTableHasItsTwentyFiveVersionsInOrder) {
  const auto& table = restrictedVersionTable();
  // ASSERT rather than EXPECT, because front(), back() and table[9] below need a table that is
  // long enough.
  ASSERT_EQ(table.size(), 25u);
  EXPECT_EQ(table.front().id, "niv");
  EXPECT_EQ(table[9].id, "ko-rnksv");
  EXPECT_EQ(table.back().id, "ms-abb");
  // An alias has to be stored in its own normal form: "N.I.V." would fail here and "niv" passes.
  for (const auto& row : table)
    for (const auto& alias : row.aliases) EXPECT_EQ(normalizeVersionQuery(alias), alias) << row.id.toStdString();
}

TEST_F(FindVersionsTest, InstalledThenCatalogueThenRightsRequiredThenTheTableEachOnce) {
  // All four titles but "World English Bible" contain "King James", so the title alone would let
  // en-paid in. The final false makes that entry undistributable, and it must stay out of the
  // results.
  setCatalogue({bibleEntry("en-kjv", "en", "King James Version"), bibleEntry("en-web", "en", "World English Bible"),
                bibleEntry("en-akjv", "en", "American King James Version"),
                bibleEntry("en-paid", "en", "Paid King James", "2024.01.01", false)},
               {rightsEntry("nkjv", "bible", "New King James (catalogue)", "Nelson", "Buy a copy")});
  // Both installed ids are also in the catalogue, and each must then come back as installed and
  // not a second time as catalogue.
  install("en-web", "bible", "2024.01.01");
  install("en-kjv", "bible", "2024.01.01");

  // Installed in registry order, then downloadable catalogue entries; the
  // undistributable entry never; nkjv once, from the catalogue's list.
  EXPECT_EQ(found("KJV"), (QStringList{"installed:en-kjv", "catalogue:en-akjv", "restricted:nkjv"}));
  // No id here contains "kingjames", so these hits have to come from names or aliases.
  EXPECT_EQ(found("King James"), (QStringList{"installed:en-kjv", "catalogue:en-akjv", "restricted:nkjv"}));
  const auto hits = findVersions(*controller, QStringLiteral("nkjv"));
  // One hit, although both the catalogue and the built-in table know nkjv. The three texts below
  // show that the catalogue's row is the one kept.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].title, "New King James (catalogue)");
  EXPECT_EQ(hits[0].holder, "Nelson");
  EXPECT_EQ(hits[0].note, "Buy a copy");
  // The table's aliases serve the catalogue's rights-required entry.
  EXPECT_EQ(found(QString::fromUtf8("新英王钦定本")), QStringList{"restricted:nkjv"});
  EXPECT_EQ(found("World English"), QStringList{"installed:en-web"});
}

// No catalogue is set in this test, so the restricted hits can come from the built-in table alone.
TEST_F(FindVersionsTest, BlankAndSeparatorOnlyQueriesFindNothingAndTheTableServesWithoutACatalogue) {
  EXPECT_TRUE(found("   ").isEmpty());
  EXPECT_TRUE(found("--").isEmpty());
  EXPECT_EQ(found("N.I.V"), QStringList{"restricted:niv"});
  EXPECT_EQ(found("n i v"), QStringList{"restricted:niv"});
  // The interface language chooses the title: a Korean query finds the row, yet its title comes
  // back in English. The holder's name stays in Korean.
  setUiLang(UiLang::en);
  const auto hits = findVersions(*controller, QString::fromUtf8("개역"));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].id, "ko-rnksv");
  EXPECT_EQ(hits[0].title, "Korean Revised Version (New)");
  EXPECT_EQ(hits[0].holder, QString::fromUtf8("대한성서공회"));
}

// submittedVersionHit gives a hit when exactly one in the list is not restricted. Restricted hits
// neither count nor block it, and zero or several others give an empty result.
TEST_F(FindVersionsTest, EnterPicksTheOnlyHitThatIsNotRestricted) {
  setCatalogue({bibleEntry("en-kjv", "en", "King James Version"), bibleEntry("en-akjv", "en", "American King James")});
  // The piece "niv" of this id matches the query, as does the table's own "niv" row, so the list
  // holds two hits of different kinds.
  install("xx-niv", "bible", "2024.01.01");
  // One installed hit beside the restricted "niv" row: it is the one.
  const auto one = submittedVersionHit(findVersions(*controller, QStringLiteral("niv")));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->id, "xx-niv");
  // Two downloadable hits: nothing.
  EXPECT_FALSE(submittedVersionHit(findVersions(*controller, QStringLiteral("kjv"))));
  // Only restricted hits: nothing.
  EXPECT_FALSE(submittedVersionHit(findVersions(*controller, QStringLiteral("nasb"))));
}

TEST_F(FindVersionsTest, RowTexts) {
  auto entry = bibleEntry("en-kjv", "en", "King James Version");
  // 1572864 is 1.5 × 1024 × 1024, which the subtitle must show as "1.5 MB".
  entry.gzSize = 1572864;
  VersionHit catalogueHit{VersionHit::Kind::catalogue, "en-kjv", entry, {}, {}, {}};
  EXPECT_EQ(versionHitSubtitle(catalogueHit), QString::fromUtf8("무료 · 1.5 MB 받고 엽니다"));
  // With holder and note both empty, the subtitle falls back to the advice on importing one's own
  // file. Once both are set, they take the place of that advice.
  VersionHit restrictedHit{VersionHit::Kind::restricted, "x", std::nullopt, "X", "", ""};
  EXPECT_EQ(versionHitSubtitle(restrictedHit),
            QString::fromUtf8("저작권 문제로 기본 제공되지 않습니다.\n직접 구입·허락받은 파일이 있으면 '내 성경 "
                              "가져오기'로 넣을 수 있습니다."));
  restrictedHit.holder = "Crossway";
  restrictedHit.note = "Note";
  EXPECT_EQ(versionHitSubtitle(restrictedHit),
            QString::fromUtf8("저작권 문제로 기본 제공되지 않습니다.\n권리자: Crossway\nNote"));
}

TEST(VersionFinderNames, ChineseTitlesUseFullWidthPunctuationAndStillMatch) {
  for (const auto& row : restrictedVersionTable())
    for (const auto& [lang, title] : row.title.entries()) {
      // The range U+AC00 to U+D7A3 is the block of precomposed Hangul syllables.
      const bool hangul = std::any_of(title.begin(), title.end(),
                                      [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
      // Korean titles may keep half-width punctuation. A title stored under "zh" is checked
      // whatever it contains, and so is a title in another language that has no Hangul.
      if (lang != "zh" && hangul) continue;
      EXPECT_LT(test::halfWidthPunctuationInChinese(title), 0) << row.id.toStdString() << ": " << title.toStdString();
    }
  // Full-width brackets are separators like the half-width ones.
  EXPECT_EQ(normalizeVersionQuery(QString::fromUtf8("信息本（The Message）")), QString::fromUtf8("信息本themessage"));
  EXPECT_TRUE(versionMatches(normalizeVersionQuery(QString::fromUtf8("当代译本(CCB)")), "zh-ccb",
                             {QString::fromUtf8("当代译本（CCB）")}));
}

}  // namespace
}  // namespace tarvene

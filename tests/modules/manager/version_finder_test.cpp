// Normal form and matching of the version finder.
#include <gtest/gtest.h>

#include "modules/manager/version_finder.h"

namespace tarvene {
namespace {

TEST(VersionFinderTest, NormalFormDropsSeparatorsAndCase) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"NIV", "niv"},         {"N.I.V.", "niv"},        {" n i v ", "niv"},          {"--", ""},
      {"King James (1611)", "kingjames1611"}, {"ko_krv/web·x", "kokrvwebx"}, {QString::fromUtf8("개역 개정"), QString::fromUtf8("개역개정")}};
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizeVersionQuery(in), out) << in.toStdString();
}

TEST(VersionFinderTest, MatchesIdPiecesNamesAndAliases) {
  struct Case {
    const char* query;
    const char* id;
    QStringList names;
    QStringList aliases;
    bool match;
  };
  const std::vector<Case> cases = {
      {"", "en-kjv", {}, {}, false},
      {"enkjv", "en-kjv", {}, {}, true},                    // whole id in normal form
      {"kjv", "en-kjv", {}, {}, true},                      // a piece of the id
      {"kjv", "nkjv", {}, {}, true},                        // contained in the id
      {"ko", "ko-rnksv", {}, {}, true},
      {"rnksv", "ko-rnksv", {}, {}, true},
      {"korn", "ko-rnksv", {}, {}, false},                  // pieces are not joined
      {"worldenglish", "en-web", {"World English Bible"}, {}, true},
      {"world", "en-web", {"World English Bible"}, {}, true},
      {"개역", "ko-rnksv", {}, {QString::fromUtf8("개역개정")}, true},
      {"niv", "niv", {}, {}, true},
      {"esv", "niv", {"NIV (New International Version)"}, {"niv"}, false},
      {"newinternational", "niv", {}, {"newinternationalversion"}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(versionMatches(QString::fromUtf8(c.query), c.id, c.names, c.aliases), c.match) << c.query << " / " << c.id;
}

}  // namespace
}  // namespace tarvene

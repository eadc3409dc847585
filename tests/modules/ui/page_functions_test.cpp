// The functions many pages share: the centred content padding, the LIKE
// pattern of a typed text and the works the catalogue lists as needing their
// rights holder's permission.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "modules/module_manager.h"
#include "modules/ui/page_functions.h"

namespace tarvene {
namespace {

// Checks three kinds of helpers by direct calls: the side padding that centres content, the LIKE
// pattern for typed text, and the titles and list of works that need permission. The first two
// need only their arguments. The list combines a manager's catalogue with its installed modules,
// so the last test builds a manager in a temporary folder and changes both step by step, repeating
// the query after each change.
TEST(PageFunctions, CentresTheContentOnWidePagesOnly) {
  const QMargins base(16, 8, 16, 24);
  // (1200 - 820) / 2 = 190 on each side; top and bottom keep their base values throughout.
  EXPECT_EQ(centeredSheetPadding(nullptr, base, 1200.0), QMargins(190, 8, 190, 24));
  EXPECT_EQ(centeredSheetPadding(nullptr, base, 852.0), base) << "strictly wider than 820 plus the padding";
  EXPECT_EQ(centeredSheetPadding(nullptr, base, 853.0), base) << "half a pixel stays with the base";
  // (854 - 820) / 2 = 17, the first whole pixel above the base of 16. At 853 the result would be
  // 16.5, which still gives 16.
  EXPECT_EQ(centeredSheetPadding(nullptr, base, 854.0), QMargins(17, 8, 17, 24));
  EXPECT_EQ(centeredSheetPadding(nullptr, base, 400.0), base);
  // The last argument replaces the default content width of 820: (1000 - 600) / 2 = 200.
  EXPECT_EQ(centeredSheetPadding(nullptr, base, 1000.0, 600.0), QMargins(200, 8, 200, 24));
}

TEST(PageFunctions, EscapesTheLikePatternWithTheEscapeFirst) {
  // Empty text gives a pattern that matches any non-null value.
  EXPECT_EQ(likeContainsPattern(QString()), QStringLiteral("%%"));
  EXPECT_EQ(likeContainsPattern(QStringLiteral("a!b")), QStringLiteral("%a!!b%"));
  // The escape sign has to be doubled before % and _ get theirs. In the other order the added
  // signs would be doubled too, and 50%_x would become 50!!%!!_x.
  EXPECT_EQ(likeContainsPattern(QStringLiteral("50%_x")), QStringLiteral("%50!%!_x%"));
}

TEST(PageFunctions, NamesAndListsTheWorksNeedingPermission) {
  RightsRequiredEntry both{QStringLiteral("commentary-x"),
                           QStringLiteral("commentary"),
                           TitleMap{{QStringLiteral("ko"), QStringLiteral("엑스 주석")},
                                    {QStringLiteral("en"), QStringLiteral("X Commentary")}},
                           {},
                           {}};
  // There is no Chinese title, so the English one is used.
  EXPECT_EQ(rightsRequiredEntryTitle(both, QStringLiteral("zh")), QStringLiteral("X Commentary"));
  EXPECT_EQ(rightsRequiredEntryTitle(both, QStringLiteral("ko")), QStringLiteral("엑스 주석"));
  // Without any title the id has to serve as the name.
  RightsRequiredEntry untitled{QStringLiteral("bible-y"), QStringLiteral("bible"), {}, {}, {}};
  EXPECT_EQ(rightsRequiredEntryTitle(untitled, QStringLiteral("en")), QStringLiteral("bible-y"));
  // The English title exists but is empty; the id steps in only when no title is present.
  RightsRequiredEntry empty{QStringLiteral("z"), QStringLiteral("bible"), TitleMap{{QStringLiteral("en"), {}}}, {}, {}};
  EXPECT_EQ(rightsRequiredEntryTitle(empty, QStringLiteral("en")), QString()) << "an empty title counts";

  QTemporaryDir dir;
  QNetworkAccessManager http;
  // The catalogue is set by hand below, so nothing has to answer at this address. The manager
  // holds a pointer to http, which is declared earlier and so outlives it.
  ModuleManager manager(QUrl(QStringLiteral("http://127.0.0.1:9/")), &http, dir.path() + QStringLiteral("/modules"));
  manager.loadInstalledModulesNow();
  EXPECT_TRUE(uninstalledRightsRequiredEntries(manager).empty()) << "no catalogue yet";
  ModuleCatalogue catalogue;
  catalogue.rightsRequired = {both, untitled};
  manager.setCatalogue(catalogue);
  ASSERT_EQ(uninstalledRightsRequiredEntries(manager).size(), 2u);
  // The type narrows the list: of the two works only the commentary remains.
  ASSERT_EQ(uninstalledRightsRequiredEntries(manager, QStringLiteral("commentary")).size(), 1u);
  // Imported by hand under the catalogue's id: no longer listed.
  manager.putInstalled(InstalledModule{QStringLiteral("commentary-x"),
                                       QStringLiteral("1"),
                                       QStringLiteral("commentary"),
                                       QStringLiteral("commentary/commentary-x.sqlite"),
                                       {},
                                       {},
                                       true,
                                       {}});
  // The installed module has the same id as the catalogue entry, which is what takes the work off
  // the list.
  EXPECT_TRUE(uninstalledRightsRequiredEntries(manager, QStringLiteral("commentary")).empty());
  AppController controller;
  EXPECT_TRUE(uninstalledRightsRequiredEntries(controller).empty()) << "no registry";
}

}  // namespace
}  // namespace tarvene

// The module manager page's blocks, locks and personal and rights rows, driven
// as plain values from the controller's state.
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "modules/manager/module_page_model.h"
#include "modules/module_manager.h"

namespace tarvene {
namespace {

using test::bibleEntry;
using test::kindEntry;
using test::rightsEntry;

// The fixture without the test base class, so that the table test can create a new one for each
// case while PageModelTest uses it as its own world. Here en-web and en-kjv are both listed at
// 2024.01.01, so a test that needs an update installs the older 2023.01.01.
struct PageWorld : test::ManagerFixture {
  void listBundle() {
    // No language packs are passed, which is why the language pack block stays off even with this
    // catalogue loaded.
    setCatalogue({kindEntry("core", "core"), bibleEntry("en-kjv", "en", "King James Version"),
                  bibleEntry("en-web", "en", "World English Bible"), kindEntry("mhc", "commentary")},
                 {rightsEntry("niv", "bible", "New International Version", "Biblica"),
                  rightsEntry("ko-dict", "dictionary", "Korean Dictionary")});
  }
  // The default state has no query and no busy row, so the result then depends on the controller
  // alone.
  ModulePageBlocks blocks(const ModulePageState& state = {}) { return modulePageBlocks(*controller, state); }
};

class PageModelTest : public ::testing::Test, public PageWorld {};

// Each case arranges a new world and page state, and then checks the blocks computed from them.
// The flags left unchecked in a case are not part of what it claims.
TEST_F(PageModelTest, BlocksFollowTheCatalogueNoticesJobsAndHistory) {
  struct Case {
    const char* name;
    // Gets the page state as well as the world, because the query and the busy row belong to the
    // page and not to the controller.
    std::function<void(PageWorld&, ModulePageState&)> arrange;
    std::function<void(const ModulePageBlocks&)> check;
  };
  const std::vector<Case> cases = {
      {"nothing loaded yet", [](PageWorld&, ModulePageState&) {},
       [](const ModulePageBlocks& b) {
         EXPECT_TRUE(b.waitingText);
         EXPECT_FALSE(b.errorBanner);
         // These three need a loaded catalogue, whereas imported resources are shown without one.
         EXPECT_FALSE(b.bilingualPacks || b.languagePacks || b.rightsRequired);
         EXPECT_FALSE(b.updatesSection);
         EXPECT_TRUE(b.importedResources);
       }},
      {"no catalogue but a notice: the banner, not the waiting text",
       [](PageWorld& t, ModulePageState&) { t.controller->pendingNotice = QStringLiteral("offline"); },
       [](const ModulePageBlocks& b) {
         // Both cases lack a catalogue; the pending notice decides which of the two blocks
         // explains it.
         EXPECT_TRUE(b.errorBanner);
         EXPECT_FALSE(b.waitingText);
       }},
      {"a module step runs, no row of the page", [](PageWorld& t, ModulePageState&) { t.jobs().moduleBusy = true; },
       [](const ModulePageBlocks& b) {
         EXPECT_TRUE(b.progressLine);
         EXPECT_FALSE(b.refreshEnabled);
         // There is still no catalogue, but the running step takes the place of the waiting text.
         EXPECT_FALSE(b.waitingText);
       }},
      {"a row of the page downloads: its own spinner, no line",
       [](PageWorld& t, ModulePageState& s) {
         t.jobs().moduleBusy = true;
         // The busy id tells the page that the work belongs to one of its rows, which shows its
         // own spinner, so the general line is left out. Refresh stays disabled either way.
         s.busyId = QStringLiteral("en-kjv");
       },
       [](const ModulePageBlocks& b) {
         EXPECT_FALSE(b.progressLine);
         EXPECT_FALSE(b.refreshEnabled);
       }},
      {"updates waiting, no job: the updates row",
       [](PageWorld& t, ModulePageState&) {
         t.listBundle();
         // 2023.01.01 is older than the listed 2024.01.01, so one update is waiting.
         t.install("en-kjv", "bible", "2023.01.01");
       },
       [](const ModulePageBlocks& b) {
         EXPECT_TRUE(b.updatesSection);
         EXPECT_TRUE(b.updatesRow);
         EXPECT_TRUE(b.updateAllEnabled);
         EXPECT_FALSE(b.progressTile);
         EXPECT_FALSE(b.recentRow);
       }},
      {"updates waiting while a job runs: the progress tile instead",
       [](PageWorld& t, ModulePageState&) {
         t.listBundle();
         t.install("en-kjv", "bible", "2023.01.01");
         t.startRunningJob();
         t.jobs().failedDownloads[QStringLiteral("WEB")] = QStringLiteral("timeout");
       },
       [](const ModulePageBlocks& b) {
         EXPECT_TRUE(b.progressTile);
         EXPECT_FALSE(b.updatesRow);
         EXPECT_TRUE(b.failedBanner);
         EXPECT_TRUE(b.failedRetry);
         // The update makes a retry possible, so the button exists, but the running job keeps it
         // disabled.
         EXPECT_FALSE(b.failedRetryEnabled);
       }},
      {"a finished job counts as none",
       [](PageWorld& t, ModulePageState&) {
         t.listBundle();
         t.install("en-kjv", "bible", "2023.01.01");
         // The returned pointer is the job held in the state, so this ends the job the page sees
         // without removing it.
         t.startRunningJob()->finished = true;
       },
       [](const ModulePageBlocks& b) {
         EXPECT_TRUE(b.updatesRow);
         EXPECT_FALSE(b.progressTile);
       }},
      {"history only: the section with the recent row",
       [](PageWorld& t, ModulePageState&) { t.addHistory("en-kjv", "KJV"); },
       [](const ModulePageBlocks& b) {
         // History alone opens the section, even with no catalogue and so no updates.
         EXPECT_TRUE(b.updatesSection);
         EXPECT_TRUE(b.recentRow);
         EXPECT_FALSE(b.updatesRow);
       }},
      {"failed downloads without updates: no retry",
       [](PageWorld& t, ModulePageState&) {
         t.listBundle();
         t.jobs().failedDownloads[QStringLiteral("WEB")] = QStringLiteral("timeout");
       },
       [](const ModulePageBlocks& b) {
         EXPECT_TRUE(b.failedBanner);
         // Retry depends on waiting updates, and with nothing installed there are none, though a
         // failure is recorded.
         EXPECT_FALSE(b.failedRetry);
       }},
      {"catalogue loaded, no query", [](PageWorld& t, ModulePageState&) { t.listBundle(); },
       [](const ModulePageBlocks& b) {
         EXPECT_FALSE(b.waitingText);
         EXPECT_TRUE(b.bilingualPacks);
         EXPECT_FALSE(b.languagePacks);  // the catalogue lists none
         EXPECT_TRUE(b.rightsRequired);
         EXPECT_TRUE(b.importedResources);
         EXPECT_FALSE(b.noMatch);
       }},
      {"a query hides the packs and imported resources, keeps the rights section",
       [](PageWorld& t, ModulePageState& s) {
         t.listBundle();
         // Matches en-kjv, so the none-matches flag stays off while the sections that do not list
         // Bibles are hidden.
         s.query = QStringLiteral("KJV");
       },
       [](const ModulePageBlocks& b) {
         EXPECT_FALSE(b.bilingualPacks || b.languagePacks || b.importedResources);
         EXPECT_TRUE(b.rightsRequired);
         EXPECT_FALSE(b.noMatch);
       }},
      {"a query nothing matches",
       [](PageWorld& t, ModulePageState& s) {
         t.listBundle();
         s.query = QStringLiteral("zzz");
       },
       [](const ModulePageBlocks& b) { EXPECT_TRUE(b.noMatch); }},
      {"a query only a personal Bible matches",
       [](PageWorld& t, ModulePageState& s) {
         t.listBundle();
         t.installPersonal("my-geneva", "bible", "Geneva 1560");
         // No catalogue Bible contains this text; the personal title Geneva 1560 matches it
         // without regard to case.
         s.query = QStringLiteral("geneva");
       },
       [](const ModulePageBlocks& b) { EXPECT_FALSE(b.noMatch); }},
      {"a query only an uninstalled rights-required Bible matches",
       [](PageWorld& t, ModulePageState& s) {
         t.listBundle();
         // Found in the title New International Version; the work is not installed, but as a Bible
         // it still counts as a match.
         s.query = QStringLiteral("international");
       },
       [](const ModulePageBlocks& b) { EXPECT_FALSE(b.noMatch); }},
      {"a rights-required work that is not a Bible does not count",
       [](PageWorld& t, ModulePageState& s) {
         t.listBundle();
         // Equals the title of ko-dict apart from case, so it is the type dictionary that keeps it
         // from counting.
         s.query = QStringLiteral("korean dictionary");
       },
       [](const ModulePageBlocks& b) { EXPECT_TRUE(b.noMatch); }},
      {"a commentary does not count as a Bible match",
       [](PageWorld& t, ModulePageState& s) {
         t.listBundle();
         // Equals the id of an entry in the catalogue, yet that entry is a commentary and the flag
         // is about Bibles.
         s.query = QStringLiteral("mhc");
       },
       [](const ModulePageBlocks& b) { EXPECT_TRUE(b.noMatch); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so jobs, notices and installs from one case cannot reach the
    // next.
    PageWorld t;
    ModulePageState state;
    c.arrange(t, state);
    c.check(t.blocks(state));
  }
}

// Three kinds of work are tried one at a time: a busy row of the page, a module step and a job.
// The busy row and the job lock both groups; the step leaves the catalogue rows usable.
TEST_F(PageModelTest, LocksFollowTheRowTheStepAndTheJob) {
  ModulePageState idle;
  ModulePageState busy;
  busy.busyId = QStringLiteral("en-kjv");
  EXPECT_FALSE(catalogueActionsLocked(*controller, idle));
  EXPECT_FALSE(personalActionsLocked(*controller, idle));
  EXPECT_TRUE(catalogueActionsLocked(*controller, busy));
  EXPECT_TRUE(personalActionsLocked(*controller, busy));
  // A module step locks only the personal rows; a job locks both.
  jobs().moduleBusy = true;
  EXPECT_FALSE(catalogueActionsLocked(*controller, idle));
  EXPECT_TRUE(personalActionsLocked(*controller, idle));
  // Cleared first, so that the locks checked next come from the job and not from the step.
  jobs().moduleBusy = false;
  startRunningJob();
  EXPECT_TRUE(catalogueActionsLocked(*controller, idle));
  EXPECT_TRUE(personalActionsLocked(*controller, idle));
}

TEST_F(PageModelTest, FailedDownloadsTextListsEveryEntryAndClosingEmptiesItForAll) {
  jobs().failedDownloads[QStringLiteral("KJV")] = QStringLiteral("size mismatch");
  jobs().failedDownloads[QStringLiteral("WEB")] = QStringLiteral("timeout");
  EXPECT_EQ(failedDownloadsText(jobs().failedDownloads),
            QString::fromUtf8("받지 못한 자료 2개\n· KJV: size mismatch\n· WEB: timeout"));
  // Counts the change signals, since other screens learn of the emptied list through them; one
  // dismissal must send exactly one.
  int notified = 0;
  QObject::connect(controller.get(), &AppController::changed, [&] { ++notified; });
  dismissFailedDownloads(*controller);
  EXPECT_TRUE(jobs().failedDownloads.empty());
  EXPECT_EQ(notified, 1);
}

// Personal modules are split by type: Bibles go to one list and the commentary to the other.
// Catalogue downloads appear in neither, and the query narrows the list of Bibles.
TEST_F(PageModelTest, PersonalSectionsSplitBiblesFromOtherModulesAndFilterOnlyBibles) {
  listBundle();
  install("en-kjv", "bible", "2024.01.01");  // downloaded, not personal: in neither list
  installPersonal("my-geneva", "bible", "Geneva 1560", QStringLiteral("en"));
  installPersonal("my-plain", "bible", "Plain Bible");
  installPersonal("my-notes", "commentary", "My Notes");

  ModulePageState state;
  auto bibles = myBibleRows(*controller, state);
  ASSERT_EQ(bibles.size(), 2u);
  EXPECT_EQ(bibles[0].record.id, "my-geneva");
  EXPECT_EQ(bibles[0].title, "Geneva 1560");
  // State, language and version in that order; the version is the 2025.03.01 that installPersonal
  // gives its modules.
  EXPECT_EQ(bibles[0].subtitle, QString::fromUtf8("설치 완료 · 정상 사용 가능 · en · 2025.03.01"));
  // Without a language the part between the separators stays empty.
  EXPECT_EQ(bibles[1].subtitle, QString::fromUtf8("설치 완료 · 정상 사용 가능 ·  · 2025.03.01"));
  const auto others = importedResourceRows(*controller, state);
  ASSERT_EQ(others.size(), 1u);
  // A module that is not a Bible shows its type and version, without the state or the language.
  EXPECT_EQ(others[0].subtitle, QString::fromUtf8("주석 · 2025.03.01"));

  // Upper case on purpose: the title is Geneva 1560, so the comparison must ignore case. Plain
  // Bible drops out.
  state.query = QStringLiteral("GENEVA");
  bibles = myBibleRows(*controller, state);
  ASSERT_EQ(bibles.size(), 1u);
  EXPECT_EQ(bibles[0].record.id, "my-geneva");

  // Any running work disables every delete button.
  state.query.clear();
  jobs().moduleBusy = true;
  for (const auto& row : myBibleRows(*controller, state)) EXPECT_FALSE(row.deleteEnabled);
  for (const auto& row : importedResourceRows(*controller, state)) EXPECT_FALSE(row.deleteEnabled);
}

// The same work gives one row in two forms: not installed, it explains what is needed to import
// it; once a personal module has the same id, the row carries that module's record.
TEST_F(PageModelTest, RightsRowsShowTheWorkUninstalledOrAsThePersonalFile) {
  listBundle();
  ModulePageState state;
  auto rows = rightsRequiredRows(*controller, state);
  ASSERT_EQ(rows.size(), 2u);
  // The key is the id behind the prefix rights-, and the rows come in the catalogue's order, niv
  // before ko-dict.
  EXPECT_EQ(rows[0].key, "rights-niv");
  EXPECT_FALSE(rows[0].record);
  EXPECT_EQ(rows[0].title, QString::fromUtf8("New International Version · 성경 역본"));
  EXPECT_EQ(rows[0].subtitle, QString::fromUtf8("유료/저작권 자료 · 미설치\n권리자 허락 또는 적법한 구입 파일이 "
                                                "필요합니다\n권리자: Biblica"));
  // An empty holder has no holder line.
  EXPECT_EQ(rows[1].subtitle,
            QString::fromUtf8("유료/저작권 자료 · 미설치\n권리자 허락 또는 적법한 구입 파일이 필요합니다"));

  // The id niv links this file to the listed work; the title NIV differs from the work's own
  // title.
  installPersonal("niv", "bible", "NIV");
  rows = rightsRequiredRows(*controller, state);
  ASSERT_TRUE(rows[0].record);
  // The holder line remains after the import, while the text about permission gives way to the
  // installed state.
  EXPECT_EQ(rows[0].subtitle, QString::fromUtf8("설치 완료 · 정상 사용 가능 · 개인 파일\n권리자: Biblica"));
  // niv was the one Bible among the works, and it is now installed; ko-dict has another type and
  // is left out.
  EXPECT_TRUE(uninstalledRightsRequired(*manager, QStringLiteral("bible")).empty());

  // A query lists only the Bibles it matches.
  state.query = QStringLiteral("dictionary");
  // The text occurs in the title Korean Dictionary, but a query drops works that are not Bibles.
  EXPECT_TRUE(rightsRequiredRows(*controller, state).empty());
  state.query = QStringLiteral("international");
  // Still found after the import, by the work's title New International Version, as the personal
  // title NIV does not contain the text.
  EXPECT_EQ(rightsRequiredRows(*controller, state).size(), 1u);
}

// The context tells a catalogue row whether it is the one being worked on, how far it has come and
// whether its buttons are locked.
TEST_F(PageModelTest, RowContextCarriesTheRunningItemAndItsProgress) {
  startRunningJob("en-web");
  // The page state is empty here, so the lock checked below comes from the job and not from a busy
  // row.
  const RowContext context = catalogueRowContext(*controller, {});
  EXPECT_EQ(context.jobItemId, "en-web");
  ASSERT_TRUE(context.jobItemProgress);
  // startRunningJob reports 500 of 1000, which gives 0.5.
  EXPECT_DOUBLE_EQ(*context.jobItemProgress, 0.5);
  EXPECT_TRUE(context.catalogueActionsLocked);
}

}  // namespace
}  // namespace tarvene

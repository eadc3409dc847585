// The module manager page as a widget: its blocks under their conditions, the
// catalogue rows, the personal and rights sections, the delete confirmation,
// and screenshots in both languages, brightnesses and widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/ui/bottom_sheet.h"
#include "core/ui/grouped_section.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "manager_fixture.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"

namespace tarvene {
namespace {

using test::bibleEntry;
using test::kindEntry;
using test::rightsEntry;

// Runs the delete confirmation to its end and then sets the flag, so that a test can wait on a
// plain bool. The controller and the record come by value and live in the coroutine's frame while
// it is suspended; context and done are raw pointers and must outlive the task.
QCoro::Task<> confirmThenFlag(QWidget* context, std::shared_ptr<AppController> controller, InstalledModule record,
                              bool* done) {
  auto asking = confirmDeleteModule(context, std::move(controller), std::move(record));
  co_await std::move(asking);
  *done = true;
}

// Holds the page under test on top of the fixture's controller. A test lists the catalogue,
// arranges installs, jobs or notices, and opens the page; after a later change of state it calls
// rebuild before it looks at the widgets again.
class ModuleManagerPageTest : public ::testing::Test, public test::ManagerFixture {
 protected:
  // The page goes first, while the controller it was built on still exists; a test that never
  // opened one deletes a null pointer, which does nothing. The theme applies beyond the page, so
  // the light one is put back for the next test.
  void TearDown() override {
    delete page;
    applyTheme(buildAppTheme(Brightness::light));
  }
  // One entry for each kind of row the tests look for. en-web is listed at 2024.06.01, so an
  // installed 2024.01.01 counts as updatable, while en-kjv stays at the default 2024.01.01 and is
  // current when installed at that version. ko-paid is not distributable, niv is listed as a
  // rights-required work, and the English pack supplies the Korean name that heads the English
  // section.
  void listBundle() {
    LanguagePack english;
    english.language = QStringLiteral("en");
    english.name.set(QStringLiteral("ko"), QString::fromUtf8("영어"));
    english.name.set(QStringLiteral("en"), QStringLiteral("English"));
    english.modules = QStringList{QStringLiteral("en-kjv"), QStringLiteral("en-web")};
    auto rv = bibleEntry("es-rv1909", "es", "Reina-Valera 1909");
    rv.title.set(QStringLiteral("ko"), QString::fromUtf8("레이나 발레라 1909"));
    setCatalogue({kindEntry("core", "core"), bibleEntry("en-kjv", "en", "King James Version"),
                  bibleEntry("en-web", "en", "World English Bible", "2024.06.01"), rv,
                  bibleEntry("ko-paid", "ko", "Paid Korean", "2024.01.01", false), kindEntry("mhc", "commentary")},
                 {rightsEntry("niv", "bible", "New International Version", "Biblica")}, {english});
  }
  // The explicit rebuild puts the blocks in place before this returns, so a test can look widgets
  // up at once. The pointer is overwritten without deleting an earlier page, so a second call in
  // one test must delete the old page first.
  ModuleManagerPage& open(int width = 720, int height = 1400) {
    page = new ModuleManagerPage(controller);
    page->resize(width, height);
    page->show();
    page->rebuildNow();
    return *page;
  }
  template <typename T = QWidget>
  T* find(const QString& name) {
    // Searches the whole widget tree below the page and gives null when no widget has both this
    // name and this type. The tests read null as a block that is not shown.
    return page->findChild<T*>(name);
  }
  // The row's own trailing control of the given name.
  template <typename T = QWidget>
  T* inRow(const QString& row, const QString& name) {
    // Looking below the row keeps apart controls that share a name across rows, such as
    // catalogue-download. A missing row gives null just as a missing control does.
    QWidget* r = find(row);
    return r ? r->findChild<T*>(name) : nullptr;
  }
  void rebuild() { page->rebuildNow(); }
  ModuleManagerPage* page = nullptr;
};

TEST_F(ModuleManagerPageTest, ErrorBannerShowsTheNoticeAndTheWaitingTextStaysAway) {
  // With a catalogue loaded the page starts no refresh of its own, which would clear the notice.
  listBundle();
  // The notice is set before the page opens, and the catalogue is dropped only afterwards;
  // together they make the state of a failed load: a notice and nothing to list.
  controller->pendingNotice = QStringLiteral("The module server could not be reached.");
  open();
  controller->moduleManager->setCatalogue(std::nullopt);
  rebuild();
  ASSERT_NE(find("module-error-banner"), nullptr);
  EXPECT_EQ(find<QLabel>("module-error-banner-text")->text(), "The module server could not be reached.");
  ASSERT_NE(find<QPushButton>("module-error-retry"), nullptr);
  EXPECT_TRUE(find<QPushButton>("module-error-retry")->isEnabled());
  EXPECT_EQ(find("catalogue-waiting"), nullptr);
  // Without a notice and without a catalogue the waiting text shows instead.
  controller->pendingNotice.reset();
  controller->moduleManager->setCatalogue(std::nullopt);
  rebuild();
  EXPECT_EQ(find("module-error-banner"), nullptr);
  EXPECT_NE(find("catalogue-waiting"), nullptr);
  // The pack section depends on a loaded catalogue, so it is gone as well.
  EXPECT_EQ(find("bilingual-packs-section"), nullptr);
}

// The warning needs two things at once: a catalogue that is not verified and a base URL outside
// the program's own library. The test starts with a verified catalogue, then changes both, and
// finally changes the URL alone, which is enough to remove the warning.
TEST_F(ModuleManagerPageTest, AnUnsignedCatalogueSaysSoPlainly) {
  listBundle();
  open();
  EXPECT_EQ(find("catalogue-unsigned"), nullptr);
  // A folder whose manifest has no valid signature.
  ModuleCatalogue unsigned_ = *controller->moduleManager->catalogue();
  // Works on a copy, so the manager sees the change only when the copy is set as the catalogue.
  unsigned_.verified = false;
  controller->moduleManager->setCatalogue(unsigned_);
  controller->moduleManager->setBaseUrl(QUrl::fromLocalFile(QStringLiteral("/srv/shared-modules/")));
  rebuild();
  ASSERT_NE(find<QLabel>("catalogue-unsigned"), nullptr);
  EXPECT_EQ(find<QLabel>("catalogue-unsigned")->text(),
            QString::fromUtf8("이 폴더의 자료 목록은 서명되지 않았습니다. 믿을 수 있는 폴더에서만 받으세요."));
  // The library installed beside the program is the program's own.
  controller->moduleManager->setBaseUrl(
      QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/module-library/")));
  rebuild();
  EXPECT_EQ(find("catalogue-unsigned"), nullptr);
}

TEST_F(ModuleManagerPageTest, FailedDownloadsBannerClosesForEveryScreenAndRetryFollowsTheUpdates) {
  listBundle();
  // The map goes from a module's title to the reason it failed; the banner prints one line for
  // this pair below the count.
  jobs().failedDownloads[QStringLiteral("World English Bible")] = QStringLiteral("timeout");
  open();
  ASSERT_NE(find("failed-downloads-banner"), nullptr);
  EXPECT_EQ(find<QLabel>("failed-downloads-banner-text")->text(),
            QString::fromUtf8("받지 못한 자료 1개\n· World English Bible: timeout"));
  EXPECT_EQ(find("failed-downloads-retry"), nullptr);  // nothing is updatable

  // The installed 2024.01.01 is older than the catalogue's 2024.06.01, so there is now an update
  // and the retry button appears with it.
  install("en-web", "bible", "2024.01.01");
  rebuild();
  ASSERT_NE(find<QPushButton>("failed-downloads-retry"), nullptr);
  EXPECT_TRUE(find<QPushButton>("failed-downloads-retry")->isEnabled());

  QPushButton* close = find<QPushButton>("failed-downloads-close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), QString::fromUtf8("닫기"));
  close->click();
  // The click empties the shared job state itself, not a flag of this page, so another screen
  // reading that state finds no failures either.
  EXPECT_TRUE(jobs().failedDownloads.empty());
  // No rebuild is called here: the click alone has to make the page drop the banner, so the test
  // waits for that to happen.
  ASSERT_TRUE(test::waitUntil([&] { return find("failed-downloads-banner") == nullptr; }));
}

// The same pending update is shown in two ways: as a row with a button while nothing runs, and as
// a progress tile during a job. The failed download is there to show that its retry button remains
// during the job but is disabled.
TEST_F(ModuleManagerPageTest, UpdatesRowGivesWayToTheProgressTileWhileAJobRuns) {
  listBundle();
  install("en-web", "bible", "2024.01.01");
  jobs().failedDownloads[QStringLiteral("WEB")] = QStringLiteral("timeout");
  open();
  ASSERT_NE(find("update-all-row"), nullptr);
  EXPECT_EQ(find("update-all-row")->findChild<QLabel*>("module-row-title")->text(), QString::fromUtf8("업데이트 1개"));
  EXPECT_TRUE(find<QPushButton>("update-all")->isEnabled());
  EXPECT_EQ(find("update-progress"), nullptr);

  auto job = startRunningJob(QStringLiteral("en-web"));
  // Announces the new job as the program would; the rebuild after it brings the widgets up to date
  // before the checks.
  controller->notifyListeners();
  rebuild();
  EXPECT_EQ(find("update-all-row"), nullptr);
  EXPECT_NE(find("update-progress"), nullptr);
  EXPECT_FALSE(find<QPushButton>("failed-downloads-retry")->isEnabled());
  // The row of the item in progress shows its ring; the other rows are locked.
  EXPECT_NE(inRow("catalogue-en-web", "progress-ring"), nullptr);
  EXPECT_FALSE(inRow("catalogue-en-kjv", "catalogue-download")->isEnabled());

  // The finished job stays in the shared state, yet it counts as no job: the update row returns
  // because en-web is still at its old version.
  job->finished = true;
  rebuild();
  EXPECT_NE(find("update-all-row"), nullptr);
  EXPECT_EQ(find("update-progress"), nullptr);
}

TEST_F(ModuleManagerPageTest, UpdateAllWhileAJobRunsIsRefusedWithANotice) {
  listBundle();
  install("en-web", "bible", "2024.01.01");
  open();
  QPushButton* updateAll = find<QPushButton>("update-all");
  ASSERT_NE(updateAll, nullptr);
  // The messenger is shared by the whole program and needs a widget to show its notice on.
  appMessenger().attach(page);
  // A stale button: the job started after the page was built.
  auto job = startRunningJob(QStringLiteral("en-kjv"));
  // The button was enabled when it was built, so the refusal has to come from a check made at the
  // time of the click.
  updateAll->click();
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(),
            QString::fromUtf8("다른 자료를 받거나 가져오는 중입니다. 끝난 뒤 다시 해 주세요."));
  // Compares pointers: the running job is still the one started above, not replaced by a new one.
  EXPECT_EQ(jobs().moduleJob, job);
  // Takes the notice down before TearDown deletes the page it is shown on.
  appMessenger().hideCurrent();
}

TEST_F(ModuleManagerPageTest, RecentUpdatesRowOpensTheHistorySheet) {
  listBundle();
  addHistory("en-kjv", "King James Version");
  open();
  QWidget* row = find("recent-updates");
  ASSERT_NE(row, nullptr);
  const QString subtitle = row->findChild<QLabel*>("list-row-subtitle")->text();
  // Checks just the title and the separator, since addHistory stamps the record with the current
  // time.
  EXPECT_TRUE(subtitle.startsWith(QStringLiteral("King James Version · "))) << subtitle.toStdString();
  QTest::mouseClick(row, Qt::LeftButton);
  // The sheet is looked up from the window, as it need not be a child of the page.
  ASSERT_TRUE(test::waitUntil([&] { return page->window()->findChild<BottomSheet*>() != nullptr; }));
  auto* sheet = page->window()->findChild<BottomSheet*>();
  EXPECT_NE(sheet->content()->objectName(), QString());
  EXPECT_EQ(sheet->content()->objectName(), "recent-updates-sheet");
  sheet->dismiss();
}

// The query filters Bibles. Sections of other kinds and the packs disappear while one is set, but
// the import row and the rights section stay, so a user who finds nothing can still bring in a
// file.
TEST_F(ModuleManagerPageTest, SearchFieldKeepsOnlyMatchingBiblesAndSaysWhenNoneMatches) {
  listBundle();
  installPersonal("my-geneva", "bible", "Geneva 1560");
  installPersonal("my-notes", "commentary", "My Notes");
  open();
  // This catalogue holds no pack's Bibles: no empty "대역 성경팩" heading.
  EXPECT_EQ(find("bilingual-packs-section"), nullptr);
  EXPECT_NE(find("language-packs-section"), nullptr);
  EXPECT_NE(find("catalogue-section-commentary"), nullptr);
  EXPECT_NE(find("imported-resources-section"), nullptr);
  EXPECT_NE(find("my-bible-my-geneva"), nullptr);

  QLineEdit* search = find<QLineEdit>("bible-catalogue-search");
  ASSERT_NE(search, nullptr);
  // Typed key by key, so the text reaches the page state through the field's own signals. The
  // title King James Version does not contain KJV, so the match cannot come from the title.
  QTest::keyClicks(search, QStringLiteral("KJV"));
  EXPECT_EQ(page->pageState().query, "KJV");
  rebuild();
  EXPECT_NE(find("catalogue-en-kjv"), nullptr);
  EXPECT_EQ(find("catalogue-en-web"), nullptr);
  EXPECT_EQ(find("catalogue-core"), nullptr);
  EXPECT_EQ(find("catalogue-section-commentary"), nullptr);
  EXPECT_EQ(find("bilingual-packs-section"), nullptr);
  EXPECT_EQ(find("language-packs-section"), nullptr);
  EXPECT_EQ(find("imported-resources-section"), nullptr);
  EXPECT_EQ(find("my-bible-my-geneva"), nullptr);
  EXPECT_NE(find("import-bible-file"), nullptr);  // "내 성경" keeps its import row
  EXPECT_EQ(find("bible-catalogue-none"), nullptr);
  // The section stays although its one work, niv, does not match KJV.
  EXPECT_NE(find("rights-required-section"), nullptr);

  // setText replaces the earlier query, and zzz matches neither a catalogue Bible nor the personal
  // one.
  search->setText(QStringLiteral("zzz"));
  rebuild();
  ASSERT_NE(find<QLabel>("bible-catalogue-none"), nullptr);
  EXPECT_EQ(find<QLabel>("bible-catalogue-none")->text(), QString::fromUtf8("일치하는 성경이 없습니다."));

  // Matches Geneva 1560 in lower case; a personal Bible alone is enough to keep the none-matches
  // text away.
  search->setText(QStringLiteral("geneva"));
  rebuild();
  EXPECT_EQ(find("bible-catalogue-none"), nullptr);
  EXPECT_NE(find("my-bible-my-geneva"), nullptr);
}

// One row for each state: core is installed and gets a check mark but no delete button; en-kjv is
// current and can be deleted; en-web is behind 2024.06.01 and offers the update; es-rv1909 is not
// installed and offers the download; ko-paid is not distributable and shows a padlock in place of
// the download.
TEST_F(ModuleManagerPageTest, CatalogueRowsShowTheirStateControls) {
  listBundle();
  install("core", "core", "2024.01.01");
  install("en-kjv", "bible", "2024.01.01");
  install("en-web", "bible", "2024.01.01");  // older than the catalogue's
  open();
  EXPECT_NE(find("catalogue-section-core"), nullptr);
  EXPECT_NE(find("catalogue-section-bible-en"), nullptr);
  EXPECT_NE(find("catalogue-section-bible-es"), nullptr);
  EXPECT_NE(inRow("catalogue-core", "catalogue-check"), nullptr);
  EXPECT_EQ(inRow("catalogue-core", "catalogue-delete"), nullptr);
  EXPECT_NE(inRow("catalogue-en-kjv", "catalogue-delete"), nullptr);
  EXPECT_NE(inRow("catalogue-en-web", "catalogue-update"), nullptr);
  EXPECT_NE(inRow("catalogue-es-rv1909", "catalogue-download"), nullptr);
  EXPECT_NE(inRow("catalogue-ko-paid", "catalogue-padlock"), nullptr);
  EXPECT_EQ(inRow("catalogue-ko-paid", "catalogue-download"), nullptr);
  // The English section is named by its language pack.
  auto* header = find<GroupedSection>("catalogue-section-bible-en");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->headerLabel()->text(), QString::fromUtf8("성경 역본 · 영어"));
}

TEST_F(ModuleManagerPageTest, PersonalAndRightsSectionsListTheirRowsAndLockWhileWorkRuns) {
  listBundle();
  open();
  // No personal module: each section holds only its import row.
  EXPECT_EQ(find<GroupedSection>("my-bibles-section")->panel()->itemCount(), 1);
  EXPECT_EQ(find<GroupedSection>("imported-resources-section")->panel()->itemCount(), 1);
  ASSERT_NE(inRow("rights-niv", "rights-import"), nullptr);

  installPersonal("my-geneva", "bible", "Geneva 1560");
  installPersonal("my-notes", "commentary", "My Notes");
  // Carries the same id as the rights-required work, so it counts among the personal Bibles and
  // also turns that work's import button into a delete button.
  installPersonal("niv", "bible", "NIV");
  controller->notifyListeners();
  rebuild();
  EXPECT_EQ(find<GroupedSection>("my-bibles-section")->panel()->itemCount(), 3);  // geneva, niv, import row
  EXPECT_EQ(find<GroupedSection>("imported-resources-section")->panel()->itemCount(), 2);
  EXPECT_NE(inRow("my-bible-my-geneva", "my-file-badge"), nullptr);
  EXPECT_EQ(inRow("rights-niv", "rights-import"), nullptr);
  ASSERT_NE(inRow("rights-niv", "rights-delete"), nullptr);

  // A module step is running without a job. It locks the personal and rights rows, the import rows
  // and the refresh button, and shows the progress line.
  jobs().moduleBusy = true;
  rebuild();
  for (const char* row : {"my-bible-my-geneva", "imported-my-notes"})
    EXPECT_FALSE(inRow(row, "personal-delete")->isEnabled()) << row;
  EXPECT_FALSE(inRow("rights-niv", "rights-delete")->isEnabled());
  EXPECT_FALSE(find("import-bible-file")->isEnabled());
  EXPECT_FALSE(find("import-module-file")->isEnabled());
  // isVisible is true only when the parents are shown too, which open took care of.
  EXPECT_TRUE(find<QProgressBar>("module-progress-line")->isVisible());
  EXPECT_FALSE(find<QToolButton>("module-refresh")->isEnabled());
}

TEST_F(ModuleManagerPageTest, DeleteConfirmationRemovesOnlyWhenConfirmed) {
  listBundle();
  installPersonal("my-geneva", "bible", "Geneva 1560");
  // A copy, because the manager's own record is gone once the deletion is confirmed.
  const InstalledModule record = *manager->installedRecord("my-geneva");
  open();

  // The refusal comes first, so the module is still installed for the second pass, which removes
  // it.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    bool done = false;
    // The coroutine suspends while the dialog is open; the task is kept in a variable so that it
    // stays alive until the flag is set.
    auto task = confirmThenFlag(page, controller, record, &done);
    ASSERT_TRUE(test::waitUntil([&] { return page->findChild<DeletePersonalModuleDialog*>() != nullptr; }));
    auto* dialog = page->findChild<DeletePersonalModuleDialog*>();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("내 성경 지우기"));
    EXPECT_EQ(dialog->findChild<QLabel*>("delete-personal-text")->text(),
              QString::fromUtf8("Geneva 1560을 타르벤에서 지웁니다. 처음에 가져온 원래 파일은 그대로 남습니다."));
    if (confirm)
      dialog->findChild<QPushButton*>("delete-confirm")->click();
    else
      dialog->reject();  // Escape or a click outside
    // Closing the dialog is not the end: the deletion and the code after the await run later, so
    // the record is checked only once the flag is set.
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // One check for both passes: the record must exist exactly when the deletion was not
    // confirmed.
    EXPECT_EQ(manager->installedRecord("my-geneva") != nullptr, !confirm);
  }
}

// Fills many blocks at once: an update for en-web, a failed download, a history entry, personal
// modules and installed rows. Four shots instead of eight cover the choices, since each language
// appears in both widths and both brightnesses.
TEST_F(ModuleManagerPageTest, Screenshots) {
  listBundle();
  install("core", "core", "2024.01.01");
  install("en-kjv", "bible", "2024.01.01");
  install("en-web", "bible", "2024.01.01");
  installPersonal("my-geneva", "bible", "Geneva 1560", QStringLiteral("en"));
  installPersonal("my-notes", "commentary", QString::fromUtf8("나의 주석"));
  addHistory("en-kjv", "King James Version");
  jobs().failedDownloads[QStringLiteral("Reina-Valera 1909")] = QStringLiteral("timeout");
  struct Shot {
    const char* name;
    UiLang lang;
    Brightness brightness;
    int width;
  };
  for (const Shot& s : {Shot{"module-manager-wide-light-ko", UiLang::ko, Brightness::light, 1100},
                        Shot{"module-manager-narrow-dark-ko", UiLang::ko, Brightness::dark, 400},
                        Shot{"module-manager-wide-dark-en", UiLang::en, Brightness::dark, 1100},
                        Shot{"module-manager-narrow-light-en", UiLang::en, Brightness::light, 400}}) {
    // Language and theme are set before the page is built, so that its texts and colours are made
    // with them.
    setUiLang(s.lang);
    applyTheme(buildAppTheme(s.brightness));
    // Null in the first round, and the previous shot's page afterwards; open would otherwise
    // overwrite the pointer to it.
    delete page;
    open(s.width, 2200);
    test::grabScreenshot(*page, QString::fromLatin1(s.name));
  }
}

}  // namespace
}  // namespace tarvene

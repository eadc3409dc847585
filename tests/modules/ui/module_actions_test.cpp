// The module actions driven without a window: a fake page link stands for
// the screen, the loopback server for the module server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "module_fixtures.h"
#include "modules/actions/module_actions.h"
#include "modules/module_errors.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::ModuleFixture;

// Runs the module actions from start to result: Bible and module-file imports, files picked for a
// rights entry, server changes and update checks. A test sets the answers in FakePage, hands the
// controller and usually page.link() to an action, and awaits the returned task. It then compares
// what the page recorded, the job in the controller's ModuleJobState, and the manager's registry,
// files and settings. Answers have to be set before the action starts, because the callbacks read
// them when called. ModuleFixture supplies the temporary folder, the loopback server and the
// manager.
const QByteArray kUsfm =
    "\\id GEN\n\\h Genesis\n\\c 1\n\\v 1 In the beginning God created the heaven and the earth.\n"
    "\\v 2 And the earth was without form, and void.\n\\c 2\n\\v 1 Thus the heavens and the earth were finished.\n"
    "\\id EXO\n\\c 1\n\\v 1 Now these are the names of the children of Israel.\n";

// What the screen did: notices shown, questions asked.
struct FakePage {
  bool shown = true;
  QStringList notices;
  QStringList asked;  // "name|language" of every Bible-import question
  // Name and language differ from what the question proposes in the tests ("genesis", "ko"), so an
  // import that ignored the answer would be noticed.
  std::optional<BibleImportAnswer> answer = BibleImportAnswer{QStringLiteral("나의 창세기"), QStringLiteral("en")};
  bool consent = true;
  QStringList consentTitles;
  // Empty until a test sets it, which stands for a picker closed without a choice.
  std::optional<PickedModuleFile> picked;
  int jobDialogs = 0;

  // Every callback captures this page by pointer, so the page has to outlive the link and any task
  // still using it. Calling link() again gives new callbacks over the same records, and changes to
  // the answers between two actions take effect.
  ModulePageLink link() {
    ModulePageLink l;
    l.isShown = [this] { return shown; };
    l.showPageNotice = [this](const QString& text) { notices << text; };
    // The parameters are taken by value because this lambda is a coroutine: its frame then owns
    // the strings and does not refer to the caller's.
    l.askBibleImport = [this](QString name, QString language) -> QCoro::Task<std::optional<BibleImportAnswer>> {
      asked << name + QLatin1Char('|') + language;
      co_return answer;
    };
    l.askImportConsent = [this](QString title) -> QCoro::Task<bool> {
      consentTitles << title;
      co_return consent;
    };
    l.pickModuleFile = [this](QString, QStringList) -> QCoro::Task<std::optional<PickedModuleFile>> {
      co_return picked;
    };
    // Counts the opening and returns at once, as if the dialog had been closed immediately, so a
    // caller that awaits it is not held up.
    l.showJobDialog = [this]() -> QCoro::Task<> {
      ++jobDialogs;
      co_return;
    };
    return l;
  }
};

class ModuleActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { setUiLang(UiLang::ko); }
  // Writes the sample text under the given name in the fixture's temporary folder and returns the
  // path; using the same name again addresses the same file.
  QString usfmFile(const QString& name = QStringLiteral("genesis.usfm")) {
    const QString path = fx.dir.filePath(QStringLiteral("in/") + name);
    test::writeFile(path, kUsfm);
    return path;
  }
  // Returns the live state, not a copy. An action can put a new job there, so read moduleJob again
  // after each one.
  ModuleJobState& jobs() { return fx.controller->state<ModuleJobState>(); }

  // GoogleTest builds a new fixture object for each test, so registry, server and page records
  // start fresh every time.
  ModuleFixture fx;
  FakePage page;
};

TEST_F(ModuleActionsTest, BibleFileImportedAsAJobBecomesAPersonalModule) {
  const QString path = usfmFile();
  auto importing = askAndImportBibleFile(*fx.controller, path, QStringLiteral("genesis"), std::nullopt, page.link());
  test::await(std::move(importing));

  // The question carries the suggested name and "ko"; the checks below expect the answer's name
  // and "en" instead.
  EXPECT_EQ(page.asked, QStringList{QStringLiteral("genesis|ko")});
  EXPECT_EQ(page.jobDialogs, 1);
  EXPECT_TRUE(page.notices.isEmpty()) << page.notices.join(QLatin1Char('\n')).toStdString();
  // This copy of the shared pointer keeps the job alive for the checks, whatever the state holds
  // later.
  const auto job = jobs().moduleJob;
  ASSERT_TRUE(job);
  EXPECT_EQ(job->kind, UpdateKind::import);
  EXPECT_TRUE(job->finished);
  EXPECT_TRUE(job->announceOutcome);
  // The busy flag has to be down again after the job, whether it succeeded or, as in the next
  // test, failed.
  EXPECT_FALSE(jobs().moduleBusy);
  // Stops the test here if the list is not exactly one long, because items[0] is read next.
  ASSERT_EQ(job->items.size(), 1u);
  const ModuleJobItem& item = *job->items[0];
  EXPECT_EQ(item.step, UpdateStep::done);
  EXPECT_EQ(item.title, QStringLiteral("나의 창세기"));
  // The sample has 2 verses in Genesis 1, 1 in Genesis 2 and 1 in Exodus, which makes 2 books and
  // 4 verses.
  EXPECT_EQ(item.detail, QStringLiteral("2권 4절 · USFM"));
  // Nothing was installed under this id before, so there is no old version, only a new one.
  EXPECT_FALSE(item.fromVersion);
  ASSERT_TRUE(item.toVersion);

  // The record is found by the item's id, so the job must have put the id of the finished module
  // into its item.
  const InstalledModule* record = fx.manager->installedRecord(item.id);
  ASSERT_NE(record, nullptr) << item.id.toStdString();
  EXPECT_TRUE(record->personal);
  EXPECT_EQ(record->type, QStringLiteral("bible"));
  EXPECT_EQ(record->language, QStringLiteral("en"));
  // The size reported for an import is that of the module file now on disk, not of the text file
  // it was made from.
  EXPECT_EQ(item.downloadSize, QFileInfo(fx.manager->moduleFilePath(*record)).size());
  // The module opens as a Bible: its own id and every verse.
  auto database = db::Database::open(fx.manager->moduleFilePath(*record), db::OpenMode::Untrusted);
  EXPECT_EQ(database.scalarText("SELECT value FROM module_info WHERE key = 'id'"), record->id);
  EXPECT_EQ(database.scalarInt("SELECT COUNT(*) FROM verses"), 4);
  // The registry on disk knows it too.
  ModuleManager reread(fx.server.base(), &fx.http, fx.modulesDir());
  // A second manager over the same folder knows only what was saved there, so a record kept merely
  // in memory would fail the next check.
  reread.loadInstalledModulesNow();
  EXPECT_NE(reread.installedRecord(record->id), nullptr);
}

TEST_F(ModuleActionsTest, FailedBibleImportIsTheItemsErrorNotANotice) {
  const QString path = fx.dir.filePath(QStringLiteral("in/empty.usfm"));
  // Has a book and a heading but no verse, so there is nothing to build a Bible from.
  test::writeFile(path, "\\id GEN\n\\h Genesis\n");
  auto importing = askAndImportBibleFile(*fx.controller, path, QStringLiteral("empty"), std::nullopt, page.link());
  test::await(std::move(importing));
  const auto job = jobs().moduleJob;
  ASSERT_TRUE(job && job->finished);
  ASSERT_EQ(job->items.size(), 1u);
  // The failure ends up in the item while the job itself still finishes; the task returns without
  // throwing.
  EXPECT_EQ(job->items[0]->step, UpdateStep::failed);
  EXPECT_TRUE(job->items[0]->error && !job->items[0]->error->isEmpty());
  EXPECT_EQ(job->items[0]->title, QStringLiteral("나의 창세기"));
  EXPECT_TRUE(page.notices.isEmpty()) << "the job view shows the reason";
  EXPECT_FALSE(jobs().moduleBusy);
  // No file of any kind may stay in the Bible folder after a failure, neither a module nor a
  // half-written one.
  EXPECT_TRUE(QDir(fx.modulesDir() + QStringLiteral("/bible")).entryList(QDir::Files).isEmpty());
}

TEST_F(ModuleActionsTest, NothingHappensWithoutAnAnswerOrWhileAJobRuns) {
  const QString path = usfmFile();
  // No value means that the question was closed without an answer; no job may be created for it.
  page.answer.reset();
  test::await(askAndImportBibleFile(*fx.controller, path, QStringLiteral("g"), std::nullopt, page.link()));
  EXPECT_FALSE(jobs().moduleJob);

  // A valid answer again, so only the running job can stop the second attempt.
  page.answer = BibleImportAnswer{QString(), QStringLiteral("ko")};
  // Put into the state by hand and never marked finished, which is what makes it count as running.
  auto running = std::make_shared<ModuleJob>(UpdateKind::update, QDateTime::currentDateTime());
  jobs().moduleJob = running;
  test::await(askAndImportBibleFile(*fx.controller, path, QStringLiteral("g"), std::nullopt, page.link()));
  EXPECT_EQ(page.notices, QStringList{QStringLiteral("다른 자료를 받거나 가져오는 중입니다. 끝난 뒤 다시 해 주세요.")});
  // Compares the pointers: the running job must be the same object, not replaced by a new one, and
  // its list must still be empty.
  EXPECT_EQ(jobs().moduleJob, running);
  EXPECT_TRUE(running->items.empty());
  // Covers both attempts, since the counter is never reset.
  EXPECT_EQ(page.jobDialogs, 0);
}

TEST_F(ModuleActionsTest, ImportDetailCountsSkippedLines) {
  // A verse list with one line that names no verse.
  const QString path = fx.dir.filePath(QStringLiteral("in/list.tsv"));
  // Tab-separated book, chapter, verse and text. The first two lines give 1 book and 2 verses; the
  // third has no reference and is skipped.
  test::writeFile(path, "Gen\t1\t1\tIn the beginning.\nGen\t1\t2\tAnd the earth.\nnot a verse line\n");
  auto importing = runBibleImportJob(*fx.controller, path, QStringLiteral("en"), QString());
  const auto result = test::await(std::move(importing));
  const auto& item = *jobs().moduleJob->items[0];
  // The expected text is built from the result's own count and format name, so this line makes
  // sure that something was really skipped.
  ASSERT_GT(result.skipped, 0);
  EXPECT_EQ(item.detail, QStringLiteral("1권 2절 · ") + result.format + QStringLiteral(" · 읽지 못해 건너뛴 줄·절 ") +
                             QString::number(result.skipped) + QStringLiteral("개"));
  EXPECT_EQ(item.title, result.name) << "without a name the file's own name";
}

TEST_F(ModuleActionsTest, RightsRequiredBibleRoutesByContent) {
  // Titles in two languages show which one is proposed: with Korean set, the Korean title has to
  // appear in the questions.
  RightsRequiredEntry entry{QStringLiteral("niv"), QStringLiteral("bible"),
                            TitleMap{{QStringLiteral("ko"), QStringLiteral("NIV 한국어 제목")},
                                     {QStringLiteral("en"), QStringLiteral("NIV")}},
                            QStringLiteral("Biblica"), QString()};
  // A plain USFM file: the Bible import with the entry's title and id.
  page.picked = PickedModuleFile{usfmFile(QStringLiteral("niv.usfm")), QString()};
  test::await(importFileForRightsEntry(*fx.controller, entry, page.link()));
  // The entry's title takes the place of the file name niv.usfm as the suggested name.
  EXPECT_EQ(page.asked, QStringList{QStringLiteral("NIV 한국어 제목|ko")});
  EXPECT_TRUE(page.consentTitles.isEmpty());
  ASSERT_TRUE(jobs().moduleJob);
  EXPECT_TRUE(fx.manager->installedRecord(QStringLiteral("niv"))) << "imported under the entry's id";

  // A module file (gzip) for the same entry: the module-file import behind the consent.
  const QString copyDir = fx.dir.filePath(QStringLiteral("picked"));
  // The file lies inside the copy folder, so deleting that folder removes it too.
  const QString gz = copyDir + QStringLiteral("/niv.sqlite.gz");
  // Proper gzip data around bytes that are no module: the file takes the module-file route and
  // fails only once its job runs.
  test::writeFile(gz, test::gzip("not really a module"));
  page.picked = PickedModuleFile{gz, copyDir};
  // Clears the question from the first import, so that the check below speaks of the second one
  // alone.
  page.asked.clear();
  test::await(importFileForRightsEntry(*fx.controller, entry, page.link()));
  EXPECT_TRUE(page.asked.isEmpty());
  EXPECT_EQ(page.consentTitles, QStringList{QStringLiteral("NIV 한국어 제목")});
  // The state now holds the second job; the module imported by the first one is not looked at
  // here.
  EXPECT_EQ(jobs().moduleJob->items[0]->step, UpdateStep::failed) << "the bad file fails inside its job";
  EXPECT_FALSE(QFileInfo::exists(copyDir)) << "the picker's copy is deleted";
}

TEST_F(ModuleActionsTest, ConsentRefusedImportsNothing) {
  page.consent = false;
  const QString gz = fx.dir.filePath(QStringLiteral("x.sqlite.gz"));
  test::writeFile(gz, test::gzip("x"));
  test::await(confirmAndImportModuleFile(*fx.controller, gz, std::nullopt, page.link()));
  // Without a rights entry there is no title to show, so the consent question uses a general one.
  // It was asked once, and the refusal then left no job behind.
  EXPECT_EQ(page.consentTitles, QStringList{QStringLiteral("모듈 파일 가져오기")});
  EXPECT_FALSE(jobs().moduleJob);
}

TEST_F(ModuleActionsTest, ZipFilesAreToldByTheirFirstBytes) {
  // The first two signatures begin a local file header and the end record, which is all that an
  // empty archive has. The 07 08 marker is not accepted, and two bytes or none are too few to
  // decide. The explicit lengths fix how many bytes each case holds.
  const std::pair<QByteArray, bool> cases[] = {{QByteArray("PK\x03\x04rest", 8), true},
                                               {QByteArray("PK\x05\x06", 4), true},
                                               {QByteArray("PK\x07\x08", 4), false},
                                               {QByteArray("PK"), false},
                                               {QByteArray(), false}};
  int n = 0;
  for (const auto& [bytes, zip] : cases) {
    // The counter gives each case its own file, so no case reads the bytes of another.
    const QString path = fx.dir.filePath(QStringLiteral("z%1").arg(n++));
    test::writeFile(path, bytes);
    EXPECT_EQ(isZipFile(path), zip) << bytes.toHex().toStdString();
  }
  // A file that cannot be opened counts as no zip; the caller gets false and no exception.
  EXPECT_FALSE(isZipFile(fx.dir.filePath(QStringLiteral("missing"))));
}

// Plain http carries the catalogue unprotected: it is used only when signed.
TEST_F(ModuleActionsTest, PlainHttpServerNeedsASignedCatalogue) {
  // Kept so that the refused change can be shown to leave the manager's address as it was.
  const QUrl before = fx.manager->baseUrl();
  // A known starting value: if it is still there afterwards, the refused address was never saved.
  fx.controller->settings().setString(QStringLiteral("modulesUrl"), QStringLiteral("exe:module-library"));
  fx.offer(test::offeredModule(QStringLiteral("web"), QStringLiteral("bible"), QStringLiteral("1")));
  // Starts without a catalogue, so one found after the refusal could only have come from the
  // unsigned server.
  fx.manager->setCatalogue(std::nullopt);
  fx.server.serve(QStringLiteral("/manifest.json"),
                  test::Answer{200, QByteArray::fromStdString(test::manifestJson(fx.offered).dump())});
  // The loopback base ends in a slash, so this gives a subfolder address without one at its end.
  const QString address = fx.server.base().toString() + QStringLiteral("other");
  fx.server.serve(QStringLiteral("/other/manifest.json"),
                  test::Answer{200, QByteArray::fromStdString(test::manifestJson(fx.offered).dump())});
  test::await(setModuleServer(*fx.controller, address, page.link()));
  // Has to be an ASSERT, because front() on an empty list is undefined.
  ASSERT_FALSE(page.notices.isEmpty());
  EXPECT_TRUE(page.notices.front().contains(QLatin1String("http"))) << "warned before the check";
  ASSERT_TRUE(fx.controller->pendingNotice);
  // Setting, base address and catalogue must all keep their former state; a refusal that had
  // changed only some of them would show in one of these three checks.
  EXPECT_EQ(fx.controller->settings().text(QStringLiteral("modulesUrl")), QStringLiteral("exe:module-library"));
  EXPECT_EQ(fx.manager->baseUrl(), before);
  EXPECT_FALSE(fx.manager->catalogue());

  // Signed, the same kind of address is taken and its catalogue loaded.
  const QByteArray bytes = QByteArray::fromStdString(test::manifestJson(fx.offered).dump());
  fx.server.serve(QStringLiteral("/other/manifest.json"), test::Answer{200, bytes});
  // A signature covers exact bytes, so the very array that is served is also the one signed.
  fx.server.serve(QStringLiteral("/other/manifest.json.sig"), test::Answer{200, test::TestKeys::get().sign(bytes)});
  test::await(setModuleServer(*fx.controller, address, page.link()));
  EXPECT_FALSE(fx.controller->pendingNotice) << fx.controller->pendingNotice.value_or(QString()).toStdString();
  EXPECT_EQ(fx.controller->settings().text(QStringLiteral("modulesUrl")), address);
  // The setting keeps the address as typed while the manager's base gains a slash. By URL rules, a
  // relative name resolved against a path without that slash would replace its last part, here
  // "other".
  EXPECT_EQ(fx.manager->baseUrl().toString(), address + QStringLiteral("/"));
  ASSERT_TRUE(fx.manager->catalogue());
  EXPECT_EQ(fx.manager->catalogue()->modules.size(), 1u);
}

TEST_F(ModuleActionsTest, LocalFolderServerNeedsNoSignature) {
  const QString folder = fx.dir.filePath(QStringLiteral("library"));
  // Only the manifest is written, with no signature file beside it, yet the catalogue has to load.
  test::writeFile(
      folder + QStringLiteral("/manifest.json"),
      QByteArray::fromStdString(
          test::manifestJson(
              {test::offeredModule(QStringLiteral("kjv"), QStringLiteral("bible"), QStringLiteral("1")).entry})
              .dump()));
  // A file address for the folder itself, not for the manifest in it.
  const QString address = QUrl::fromLocalFile(folder).toString();
  test::await(setModuleServer(*fx.controller, address, page.link()));
  EXPECT_FALSE(fx.controller->pendingNotice) << fx.controller->pendingNotice.value_or(QString()).toStdString();
  // The page got no notice at all, so the warning given for plain http does not apply to a local
  // folder.
  EXPECT_TRUE(page.notices.isEmpty());
  EXPECT_EQ(fx.controller->settings().text(QStringLiteral("modulesUrl")), address);
  ASSERT_TRUE(fx.manager->catalogue());
}

TEST_F(ModuleActionsTest, UnreadableAddressIsKeptAsTypedAndFailsTheRefresh) {
  // Text that cannot be used as an address is still saved, so the user finds it again as typed.
  // The refresh then fails, and its notice repeats the text.
  test::await(setModuleServer(*fx.controller, QStringLiteral("not an address"), page.link()));
  EXPECT_EQ(fx.controller->settings().text(QStringLiteral("modulesUrl")), QStringLiteral("not an address"));
  ASSERT_TRUE(fx.controller->pendingNotice);
  EXPECT_TRUE(fx.controller->pendingNotice->contains(QLatin1String("not an address")));
  EXPECT_FALSE(jobs().moduleBusy);
}

TEST_F(ModuleActionsTest, UpdateCheckTellsEverythingIsUpToDateOnlyWhenItIs) {
  // The feed has a server of its own, so its reads of /manifest.json are counted apart from those
  // of the module server.
  test::LoopbackServer feed(test::Transport::https);
  fx.controller->updateFeedBase = feed.base().toString();
  // Counts all requests since the feed started, so the expected numbers grow: 1 after the first
  // check and 2 after the second.
  const auto feedReads = [&feed] { return feed.count(QStringLiteral("/manifest.json")); };
  // Offline: the connection text, no "모두 최신입니다"; the feed is read anyway.
  fx.server.remove(QStringLiteral("/manifest.json"));
  // A loopback port where no server of this test listens, so the catalogue cannot be fetched.
  fx.manager->setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:1/")));
  test::await(checkModuleUpdates(*fx.controller, page.link()));
  EXPECT_TRUE(fx.controller->pendingNotice);
  EXPECT_TRUE(page.notices.isEmpty());
  EXPECT_EQ(feedReads(), 1);

  fx.manager->setBaseUrl(fx.server.base());
  fx.offer(test::offeredModule(QStringLiteral("kjv"), QStringLiteral("bible"), QStringLiteral("1")));
  fx.publishCatalogue();
  // Installs version 1, the same version the catalogue offers, so there is nothing to update.
  fx.install(QStringLiteral("kjv"), QStringLiteral("bible"), QStringLiteral("1"));
  test::await(checkModuleUpdates(*fx.controller, page.link()));
  EXPECT_FALSE(fx.controller->pendingNotice);
  // Compares the whole list, which also shows that the first, offline check added nothing to it.
  EXPECT_EQ(page.notices, QStringList{QStringLiteral("모두 최신입니다")});
  EXPECT_EQ(feedReads(), 2);
}

// A real OSIS Bible from the system, imported through the action.
TEST_F(ModuleActionsTest, RealOsisBibleThroughTheJob) {
  const QString kjv = QStringLiteral("/usr/share/bibledit/sources/kjv.xml");
  // The file belongs to a system package, so a machine without it skips the test and does not fail
  // it.
  if (!QFile::exists(kjv)) TARVENE_SKIP_WITHOUT_DATA("bibledit-data not installed");
  auto importing = runBibleImportJob(*fx.controller, kjv, QStringLiteral("en"), QStringLiteral("KJV"));
  const auto result = test::await(std::move(importing));
  EXPECT_EQ(result.books, 66);
  EXPECT_EQ(result.verses, 31102);
  const auto& item = *jobs().moduleJob->items[0];
  EXPECT_EQ(item.step, UpdateStep::done);
  // Only the beginning is fixed; what follows depends on the format name and on lines that may
  // have been skipped.
  EXPECT_TRUE(item.detail->startsWith(QStringLiteral("66권 31102절 · ")));
  const InstalledModule* record = fx.manager->installedRecord(result.id);
  ASSERT_NE(record, nullptr);
  auto database = db::Database::open(fx.manager->moduleFilePath(*record), db::OpenMode::Untrusted);
  // Genesis 1 has 31 verses, so this shows that the verses landed under the right book and
  // chapter, beyond the total being right.
  EXPECT_EQ(database.scalarInt("SELECT COUNT(*) FROM verses WHERE book = 1 AND chapter = 1"), 31);
}

}  // namespace
}  // namespace tarvene

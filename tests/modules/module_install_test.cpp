// Jobs, installs and removals around the open handles, observed through fake
// handles registered the way the reader and the feature panes register theirs.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "module_fixtures.h"
#include "core/crypto/crypto.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "modules/module_errors.h"
#include "modules/module_handles.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::offeredModule;

const QString kCore = QStringLiteral("core");
const QString kBible = QStringLiteral("bible");

// Stands in for the reader's core module, current Bible and parallels, and
// for two feature caches; every call is logged.
struct FakeReader {
  // The callbacks registered here capture this object, so it must stay at its address for as long
  // as the registry may call them.
  explicit FakeReader(test::ModuleFixture& f) : fixture(f) {
    auto& handles = f.controller->state<ModuleHandleRegistry>();
    // The three functions answer whether core is open, close it and open it. The logged order of
    // these calls is what the tests compare.
    handles.registerCore({[this] { return coreOpen; },
                          [this] {
                            log << QStringLiteral("close core");
                            coreOpen = false;
                          },
                          [this] {
                            // Opening something without a record is skipped without a log line, so
                            // the log shows only what was really reopened.
                            if (!installed(kCore)) return;
                            log << QStringLiteral("open core");
                            coreOpen = true;
                          }});
    handles.registerCurrentBible({[this] { return current; },
                                  [this] {
                                    // The id is logged before the reset, which would otherwise
                                    // leave nothing to log.
                                    log << QStringLiteral("close bible ") + current.value_or(QString());
                                    current.reset();
                                  },
                                  [this](const QString& id) {
                                    if (!installed(id)) return;
                                    log << QStringLiteral("open bible ") + id;
                                    current = id;
                                  },
                                  [this] { log << QStringLiteral("clear rows"); }});
    handles.registerParallels({[this] { return parallels; },
                               [this] {
                                 log << QStringLiteral("close parallels");
                                 parallels.clear();
                               },
                               [this](const QStringList& ids) {
                                 // The list is built anew in the order of the ids it is given. Ids
                                 // without a record drop out, which is how a deleted parallel
                                 // disappears while the rest keep their places.
                                 parallels.clear();
                                 for (const auto& id : ids)
                                   if (installed(id)) parallels << id;
                                 log << QStringLiteral("open parallels ") + parallels.join(QLatin1Char(','));
                               },
                               [this] { log << QStringLiteral("load rows"); }});
    // Registered in this order, which the expected logs repeat for closing as well as for the
    // change calls.
    for (const QString& name : {QStringLiteral("topics"), QStringLiteral("commentary")})
      handles.addCached({name, [this, name] { log << QStringLiteral("close ") + name; },
                         [this, name] {
                           // Samples the flag in the middle of a job; once the job has ended it is
                           // too late to see it set.
                           replacingSeen = fixture.controller->state<ModuleJobState>().replacingModules;
                           log << QStringLiteral("changed ") + name;
                         }});
    f.controller->addModuleListener([this](const QString& id) { log << QStringLiteral("listener ") + id; });
  }
  bool installed(const QString& id) const { return fixture.manager->installedRecord(id) != nullptr; }

  test::ModuleFixture& fixture;
  QStringList log;
  bool coreOpen = false;
  std::optional<QString> current;
  QStringList parallels;
  bool replacingSeen = false;
};

// Inherits the module fixture, so the tests use offer, install, manager and server as their own
// members.
class InstallTest : public ::testing::Test, public test::ModuleFixture {
 protected:
  // Returns a reference to the live state, so a value read through it is the one at that moment. A
  // test that wants to compare across a job has to copy it first.
  ModuleJobState& jobs() { return controller->state<ModuleJobState>(); }
  // Searches the subfolders too, so a partial download next to its target, for example under
  // bible, is found as well.
  bool noPartFiles() const {
    QDirIterator it(modulesDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      if (it.next().endsWith(QStringLiteral(".part"))) return false;
    return true;
  }
  // A member of the derived class: it is built after the fixture it registers with and destroyed
  // before it.
  FakeReader reader{*this};
};

TEST_F(InstallTest, FirstBibleBecomesCurrentAndIsRecorded) {
  auto kjv = offeredModule(QStringLiteral("kjv"), kBible, QStringLiteral("1"));
  offer(kjv);
  awaitTask(installCatalogueEntry(*controller, kjv.entry));
  // No Bible was open before, and that is the reason this one is opened; the second install below
  // finds kjv open and leaves it.
  EXPECT_EQ(reader.current, QStringLiteral("kjv"));
  EXPECT_EQ(test::readFile(manager->moduleFilePath(kjv.entry.file)), kjv.bytes);
  ASSERT_TRUE(jobs().moduleJob);
  EXPECT_TRUE(jobs().moduleJob->finished);
  EXPECT_EQ(jobs().moduleJob->items.at(0)->step, UpdateStep::done);
  EXPECT_FALSE(jobs().moduleBusy);
  // Success is silent: the notice is kept for refusals.
  EXPECT_FALSE(controller->pendingNotice);
  // One finished item gives one history record, with the installed version in its to field.
  const auto history = loadUpdateHistory(*controller);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].result, QStringLiteral("installed"));
  EXPECT_EQ(history[0].to, QStringLiteral("1"));

  // A later install keeps the open Bible current.
  auto web = offeredModule(QStringLiteral("web"), kBible, QStringLiteral("1"));
  offer(web);
  awaitTask(installCatalogueEntry(*controller, web.entry));
  EXPECT_EQ(reader.current, QStringLiteral("kjv"));
}

TEST_F(InstallTest, UpdatingCoreClosesEverythingBeforeTheFileMovesAndReopensInOrder) {
  for (const char* id : {"kjv", "web", "rv"}) install(QString::fromUtf8(id), kBible, QStringLiteral("1"));
  // The file written here is the one the update must replace; its bytes are read into oldCore
  // before the job starts.
  install(kCore, kCore, QStringLiteral("1"));
  // The fake reader is put into the state of a reader in use, with core, a Bible and two parallels
  // open, so that the job has something to close and restore.
  reader.coreOpen = true;
  reader.current = QStringLiteral("kjv");
  reader.parallels = {QStringLiteral("web"), QStringLiteral("rv")};
  auto core = offeredModule(kCore, kCore, QStringLiteral("2"));
  offer(core);
  const QString coreFile = manager->moduleFilePath(core.entry.file);
  const QByteArray oldCore = test::readFile(coreFile);

  awaitTask(installCatalogueEntry(*controller, core.entry));
  // The whole sequence is compared. Handles close before caches, and the caches hear of the change
  // while core is still closed. Core opens first, then the Bible, then the parallels, and rows are
  // loaded at the end, when all of them are back.
  EXPECT_EQ(reader.log, (QStringList{"listener core", "close bible kjv", "close core", "close parallels",
                                     "close topics", "close commentary", "changed topics", "changed commentary",
                                     "open core", "open bible kjv", "open parallels web,rv", "load rows"}));
  // The flag was up while the caches were told, and the next line shows that it is down again
  // after the job.
  EXPECT_TRUE(reader.replacingSeen);
  EXPECT_FALSE(jobs().replacingModules);
  EXPECT_NE(test::readFile(coreFile), oldCore);
  EXPECT_EQ(manager->installedRecord(kCore)->version, QStringLiteral("2"));
}

// Replacing the middle one of three parallels would show a reopening that appends: a, c, b instead
// of a, b, c.
TEST_F(InstallTest, UpdatingAParallelReopensAllThreeInOrder) {
  for (const char* id : {"kjv", "a", "b", "c"}) install(QString::fromUtf8(id), kBible, QStringLiteral("1"));
  reader.current = QStringLiteral("kjv");
  reader.parallels = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  auto b = offeredModule(QStringLiteral("b"), kBible, QStringLiteral("2"));
  offer(b);
  awaitTask(installCatalogueEntry(*controller, b.entry));
  // Both log lines of the current Bible contain the word "bible", so an empty filter result means
  // that it was neither closed nor opened.
  EXPECT_EQ(reader.log.filter(QStringLiteral("bible")), QStringList{});  // the current one stays open
  EXPECT_TRUE(reader.log.contains(QStringLiteral("close parallels")));
  EXPECT_EQ(reader.parallels, (QStringList{"a", "b", "c"}));
}

TEST_F(InstallTest, DeletingTheCurrentBibleOpensTheFirstInstalled) {
  for (const char* id : {"kjv", "web", "rv"}) install(QString::fromUtf8(id), kBible, QStringLiteral("1"));
  reader.current = QStringLiteral("web");
  awaitTask(deleteModule(*controller, QStringLiteral("web")));
  // Of the two that remain, kjv comes first in the list of installed Bibles.
  EXPECT_EQ(reader.current, QStringLiteral("kjv"));
  EXPECT_FALSE(QFileInfo::exists(modulesDir() + QStringLiteral("/bible/web.sqlite")));
  EXPECT_FALSE(manager->installedRecord(QStringLiteral("web")));

  // Deleting kjv while it is current moves the reader on to rv. Deleting rv leaves nothing to
  // open, so the current Bible becomes empty and the rows are cleared.
  awaitTask(deleteModule(*controller, QStringLiteral("kjv")));
  awaitTask(deleteModule(*controller, QStringLiteral("rv")));
  EXPECT_FALSE(reader.current);
  EXPECT_TRUE(reader.log.contains(QStringLiteral("clear rows")));

  // The refusal arrives as a notice and not as an exception. Core is not even installed in this
  // test, so it rests on the id alone.
  awaitTask(deleteModule(*controller, kCore));
  EXPECT_EQ(controller->pendingNotice, localize("기본 데이터(core)는 지울 수 없습니다"));
}

TEST_F(InstallTest, DeletingAParallelKeepsTheOthersInOrder) {
  for (const char* id : {"kjv", "a", "b", "c"}) install(QString::fromUtf8(id), kBible, QStringLiteral("1"));
  reader.current = QStringLiteral("kjv");
  reader.parallels = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  awaitTask(deleteModule(*controller, QStringLiteral("b")));
  // The middle entry is gone and its neighbours keep their order; the current Bible is not
  // touched.
  EXPECT_EQ(reader.parallels, (QStringList{"a", "c"}));
  EXPECT_EQ(reader.current, QStringLiteral("kjv"));
}

TEST_F(InstallTest, AnInstallAskedForDuringAJobJoinsItsQueue) {
  // Large enough for the download of a to be still under way when the other two requests are made.
  auto a = offeredModule(QStringLiteral("a"), kBible, QStringLiteral("1"), {}, 400000);
  auto b = offeredModule(QStringLiteral("b"), kBible, QStringLiteral("1"), {}, 50000);
  offer(a);
  offer(b);
  // A slow download, so that the second request arrives while it runs.
  server.serve(QStringLiteral("/bible/a.sqlite.gz"), {200, test::gzip(a.bytes), true, 0ms, 40000, 30ms});

  // Not awaited yet: a QCoro task runs at once up to its first suspension, so the job is already
  // running when the call returns.
  auto job = runModuleUpdate(*controller, {a.entry});
  ASSERT_TRUE(isModuleJobRunning(*controller));
  // This request adds an item to the running job instead of starting one of its own.
  auto second = installCatalogueEntry(*controller, b.entry);
  auto same = installCatalogueEntry(*controller, a.entry);  // already queued: waits for that item
  // The later requests are awaited before the job itself, so each must finish through its own item
  // and not depend on someone awaiting the first task.
  awaitTask(std::move(second));
  awaitTask(std::move(same));
  awaitTask(std::move(job));

  EXPECT_EQ(test::readFile(manager->moduleFilePath(a.entry.file)), a.bytes);
  EXPECT_EQ(test::readFile(manager->moduleFilePath(b.entry.file)), b.bytes);
  // Three requests give two items, and a was fetched once: the repeated request shares the item
  // that was already there.
  EXPECT_EQ(jobs().moduleJob->items.size(), 2u);
  EXPECT_EQ(server.count(QStringLiteral("/bible/a.sqlite.gz")), 1);
  EXPECT_TRUE(noPartFiles());
  EXPECT_EQ(loadUpdateHistory(*controller).size(), 2u);
}

TEST_F(InstallTest, AnImportJobRefusesDownloadsMeanwhile) {
  auto a = offeredModule(QStringLiteral("a"), kBible, QStringLiteral("1"));
  offer(a);
  // The returned object keeps the import job open until endModuleJob is called, so everything in
  // between meets a busy job.
  auto importJob = startImportJob(*controller);
  // A second import is refused with an exception straight from the call, whereas the download
  // below comes back normally and leaves a notice.
  EXPECT_THROW(startImportJob(*controller), ModuleStateError);
  awaitTask(installCatalogueEntry(*controller, a.entry));
  EXPECT_EQ(controller->pendingNotice, localize("다른 자료를 받거나 가져오는 중입니다. 끝난 뒤 다시 해 주세요."));
  // The refused download must not be queued for later either; no record appears for it.
  EXPECT_FALSE(manager->installedRecord(QStringLiteral("a")));
  importJob->endModuleJob();
}

TEST_F(InstallTest, FailedItemsAreListedAndRecorded) {
  auto a = offeredModule(QStringLiteral("a"), kBible, QStringLiteral("1"));
  offer(a);
  // Takes the place of the good answer that offer set up for the same path.
  server.serve(QStringLiteral("/bible/a.sqlite.gz"), {404, "gone"});
  awaitTask(runModuleUpdate(*controller, {a.entry}));
  // The message names the module by id, while failedDownloads below is keyed by the title shown to
  // the user. The same text goes to the item, the list of failures and the history.
  const QString text = localize("{0} 다운로드 실패 (HTTP {1})", {QStringLiteral("a"), QStringLiteral("404")});
  const auto& item = *jobs().moduleJob->items.at(0);
  EXPECT_EQ(item.step, UpdateStep::failed);
  EXPECT_EQ(item.error, text);
  EXPECT_EQ(jobs().failedDownloads, (std::map<QString, QString>{{item.title, text}}));
  EXPECT_EQ(loadUpdateHistory(*controller).at(0).reason, text);
  EXPECT_TRUE(noPartFiles());

  // A job started while one runs changes nothing.
  auto slow = offeredModule(QStringLiteral("s"), kBible, QStringLiteral("1"), {}, 100000);
  offer(slow);
  server.serve(QStringLiteral("/bible/s.sqlite.gz"), {200, test::gzip(slow.bytes), true, 0ms, 20000, 20ms});
  auto running = runModuleUpdate(*controller, {slow.entry});
  // A copy of the pointer, so that the check below compares the identity of the job and not just
  // its content.
  auto runningJob = jobs().moduleJob;
  // A marker planted by hand. A call that began a new job would replace the job or change this
  // list; the call below has to return without doing either.
  jobs().failedDownloads = {{QStringLiteral("x"), QStringLiteral("y")}};
  awaitTask(runModuleUpdate(*controller, {a.entry}));
  EXPECT_EQ(jobs().moduleJob, runningJob);
  EXPECT_EQ(jobs().failedDownloads.size(), 1u);
  // The slow job is awaited before the test ends, while the fixture it works on still exists.
  awaitTask(std::move(running));
}

TEST_F(InstallTest, UpdateAllWithNothingToDo) {
  // Nothing was offered, so a correctly signed manifest with an empty module list is served. The
  // update still leaves a finished job, with no items, no history and no failures.
  publishCatalogue();
  awaitTask(updateAllModules(*controller));
  ASSERT_TRUE(jobs().moduleJob);
  EXPECT_TRUE(jobs().moduleJob->finished);
  EXPECT_TRUE(jobs().moduleJob->items.empty());
  EXPECT_TRUE(loadUpdateHistory(*controller).empty());
  EXPECT_TRUE(jobs().failedDownloads.empty());
}

TEST_F(InstallTest, UpdatingAFontReloadsTheFonts) {
  int reloads = 0;
  // Counts the calls; the reference to the local counter stays valid because the jobs that may
  // call this are awaited within the test.
  controller->state<ModuleHandleRegistry>().reloadFontModules = [&]() -> QCoro::Task<> {
    ++reloads;
    co_return;
  };
  // One family belongs to the font about to be installed and the other does not. The installed
  // font's entry has to go, so that the old family name is not used for the new file.
  controller->fontFamilies = {{QStringLiteral("font-ko"), QStringLiteral("Old")},
                              {QStringLiteral("x"), QStringLiteral("X")}};
  auto font = offeredModule(QStringLiteral("font-ko"), QStringLiteral("font"), QStringLiteral("2"));
  offer(font);
  awaitTask(installCatalogueEntry(*controller, font.entry));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(controller->fontFamilies.count(QStringLiteral("font-ko")), 0u);
  auto kjv = offeredModule(QStringLiteral("kjv"), kBible, QStringLiteral("1"));
  offer(kjv);
  awaitTask(installCatalogueEntry(*controller, kjv.entry));
  // The count stays at 1 because installing a Bible is no reason to load the fonts again.
  EXPECT_EQ(reloads, 1);
}

TEST_F(InstallTest, BiblePackInstallsWhatIsMissingThenShowsIt) {
  std::pair<QString, QStringList> applied;
  // Stands in for the reader and stores what it is asked to show.
  jobs().applyVersionSet = [&](const QString& current, const QStringList& parallels) {
    applied = {current, parallels};
  };
  install(QStringLiteral("kjv"), kBible, QStringLiteral("1"));
  auto web = offeredModule(QStringLiteral("web"), kBible, QStringLiteral("1"));
  offer(web);
  QStringList announced;
  // The first id of the pack becomes the current Bible and the rest become parallels. Only web is
  // missing, so it alone is downloaded and announced.
  awaitTask(openBiblePack(*controller, {QStringLiteral("web"), QStringLiteral("kjv")},
                          [&](const QString& id) { announced << id; }));
  EXPECT_EQ(announced, QStringList{QStringLiteral("web")});
  EXPECT_EQ(applied.first, QStringLiteral("web"));
  EXPECT_EQ(applied.second, QStringList{QStringLiteral("kjv")});
  EXPECT_EQ(controller->section, Section::bible);

  // Caught by hand and not with EXPECT_THROW, because the text of the error is what matters here.
  try {
    awaitTask(openBiblePack(*controller, {QStringLiteral("nope"), QStringLiteral("kjv")}));
    // Reached only if the call returns normally, which would mean that a pack with an unavailable
    // module was accepted.
    FAIL();
  } catch (const ModuleStateError& e) {
    // No title is known for "nope": general words, never the bare id.
    EXPECT_EQ(e.text(), localize("필요한 역본을 이 자료 서버에서 받을 수 없습니다"));
  }
}

TEST(ModuleHistory, NewestFirstAtMostTwenty) {
  test::ModuleFixture f;
  // Every record carries the same time, so the order checked below can come only from the order of
  // appending.
  auto record = [](const QString& id) {
    return UpdateHistoryRecord{QDateTime(QDate(2026, 1, 5), QTime(9, 0)),
                               id,
                               id,
                               std::nullopt,
                               QStringLiteral("1"),
                               QStringLiteral("installed"),
                               std::nullopt};
  };
  std::vector<UpdateHistoryRecord> older;
  // Nineteen records, old0 to old18. With the three added next there are 22, so the two oldest,
  // old0 and old1, fall off.
  for (int i = 0; i < 19; ++i) older.push_back(record(QStringLiteral("old%1").arg(i)));
  appendUpdateHistory(*f.controller, older);
  appendUpdateHistory(*f.controller, {record("A"), record("B"), record("C")});
  const auto history = loadUpdateHistory(*f.controller);
  ASSERT_EQ(history.size(), 20u);
  // Within one batch the last record counts as the newest. After C, B and A come old18 down to
  // old2, which takes position 19.
  EXPECT_EQ(history[0].id, QStringLiteral("C"));
  EXPECT_EQ(history[2].id, QStringLiteral("A"));
  EXPECT_EQ(history[3].id, QStringLiteral("old18"));
  EXPECT_EQ(history[19].id, QStringLiteral("old2"));
  // Compares the whole record, so every field has to survive being stored and read back.
  EXPECT_EQ(history[0], record("C"));

  // The reason is a number where text belongs. Such a record must not stop the history from
  // loading; the result is an empty list.
  f.controller->settings().setString(
      QStringLiteral("recentUpdates"),
      QStringLiteral(
          R"([{"date": "2026-01-05T09:00:00.000", "id": "a", "title": "a", "result": "failed", "reason": 3}])"));
  EXPECT_TRUE(loadUpdateHistory(*f.controller).empty());
}

TEST(ModuleTitles, CatalogueForDownloadsOwnTitlesForPersonal) {
  test::ModuleFixture f;
  auto kjv = offeredModule(QStringLiteral("kjv"), kBible, QStringLiteral("1"));
  f.offer(kjv);
  f.install(QStringLiteral("kjv"), kBible, QStringLiteral("1"));
  // A personal module that is in no catalogue, with Chinese listed before Korean in its own
  // titles.
  InstalledModule mine{
      QStringLiteral("mine"),
      QStringLiteral("1"),
      kBible,
      QStringLiteral("bible/mine.sqlite"),
      QStringLiteral("0"),
      std::nullopt,
      true,
      TitleMap{{QStringLiteral("zh"), QStringLiteral("中")}, {QStringLiteral("ko"), QStringLiteral("내 것")}}};
  // Only the record is added and no file is written, so its titles can come from nowhere but the
  // record.
  f.manager->putInstalled(mine);
  EXPECT_EQ(moduleTitleIn(*f.manager, QStringLiteral("kjv"), QStringLiteral("en")), QStringLiteral("kjv title"));
  EXPECT_EQ(moduleTitleIn(*f.manager, QStringLiteral("mine"), QStringLiteral("ko")), QStringLiteral("내 것"));
  // English is not among its titles, so the first one listed is used. An id that is unknown
  // altogether, as below, is shown as itself.
  EXPECT_EQ(moduleTitleIn(*f.manager, QStringLiteral("mine"), QStringLiteral("en")), QStringLiteral("中"));
  EXPECT_EQ(moduleTitleIn(*f.manager, QStringLiteral("unknown"), QStringLiteral("ko")), QStringLiteral("unknown"));
}

// A module as a server offers it whose file is a real module carrying its own
// titles in module_info, as the library writes them.
test::OfferedModule titledModule(const QString& id, const char* titleJson, const TitleMap& catalogueTitle,
                                 const QString& dir) {
  const QString path = dir + QLatin1Char('/') + id + QStringLiteral(".sqlite");
  {
    // The block closes the database before its bytes are read back.
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
    // One statement adds three rows; the type is fixed, and the two parameters are the id and the
    // title text.
    db.prepare("INSERT INTO module_info VALUES ('id', ?), ('type', 'bible'), ('title', ?)")
        .bindAll(id, titleJson)
        .step();
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // Supplies the id, kind, version and path of the entry. The generated bytes are then replaced by
  // the real file, so size, compressed size and checksum must be worked out again to describe it.
  test::OfferedModule m = offeredModule(id, kBible, QStringLiteral("1"));
  m.bytes = file.readAll();
  m.entry.title = catalogueTitle;
  m.entry.size = m.bytes.size();
  m.entry.gzSize = test::gzip(m.bytes).size();
  m.entry.sha256 = crypto::sha256Hex(m.bytes);
  return m;
}

// A downloaded module's record keeps no title, the catalogue is not read at a
// start and may lack the UI language: the module file's own titles, read as
// the registry loads, name it in the UI language from the first paint on.
TEST(ModuleTitles, TheModuleFilesOwnTitlesNameItWhereRegistryAndCatalogueFallShort) {
  test::ModuleFixture f;
  // Kept apart from the fixture's modules folder, so the source file cannot be mistaken for the
  // installed one.
  QTemporaryDir source;
  const auto web = titledModule(QStringLiteral("en-web"), R"({"ko":"세계 영어 성경","en":"World English Bible","zh":"世界英文圣经"})",
                                TitleMap{{QStringLiteral("ko"), QStringLiteral("세계 영어 성경")},
                                         {QStringLiteral("en"), QStringLiteral("World English Bible")}},
                                source.path());
  f.offer(web);
  test::awaitTask(installCatalogueEntry(*f.controller, web.entry));
  ASSERT_NE(f.manager->installedRecord(QStringLiteral("en-web")), nullptr);
  // The record holds no title, so the names found below must come from the catalogue or from the
  // module file.
  EXPECT_FALSE(f.manager->installedRecord(QStringLiteral("en-web"))->title);

  // The catalogue has no Chinese title; the file has.
  EXPECT_EQ(moduleTitleIn(*f.manager, QStringLiteral("en-web"), QStringLiteral("zh")), QStringLiteral("世界英文圣经"));
  EXPECT_EQ(moduleTitleIn(*f.manager, QStringLiteral("en-web"), QStringLiteral("ko")), QStringLiteral("세계 영어 성경"));

  // The next start: no catalogue. The titles were read as the registry loaded,
  // so they stand even when the file can no longer be read afterwards.
  ModuleManager restarted(f.server.base(), &f.http, f.modulesDir(), test::TestKeys::get().publicKey);
  restarted.loadInstalledModulesNow();
  // With no catalogue loaded, the titles below can come only from the module file.
  ASSERT_FALSE(restarted.catalogue());
  const QString file = restarted.moduleFilePath(*restarted.installedRecord(QStringLiteral("en-web")));
  // Moved away after loading, so a title read on demand would now be lost and the id shown
  // instead.
  ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
  for (const auto& [language, title] : std::vector<std::pair<QString, QString>>{
           {QStringLiteral("zh"), QStringLiteral("世界英文圣经")},
           {QStringLiteral("en"), QStringLiteral("World English Bible")},
           {QStringLiteral("ko"), QStringLiteral("세계 영어 성경")}})
    EXPECT_EQ(moduleTitleIn(restarted, QStringLiteral("en-web"), language), title) << language.toStdString();
  // Put back because the fixture's own manager still has this module recorded and goes on working
  // below.
  ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));

  // A file without a title of its own, and no catalogue: the id is all there is.
  const auto bare = titledModule(QStringLiteral("bare"), "", TitleMap{}, source.path());
  f.offer(bare);
  test::awaitTask(installCatalogueEntry(*f.controller, bare.entry));
  // offer had set a catalogue that also lists this module; with it gone, neither source can supply
  // a name.
  f.manager->setCatalogue(std::nullopt);
  EXPECT_EQ(moduleTitleIn(*f.manager, QStringLiteral("bare"), QStringLiteral("zh")), QStringLiteral("bare"));
}

// Titles follow the UI language, not the book-name language: while the core
// module (or its Chinese names) is missing the text language is English, yet
// the Chinese UI names modules in Chinese, in the lists and the install message.
TEST(ModuleTitles, TheChineseInterfaceNamesModulesInChineseBeforeTheCoreIsRead) {
  test::ModuleFixture f;
  test::ScopedUiLang zh(UiLang::zh);
  // If titles followed the content language, the checks below would get the English "en-kjv title"
  // instead.
  f.controller->state<ModuleJobState>().contentLanguageCode = [] { return QStringLiteral("en"); };
  auto kjv = offeredModule(QStringLiteral("en-kjv"), kBible, QStringLiteral("1"));
  // Added before offer, which copies the entry into the catalogue; a later change would not reach
  // it.
  kjv.entry.title.set(QStringLiteral("zh"), QStringLiteral("英王钦定本"));
  f.offer(kjv);
  test::awaitTask(installCatalogueEntry(*f.controller, kjv.entry));
  const auto& job = f.controller->state<ModuleJobState>().moduleJob;
  ASSERT_TRUE(job);
  ASSERT_EQ(job->items.size(), 1u);
  // The item's title was set when the job was made and moduleTitle looks it up now; both must be
  // Chinese.
  EXPECT_EQ(job->items.front()->title, QStringLiteral("英王钦定本"));
  EXPECT_EQ(moduleTitle(*f.controller, QStringLiteral("en-kjv")), QStringLiteral("英王钦定本"));
}

}  // namespace
}  // namespace tarvene

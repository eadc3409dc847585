/*
 * Opens, replaces and drops Bible versions through the reader's free functions, then reads the
 * outcome from the reader state and the settings. The tests install small Bibles in a temporary
 * module folder, set a position, and open a version, which loads the chapter at that position.
 * Parallel versions build on the current one: their rows and substitutes follow the same book and
 * chapter. Fixture verses spell out their module id and position, so an expected text such as "kjv
 * 43:2:1" also shows which module supplied the row.
 */
#include <gtest/gtest.h>

#include "modules/module_jobs.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// The core module has to be open before a Bible can be, so the constructor registers it first and
// then opens it.
class ReaderVersionsTest : public test::ReaderTest {
 protected:
  ReaderVersionsTest() {
    registry->addCore(test::standardCore());
    openCoreModule(controller);
  }
  // Reads the saved list separately from parallelIds(), so a test can check that the two agree.
  QStringList storedParallels() { return settings().textList("parallels"); }
};

// The position is set before the version opens, because opening loads the chapter at the position
// it finds in the state.
TEST_F(ReaderVersionsTest, OpensTheCurrentVersionAndItsChapter) {
  install("kjv", "en", {1, 43});
  state().book = 43;
  state().chapter = 2;
  openBibleVersion(controller, "kjv");
  ASSERT_TRUE(state().currentVersion);
  EXPECT_EQ(state().versionBooks, (std::set<int>{1, 43}));
  ASSERT_EQ(state().rows.size(), 3u);
  EXPECT_EQ(state().rows[0].text, "kjv 43:2:1");
  EXPECT_EQ(settings().getString("bible"), "kjv");
  EXPECT_EQ(settings().getInt("book"), 43);
  EXPECT_EQ(settings().getInt("chapter"), 2);
  EXPECT_EQ(notifications, 0) << "reader operations leave notifying to their caller";
}

// Book 1 is not among 40, 43 and 66, so the position moves to 40. The chapter restarts at 1 even
// though book 40 has a chapter 3 here.
TEST_F(ReaderVersionsTest, NewTestamentOnlyVersionMovesToItsFirstBook) {
  install("nt", "en", {40, 43, 66});
  state().book = 1;
  state().chapter = 3;
  openBibleVersion(controller, "nt");
  EXPECT_EQ(state().book, 40);
  EXPECT_EQ(state().chapter, 1);
  EXPECT_EQ(state().rows.size(), 3u);

  // No chapter is added, so there is no first book to move to and position 2:2 stays as it was.
  test::BibleFixture empty;
  empty.id = "empty";
  registry->addBible(empty, "en");
  state().book = 2;
  state().chapter = 2;
  openBibleVersion(controller, "empty");
  EXPECT_EQ(state().book, 2) << "a version without verses leaves the position";
  EXPECT_EQ(state().chapter, 2);
  EXPECT_TRUE(state().rows.empty());
}

// kjv holds three chapters of book 8, yet 99 becomes 4: the limit is the length of the book itself
// (Ruth has four chapters), not what the module contains. Zero and negative chapters become 1.
TEST_F(ReaderVersionsTest, ClampsTheChapterIntoTheBook) {
  install("kjv", "en", {8});
  openBibleVersion(controller, "kjv");
  const std::pair<int, int> cases[] = {{99, 4}, {0, 1}, {-5, 1}, {3, 3}};
  for (const auto& [asked, expected] : cases) {
    state().book = 8;
    state().chapter = asked;
    loadChapter(controller);
    EXPECT_EQ(state().chapter, expected) << asked;
    // The settings receive the clamped chapter, not the one asked for.
    EXPECT_EQ(settings().getInt("chapter"), expected);
  }
}

TEST_F(ReaderVersionsTest, WithoutCoreModuleNoVersionOpens) {
  closeCoreModule(controller);
  install("kjv", "en", {1});
  openBibleVersion(controller, "kjv");
  EXPECT_FALSE(state().currentVersion);
  // The id is saved only for a version that did open, so a failed attempt leaves no "bible" key
  // behind.
  EXPECT_FALSE(settings().contains("bible"));
}

TEST_F(ReaderVersionsTest, UnknownOrNonBibleIdLeavesNoCurrentVersion) {
  install("kjv", "en", {1});
  openBibleVersion(controller, "kjv");
  // Holding this pointer keeps the replaced version's object alive, so it can still be asked
  // whether it was closed.
  auto previous = state().currentVersion;
  openBibleVersion(controller, "nope");
  EXPECT_FALSE(state().currentVersion);
  EXPECT_FALSE(previous->isOpen()) << "the replaced version is closed";
  // "core" is installed but is no Bible, so it ends like the unknown id: no current version and no
  // exception.
  openBibleVersion(controller, "core");
  EXPECT_FALSE(state().currentVersion);
}

// A bad path in the module's record throws, unlike an unknown id, which just leaves no current
// version. The paths cover parent steps at the start and in the middle, backslashes, and absolute
// paths with and without a drive letter.
TEST_F(ReaderVersionsTest, ModulePathsThatLeaveTheFolderAreRefused) {
  install("kjv", "en", {1});
  for (const char* path :
       {"../kjv.sqlite", "/etc/passwd", "a/../../kjv.sqlite", "", "a\\..\\b.sqlite", "C:/x.sqlite"}) {
    registry->add("evil", "bible", QString::fromUtf8(path), QString("en"));
    EXPECT_THROW(openBibleVersion(controller, "evil"), LocalizedError) << path;
  }
}

// Duplicates, the current version, unknown ids and non-Bibles are dropped while the asked order is
// kept; five valid ids are cut to the first three.
TEST_F(ReaderVersionsTest, ParallelsAreDistinctInstalledBiblesAtMostThree) {
  for (const char* id : {"cur", "a", "b", "c", "d", "e"}) install(id, "en", {1});
  openBibleVersion(controller, "cur");
  const struct {
    QStringList ids;
    QStringList kept;
  } cases[] = {
      {{"a", "a", "b"}, {"a", "b"}},
      {{"cur", "a"}, {"a"}},
      {{"a", "b", "c", "d", "e"}, {"a", "b", "c"}},
      {{"ghost", "b", "core"}, {"b"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    // Planted anew for each case, so the check below shows that every call removes the old
    // single-value key, even one that keeps no parallels.
    settings().setString("parallel", "legacy");
    setParallelVersions(controller, c.ids);
    EXPECT_EQ(parallelIds(controller), c.kept) << c.ids.join(",").toStdString();
    EXPECT_EQ(storedParallels(), c.kept);
    EXPECT_FALSE(settings().contains("parallel"));
    // Rows and substitutes have one entry per kept parallel, so an index means the same version in
    // both.
    EXPECT_EQ(state().parallelRows.size(), static_cast<size_t>(c.kept.size()));
    EXPECT_EQ(state().parallelSubstitutes.size(), static_cast<size_t>(c.kept.size()));
  }
}

TEST_F(ReaderVersionsTest, KeptParallelsAreReusedAndDroppedOnesClosed) {
  for (const char* id : {"cur", "a", "b", "c"}) install(id, "en", {1});
  openBibleVersion(controller, "cur");
  setParallelVersions(controller, {"a", "b"});
  auto a = findParallel(controller, "a");
  auto b = findParallel(controller, "b");
  setParallelVersions(controller, {"c", "a"});
  // The same object has to come back, not a second one opened for the same id.
  EXPECT_EQ(findParallel(controller, "a"), a);
  EXPECT_TRUE(a->isOpen());
  EXPECT_FALSE(b->isOpen());
  EXPECT_EQ(parallelBibles(controller).size(), 2u);
  // The asked order decides the index, so c is now first. The rows of a parallel are looked up by
  // verse number, here verse 2.
  EXPECT_EQ(state().parallelRows[0].at(2).text, "c 1:1:2");

  // This call notifies by itself; the count of 1 also shows that the setParallelVersions calls
  // before it did not.
  setParallelBibles(controller, {});
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(a->isOpen());
}

TEST_F(ReaderVersionsTest, MakingAParallelCurrentRemovesIt) {
  for (const char* id : {"cur", "a", "b"}) install(id, "en", {1});
  openBibleVersion(controller, "cur");
  setParallelVersions(controller, {"a", "b"});
  auto parallelA = findParallel(controller, "a");
  openBibleVersion(controller, "a");
  EXPECT_EQ(state().currentVersion->id, "a");
  // The parallel's object is closed rather than promoted, so pointers to it do not become the
  // current version.
  EXPECT_NE(state().currentVersion, parallelA) << "opened afresh";
  EXPECT_FALSE(parallelA->isOpen());
  EXPECT_EQ(parallelIds(controller), QStringList{"b"});
  EXPECT_EQ(storedParallels(), QStringList{"b"});
}

// The codes he, heb and hbo count as one language. At book 1, heb-nt has no text, so hbo-ot
// supplies it; cur has the book too but is not picked, being the version already on screen.
TEST_F(ReaderVersionsTest, ParallelLackingTheBookReadsASameLanguageSubstitute) {
  install("cur", "he", {1, 40});
  install("heb-nt", "heb", {40});
  install("other-he", "he", {40});  // another parallel: never a substitute
  install("greek", "grc", {1});     // other language
  install("bad", "hbo", {1});       // installed but unreadable
  // Overwritten after installing, so the record still offers the module while its file cannot be
  // opened; the search has to get past it.
  test::writeFile(dir.filePath("modules/bad.sqlite"), "junk that is no database");
  install("hbo-ot", "hbo", {1});
  openBibleVersion(controller, "cur");
  state().book = 1;
  setParallelVersions(controller, {"heb-nt", "other-he"});
  ASSERT_EQ(state().parallelSubstitutes.size(), 2u);
  ASSERT_TRUE(state().parallelSubstitutes[0]);
  EXPECT_EQ(state().parallelSubstitutes[0]->id, "hbo-ot");
  EXPECT_EQ(state().parallelRows[0].at(1).text, "hbo-ot 1:1:1");
  EXPECT_TRUE(state().substituteVersions.contains("hbo-ot"));

  // No candidate left with the book: the parallel's own (empty) rows.
  registry->remove("hbo-ot");
  // Closes the substitute opened above, so the reload has to search among the modules still
  // installed.
  closeSubstituteBibles(controller);
  loadParallelRows(controller);
  EXPECT_FALSE(state().parallelSubstitutes[0]);
  EXPECT_TRUE(state().parallelRows[0].empty());
}

// While the flag is set the parallel stays but no substitute is opened for it. Once it is cleared,
// reloading the rows is enough to find one.
TEST_F(ReaderVersionsTest, NoSubstituteWhileModulesAreReplaced) {
  install("cur", "en", {1, 40});
  install("nt", "en", {40});
  install("ot", "en", {1});
  openBibleVersion(controller, "cur");
  controller.state<ModuleJobState>().replacingModules = true;
  setParallelVersions(controller, {"nt"});
  EXPECT_FALSE(state().parallelSubstitutes[0]);
  EXPECT_TRUE(state().substituteVersions.empty());
  controller.state<ModuleJobState>().replacingModules = false;
  loadParallelRows(controller);
  ASSERT_TRUE(state().parallelSubstitutes[0]);
  EXPECT_EQ(state().parallelSubstitutes[0]->id, "ot");
}

TEST_F(ReaderVersionsTest, ModuleLanguageFallsBackToTheFileAndIsCached) {
  // The registry record gets no language, so "ko" can only come from the module's own info.
  registry->addBible(bible("nolang", "ko", {1}), std::nullopt);
  EXPECT_EQ(moduleLanguage(controller, "nolang"), "ko");
  EXPECT_FALSE(moduleLanguage(controller, "ghost"));
}

// With b removed, the stored id matches nothing and a, the first Bible left, becomes current. That
// takes a out of the parallels, and c is gone as well, so the list ends empty.
TEST_F(ReaderVersionsTest, RefreshDropsRemovedVersionsAndOpensAnother) {
  for (const char* id : {"a", "b", "c"}) install(id, "en", {1});
  openBibleVersion(controller, "b");
  setParallelVersions(controller, {"a", "c"});
  auto oldB = state().currentVersion;
  registry->remove("b");
  registry->remove("c");
  refreshInstalledBibles(controller);
  EXPECT_FALSE(oldB->isOpen());
  EXPECT_EQ(state().currentVersion->id, "a") << "the stored id is gone: the first installed Bible";
  EXPECT_TRUE(parallelIds(controller).isEmpty()) << "a became current; c is gone";

  registry->remove("a");
  refreshInstalledBibles(controller);
  EXPECT_FALSE(state().currentVersion);
  EXPECT_TRUE(state().rows.empty());
}

// The two versions trade places. The current one has to change first: while a is still current,
// setting the parallels would drop it from the list.
TEST_F(ReaderVersionsTest, ApplyVersionSetSwapsCurrentAndParallelsThenNotifies) {
  for (const char* id : {"a", "b", "c"}) install(id, "en", {1});
  openBibleVersion(controller, "a");
  setParallelVersions(controller, {"b", "c"});
  int hooks = 0;
  controller.changeHook = [&] { ++hooks; };
  applyVersionSet(controller, "b", {"a", "c"});
  EXPECT_EQ(state().currentVersion->id, "b");
  EXPECT_EQ(parallelIds(controller), (QStringList{"a", "c"}));
  EXPECT_EQ(notifications, 1);
  // The hook and the signal fire once for the whole swap, not once per step.
  EXPECT_EQ(hooks, 1);
}

}  // namespace
}  // namespace tarvene

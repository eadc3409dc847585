// Times the views around the reader on the bundled module library: the
// bookmarks page of 10,000 marks to its first screen (built, laid out and
// painted) within one frame (16.7 ms), and one comparison page of 25 versions
// (the five bundled Bibles and copies of them, every file opened and read
// afresh) within 50 ms. Stops with a non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "bundled_library.h"
#include "program_look.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/views/bookmarks_page.h"
#include "reader/views/version_compare_page.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

bool failed = false;

void fail(benchmark::State& state, const char* why) {
  failed = true;
  state.SkipWithError(why);
}

const bench::BundledLibrary& library() {
  static const bench::BundledLibrary lib;
  return lib;
}

const char* const kBibles[] = {"en-kjv", "en-web", "es-rv1909", "hbo-oshb", "grc-sblgnt"};

// A controller over the bundled core module and Bibles, with 20 copies of them
// so that 25 versions are installed; the KJV is current at John 3.
struct Library {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  AppController controller;
};

Library& bundled() {
  static Library* lib = [] {
    auto* l = new Library;
    const auto& source = library();
    l->manager = source.managerWith(l->dir.filePath(QStringLiteral("modules")),
                                    {"core", "en-kjv", "en-web", "es-rv1909", "hbo-oshb", "grc-sblgnt"});
    for (int i = 0; i < 20; ++i) {
      const bench::LibraryModule& original = source.module(QString::fromLatin1(kBibles[i % 5]));
      InstalledModule copy;
      copy.id = original.id + QStringLiteral("-copy%1").arg(i);
      copy.version = original.version;
      copy.type = original.type;
      copy.file = QStringLiteral("bible/%1.sqlite").arg(copy.id);
      copy.language = original.language;
      if (!QFile::copy(l->manager->moduleFilePath(original.file), l->manager->moduleFilePath(copy.file)))
        bench::missingData(QStringLiteral("cannot copy %1").arg(original.id));
      l->manager->putInstalled(copy);
    }
    l->controller.settingsStore = SettingsStore::inMemory();
    l->controller.moduleManager = l->manager;
    l->controller.userDatabase = UserDatabase::init(db::Database::openMemory());
    openCoreModule(l->controller);
    openBibleVersion(l->controller, QStringLiteral("en-kjv"));
    goToChapter(l->controller, 43, 3);
    return l;
  }();
  return *lib;
}

void BookmarksPage10000Marks(benchmark::State& state) {
  constexpr int kMarks = 10000;
  Library& lib = bundled();
  UserDatabase& db = *lib.controller.userDatabase;
  db.connection().exec("DELETE FROM marks");
  QRandomGenerator random(28);
  int stored = 0;
  // The first nine verses of every chapter, in reading order, until there are enough.
  const ChapterCounts counts = chapterCounts(lib.controller);
  {
    db::Transaction filling(db.connection());
    for (int verse = 1; verse <= 9 && stored < kMarks; ++verse) {
      for (const auto& [book, chapters] : counts) {
        for (int chapter = 1; chapter <= chapters && stored < kMarks; ++chapter, ++stored) {
          VerseMark m;
          m.book = book;
          m.chapter = chapter;
          m.verse = verse;
          m.bookmark = random.bounded(2) == 0;
          m.stars = random.bounded(4);
          if (random.bounded(3) == 0) m.highlight = kHighlightColors[random.bounded(4)];
          if (random.bounded(4) == 0) m.note = QStringLiteral("See John 3:16 and Rom 5:8 for this %1").arg(stored);
          if (!m.bookmark && !m.highlight && !m.note && m.stars == 0) m.underline = true;
          m.updated = QDateTime::currentDateTimeUtc();
          db.storeVerseMark(m);
        }
      }
    }
    filling.commit();
  }
  if (stored != kMarks) {
    fail(state, "the core module's chapters do not hold 10,000 marks");
    return;
  }
  for (auto _ : state) {
    BookmarksPage page(lib.controller);
    page.resize(560, 900);
    page.show();
    QApplication::processEvents();
    const QPixmap shot = page.grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    if (page.shown().size() != size_t(kMarks)) {
      fail(state, "the page does not list 10,000 marks");
      return;
    }
  }
}
BENCHMARK(BookmarksPage10000Marks)->Unit(benchmark::kMillisecond);

void ComparisonPageOf25Versions(benchmark::State& state) {
  Library& lib = bundled();
  for (auto _ : state) {
    auto page = std::make_unique<VersionComparePage>(lib.controller, 43, 3, std::vector<int>{16, 17});
    if (page->rows().size() != 20u) {  // the Hebrew Bible and its copies lack John
      fail(state, "the comparison does not list the 20 versions with John 3:16");
      return;
    }
    benchmark::DoNotOptimize(page->rows().data());
    // The build is timed; taking the page down is not what the user waits for.
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(ComparisonPageOf25Versions)->Unit(benchmark::kMillisecond);

// The reading part alone: 24 files opened, read and closed (the KJV is open).
void CompareVersesOf25Versions(benchmark::State& state) {
  Library& lib = bundled();
  const QStringList candidates = compareCandidateIds(lib.controller, {});
  const std::set<QString> page = comparePageVersionIds(candidates, 0);
  for (auto _ : state) {
    const CompareResult result = compareVerses(lib.controller, 43, 3, {16, 17}, page);
    benchmark::DoNotOptimize(result.rows.data());
  }
}
BENCHMARK(CompareVersesOf25Versions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("views benchmarks on the bundled module library at %s\n", qPrintable(library().dir()));
  std::fflush(stdout);
  bundled();  // unpacks now, so a missing library stops the run before any timing
  const int code = tarvene::bench::runAgainstTargets(
      {{"BookmarksPage10000Marks", "", 16.7}, {"ComparisonPageOf25Versions", "", 50}}, filtered);
  return failed ? 1 : code;
}

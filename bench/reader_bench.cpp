// Times the reader's hot paths on the bundled King James Version: opening the
// version, reading Psalm 119, 1,000 single-verse lookups at random places, and
// the chapter change with three parallels open (the bundled World English
// Bible, Reina-Valera 1909 and a second copy of the KJV) over a user database
// with annotations on every chapter: the next chapter, and every chapter of
// the KJV in turn, whose slowest single change must fit one frame. Stops with
// a non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "annotated_user_data.h"
#include "bundled_library.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/settings_store.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "core/memory_reuse.h"

namespace {

bool failed = false;

void fail(benchmark::State& state, const char* why) {
  failed = true;
  state.SkipWithError(why);
}

// Verses per chapter of the bundled KJV, read once for the random lookups.
struct KingJames {
  QString path;
  std::vector<std::vector<int>> verseCounts;  // [book][chapter] → verses; index 0 unused
};

QTemporaryDir& unpackDir() {
  static QTemporaryDir dir;
  return dir;
}

const tarvene::bench::BundledLibrary& library() {
  static const tarvene::bench::BundledLibrary lib;
  return lib;
}

const KingJames& kingJames() {
  static const KingJames kjv = [] {
    KingJames k;
    k.path = library().unpack(QStringLiteral("en-kjv"), unpackDir().path());
    auto database = tarvene::db::Database::open(k.path, tarvene::db::OpenMode::Untrusted);
    k.verseCounts.resize(67);
    auto st = database.prepare("SELECT book, chapter, MAX(verse) FROM verses GROUP BY book, chapter");
    while (st.step()) {
      auto& chapters = k.verseCounts[static_cast<size_t>(st.integer(0))];
      if (chapters.size() <= static_cast<size_t>(st.integer(1))) chapters.resize(st.integer(1) + 1);
      chapters[static_cast<size_t>(st.integer(1))] = st.integer(2);
    }
    return k;
  }();
  return kjv;
}

void OpenVersion(benchmark::State& state) {
  const QString path = kingJames().path;
  for (auto _ : state) {
    auto version = tarvene::BibleVersion::open(path);
    benchmark::DoNotOptimize(version->id);
    version->close();
  }
}
BENCHMARK(OpenVersion);

void ReadPsalm119(benchmark::State& state) {
  auto version = tarvene::BibleVersion::open(kingJames().path);
  for (auto _ : state) {
    auto rows = version->readChapterVerses(19, 119);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["verses"] = double(version->readChapterVerses(19, 119).size());
}
BENCHMARK(ReadPsalm119);

// Every lookup hits a verse that exists. Meant to stay under 20 ms.
void ThousandRandomVerses(benchmark::State& state) {
  const KingJames& kjv = kingJames();
  auto version = tarvene::BibleVersion::open(kjv.path);
  QRandomGenerator random(119);
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (int i = 0; i < 1000; ++i) {
      const int book = random.bounded(1, 67);
      const auto& chapters = kjv.verseCounts[static_cast<size_t>(book)];
      const int chapter = random.bounded(1, static_cast<int>(chapters.size()));
      const auto text = version->lookupVerseText(book, chapter, random.bounded(1, chapters[chapter] + 1));
      found += text.has_value() && !text->isEmpty();
      benchmark::DoNotOptimize(text);
    }
  }
  state.counters["found"] = found;
  if (found != 1000) fail(state, "a lookup of an existing verse found nothing");
}
BENCHMARK(ThousandRandomVerses)->Unit(benchmark::kMillisecond);

// The reader with three parallels open over a user database that holds marks,
// stickies, ink and a linked note on every chapter (annotated_user_data.h).
struct ParallelReader {
  QTemporaryDir dir;
  std::shared_ptr<tarvene::ModuleManager> manager;
  tarvene::AppController controller;
  std::vector<std::pair<int, int>> chapters;  // every chapter of the KJV in order
};

ParallelReader* parallelReader(benchmark::State& state) {
  static ParallelReader* made = [] {
    auto* r = new ParallelReader;
    const auto& lib = library();
    r->manager = std::make_shared<tarvene::ModuleManager>(QUrl::fromLocalFile(lib.dir() + QLatin1Char('/')), nullptr,
                                                          r->dir.filePath(QStringLiteral("modules")), QByteArray());
    r->manager->loadInstalledModulesNow();
    lib.install(*r->manager, {"core", "en-kjv", "en-web", "es-rv1909"});
    const tarvene::bench::LibraryModule& kjv = lib.module(QStringLiteral("en-kjv"));
    tarvene::InstalledModule copy;
    copy.id = QStringLiteral("en-kjv-copy");
    copy.version = kjv.version;
    copy.type = kjv.type;
    copy.file = QStringLiteral("bible/en-kjv-copy.sqlite");
    copy.language = kjv.language;
    if (!QFile::copy(r->manager->moduleFilePath(kjv.file), r->manager->moduleFilePath(copy.file))) return r;
    r->manager->putInstalled(copy);
    tarvene::AppController& c = r->controller;
    c.settingsStore = tarvene::SettingsStore::inMemory();
    c.moduleManager = r->manager;
    c.userDatabase = tarvene::UserDatabase::init(tarvene::db::Database::openMemory());
    std::vector<std::tuple<int, int, int>> annotated;
    for (size_t book = 1; book < kingJames().verseCounts.size(); ++book) {
      const auto& counts = kingJames().verseCounts[book];
      for (size_t chapter = 1; chapter < counts.size(); ++chapter) {
        annotated.emplace_back(int(book), int(chapter), counts[chapter]);
        r->chapters.emplace_back(int(book), int(chapter));
      }
    }
    tarvene::bench::annotateChapters(*c.userDatabase, annotated);
    tarvene::openCoreModule(c);
    tarvene::openBibleVersion(c, QStringLiteral("en-kjv"));
    tarvene::setParallelVersions(c, {QStringLiteral("en-web"), QStringLiteral("es-rv1909"),
                                     QStringLiteral("en-kjv-copy")});
    tarvene::goToChapter(c, 1, 1);
    return r;
  }();
  const auto& reader = made->controller.state<tarvene::ReaderState>();
  if (!reader.currentVersion || reader.currentVersion->id != QStringLiteral("en-kjv") || reader.rows.empty() ||
      reader.parallelRows.size() != 3) {
    fail(state, "the bundled KJV with three parallels did not open in the reader");
    return nullptr;
  }
  if (reader.marks.empty() || reader.stickies.empty() || reader.inkStrokes.empty() || reader.noteVerses.empty()) {
    std::printf("annotations of %d:%d: %zu marks, %zu stickies, %zu strokes, %zu noted verses\n", reader.book,
                reader.chapter, reader.marks.size(), reader.stickies.size(), reader.inkStrokes.size(),
                reader.noteVerses.size());
    fail(state, "the reader read no annotations of the chapter");
    return nullptr;
  }
  return made;
}

// The reader's chapter change: the current version's rows, each parallel's
// rows and the chapter's annotations are read again. Meant to stay under 30 ms.
void NextChapterWithThreeParallels(benchmark::State& state) {
  ParallelReader* r = parallelReader(state);
  if (!r) return;
  tarvene::goToChapter(r->controller, 1, 1);
  const auto& reader = r->controller.state<tarvene::ReaderState>();
  for (auto _ : state) {
    if (!tarvene::hasNextChapter(r->controller)) tarvene::goToChapter(r->controller, 1, 1);
    tarvene::goToNextChapter(r->controller);
    benchmark::DoNotOptimize(reader.parallelRows.size());
  }
  state.counters["parallels"] = double(reader.parallelRows.size());
}
BENCHMARK(NextChapterWithThreeParallels)->Unit(benchmark::kMillisecond);

// Every chapter of the KJV in turn with three parallels and the chapter's
// annotations: the slowest single change (max_ms) must fit one 60 Hz frame.
void EveryChapterWithThreeParallels(benchmark::State& state) {
  ParallelReader* r = parallelReader(state);
  if (!r) return;
  double slowest = 0, total = 0, slowestCpu = 0;
  std::pair<int, int> slowestAt;
  size_t changes = 0;
  for (auto _ : state) {
    for (const auto& [book, chapter] : r->chapters) {
      QElapsedTimer timer;
      timer.start();
      const double cpuStart = tarvene::bench::threadCpuMs();
      tarvene::goToChapter(r->controller, book, chapter);
      const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
      slowestCpu = std::max(slowestCpu, tarvene::bench::threadCpuMs() - cpuStart);
      total += ms;
      ++changes;
      if (ms > slowest) {
        slowest = ms;
        slowestAt = {book, chapter};
      }
    }
  }
  state.counters["max_ms"] = slowest;
  state.counters["max_ms_cpu"] = slowestCpu;
  state.counters["mean_ms"] = changes ? total / double(changes) : 0;
  state.counters["slowest_book"] = slowestAt.first;
  state.counters["slowest_chapter"] = slowestAt.second;
}
BENCHMARK(EveryChapterWithThreeParallels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  QCoreApplication app(argc, argv);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Unpacks now, so a missing library stops the run before any timing.
  std::printf("reader benchmarks on the bundled King James Version: %s (from %s)\n", qPrintable(kingJames().path),
              qPrintable(library().dir()));
  std::fflush(stdout);
  const int code = tarvene::bench::runAgainstTargets(
      {{"ThousandRandomVerses", "", 20},
       {"NextChapterWithThreeParallels", "", 30},
       {"EveryChapterWithThreeParallels", "max_ms", 16.7}},
      filtered);
  return failed ? 1 : code;
}

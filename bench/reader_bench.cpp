// Times the reader's hot paths on a whole Bible: opening a version, reading
// Psalm 119, and single-verse lookups at random places. Uses the bundled KJV
// when the module library holds it uncompressed, else a generated whole Bible.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "reader/bible_fixture.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"

namespace {

QString bibleFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString library = QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/module-library");
    QDirIterator it(library, {QStringLiteral("kjv*.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext()) return it.next();
    return tarvene::test::wholeBibleFixture(QStringLiteral("bench")).write(dir.filePath(QStringLiteral("bench.sqlite")));
  }();
  return path;
}

void OpenVersion(benchmark::State& state) {
  const QString path = bibleFile();
  for (auto _ : state) {
    auto version = tarvene::BibleVersion::open(path);
    benchmark::DoNotOptimize(version->id);
    version->close();
  }
}
BENCHMARK(OpenVersion);

void ReadPsalm119(benchmark::State& state) {
  auto version = tarvene::BibleVersion::open(bibleFile());
  for (auto _ : state) {
    auto rows = version->readChapterVerses(19, 119);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(ReadPsalm119);

void ThousandRandomVerses(benchmark::State& state) {
  auto version = tarvene::BibleVersion::open(bibleFile());
  QRandomGenerator random(119);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const int book = random.bounded(1, 67);
      const int chapter = random.bounded(1, tarvene::test::standardChapterCount(book) + 1);
      benchmark::DoNotOptimize(version->lookupVerseText(book, chapter, random.bounded(1, 26)));
    }
  }
}
BENCHMARK(ThousandRandomVerses);

// The reader's chapter change with three parallels open: the current version's
// rows, each parallel's rows and the chapter's annotations are read again.
// Meant to stay under 50 ms.
void NextChapterWithThreeParallels(benchmark::State& state) {
  QTemporaryDir dir;
  tarvene::test::ModuleFixture registry(dir.filePath(QStringLiteral("modules")));
  registry.addCore(tarvene::test::standardCore());
  for (const char* id : {"one", "two", "three", "four"})
    registry.addBible(tarvene::test::wholeBibleFixture(QString::fromLatin1(id)), QStringLiteral("en"));
  tarvene::AppController controller;
  controller.settingsStore = tarvene::SettingsStore::inMemory();
  controller.moduleManager = registry.manager;
  tarvene::openCoreModule(controller);
  tarvene::openBibleVersion(controller, QStringLiteral("one"));
  tarvene::setParallelVersions(controller, {QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")});
  tarvene::goToChapter(controller, 1, 1);
  for (auto _ : state) {
    if (!tarvene::hasNextChapter(controller)) tarvene::goToChapter(controller, 1, 1);
    tarvene::goToNextChapter(controller);
    benchmark::DoNotOptimize(controller.state<tarvene::ReaderState>().parallelRows.size());
  }
}
BENCHMARK(NextChapterWithThreeParallels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

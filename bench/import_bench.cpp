// How long a whole Bible takes to import: reading the King James Version OSIS
// of the Bible-editor data, and reading plus writing the personal module.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "modules/import/bible_import.h"
#include "modules/import/personal_bible_writer.h"

using namespace tarvene::bibleimport;

namespace {

const QString kKjvOsis = QStringLiteral("/usr/share/bibledit/sources/kjv.xml");

void BM_ParseKjvOsis(benchmark::State& state) {
  if (!QFile::exists(kKjvOsis)) {
    state.SkipWithError("bibledit-data not installed");
    return;
  }
  size_t verses = 0;
  for (auto _ : state) verses = parseBibleFile(kKjvOsis, {}).verses.size();
  state.counters["verses"] = double(verses);
}
BENCHMARK(BM_ParseKjvOsis)->Unit(benchmark::kMillisecond);

void BM_ImportKjvOsis(benchmark::State& state) {
  if (!QFile::exists(kKjvOsis)) {
    state.SkipWithError("bibledit-data not installed");
    return;
  }
  QTemporaryDir dir;
  int n = 0;
  for (auto _ : state) {
    const BibleImportRequest request{kKjvOsis, dir.filePath(QStringLiteral("kjv%1.sqlite").arg(++n)),
                                     QStringLiteral("my-kjv"), QStringLiteral("KJV"), QStringLiteral("en"),
                                     QStringLiteral("2025.1.1.000000"), QStringLiteral("2025-01-01T00:00:00.000"),
                                     QStringLiteral("en"), {}};
    benchmark::DoNotOptimize(runBibleImport(request).verses);
  }
}
BENCHMARK(BM_ImportKjvOsis)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (!QFile::exists(kKjvOsis)) {
    std::fprintf(stderr, "%s is missing: scripts/setup.sh installs bibledit-data\n", qPrintable(kKjvOsis));
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

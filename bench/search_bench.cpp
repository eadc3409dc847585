// Word and phrase searches over the bundled King James Version: this engine
// against the SWORD command-line search (diatheke) over the same text, in one run.
//   bench_search        (the library: $TARVENE_MODULE_LIBRARY, else the build's)
// "search ms" is the search as the screen runs it (the words kind: 500 verses
// and whether there are more); "all ms" reads every matching verse.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bundled_library.h"
#include "core/db/sqlite.h"
#include "search/verse_search.h"
#include "sword_search.h"

using namespace tarvene;

namespace {

template <typename F>
double medianMs(F&& run, int times = 15) {
  std::vector<double> runs;
  for (int i = 0; i < times; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    runs.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bench::BundledLibrary library;
  QTemporaryDir temp;
  const QString path = library.unpack(QStringLiteral("en-kjv"), temp.path());
  auto database = db::Database::open(path, db::OpenMode::Untrusted);
  const SearchBible bible{&database, QStringLiteral("en"), false, false};
  std::printf("bundled King James Version: %s (from %s)\n", qPrintable(path), qPrintable(library.dir()));

  std::printf("%-24s %10s %8s %10s %8s %12s %8s %10s\n", "search", "search ms", "shown", "all ms", "verses",
              "diatheke ms", "verses", "ratio");
  bool ok = true;
  for (const bench::SwordQuery& q : bench::swordQueries()) {
    int shown = 0;
    int all = 0;
    const double searchMs = medianMs(
        [&] { shown = static_cast<int>(runBibleSearch(bible, q.engine, SearchKind::words, 1, 66).verses.size()); });
    const double allMs =
        medianMs([&] { all = static_cast<int>(searchVerseText(bible, q.engine, 1, 66, 1000000).size()); });
    const bench::SwordTiming sword = bench::timeSword(q);
    if (sword.ms < 0) {
      std::printf("%-24s %10.3f %8d %10.3f %8d %12s\n", q.label, searchMs, shown, allMs, all, "failed");
      ok = false;
      continue;
    }
    // diatheke's multiword search matches inside words ("beloved"); the engine
    // matches word beginnings, so the counts differ a little by design.
    std::printf("%-24s %10.3f %8d %10.3f %8d %12.1f %8d %9.0fx\n", q.label, searchMs, shown, allMs, all, sword.ms,
                sword.count, sword.ms / std::max(searchMs, 0.001));
  }
  if (!ok) {
    std::fprintf(stderr, "diatheke did not answer: scripts/setup.sh installs it with the SWORD King James Version\n");
    return 1;
  }
  return 0;
}

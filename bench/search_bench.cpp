// Word and phrase searches over the bundled King James Version: this engine
// against the SWORD command-line search (diatheke) over the same text, in one run.
//   bench_search        (the library: $TARVENE_MODULE_LIBRARY, else the build's)
// "search ms" is the search as the screen runs it (the words kind: 500 verses
// and whether there are more); "all ms" reads every matching verse. Each
// query's verse count is checked against a count made without the engine (a
// pattern over every verse's text: each word at a word's beginning, a phrase
// as its words in a row), and the screen's search must stay within one frame.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bundled_library.h"
#include "core/db/sqlite.h"
#include "search/verse_search.h"
#include "sword_search.h"
#include "targets.h"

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

// The verses of the text a query matches, counted with a pattern rather than
// the index: unquoted words each at a word's beginning (in any order), a
// quoted phrase as whole words in a row.
int countWithoutIndex(db::Database& database, const QString& query) {
  static const QString edge = QStringLiteral("(?<![\\p{L}\\p{N}])");
  std::vector<QRegularExpression> patterns;
  if (query.startsWith(QLatin1Char('"'))) {
    const QStringList words = query.mid(1, query.size() - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    patterns.emplace_back(edge + words.join(QStringLiteral("[^\\p{L}\\p{N}]+")) + QStringLiteral("(?![\\p{L}\\p{N}])"),
                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  } else {
    for (const QString& word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      patterns.emplace_back(edge + QRegularExpression::escape(word),
                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  }
  int count = 0;
  db::Statement verses = database.prepare("SELECT text FROM verses");
  while (verses.step()) {
    const QString text = verses.text(0);
    if (std::all_of(patterns.begin(), patterns.end(), [&](const auto& p) { return p.match(text).hasMatch(); }))
      ++count;
  }
  return count;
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
  bench::Verdicts verdicts;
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
  for (const bench::SwordQuery& q : bench::swordQueries()) {
    const int all = static_cast<int>(searchVerseText(bible, q.engine, 1, 66, 1000000).size());
    const int expected = countWithoutIndex(database, q.engine);
    const int shown = static_cast<int>(runBibleSearch(bible, q.engine, SearchKind::words, 1, 66).verses.size());
    std::printf("%-24s %8d verses, %d counted without the index, %d shown\n", q.label, all, expected, shown);
    if (expected == 0 || all != expected)
      verdicts.fail(std::string(q.label) + ": the engine's verses differ from the count without the index");
    if (shown != std::min(all, 500)) verdicts.fail(std::string(q.label) + ": the screen's search shows the wrong number");
  }
  for (const bench::SwordQuery& q : bench::swordQueries()) {
    const double searchMs = medianMs([&] { runBibleSearch(bible, q.engine, SearchKind::words, 1, 66); });
    verdicts.check(std::string(q.label) + " search (median of 15)", searchMs, 16.7);
  }
  if (!ok) verdicts.fail("diatheke did not answer: scripts/setup.sh installs it with the SWORD King James Version");
  return verdicts.exitCode();
}

// Word and phrase searches over the bundled King James Version, each beside
// the SWORD engine over the same text in the same run: in process against
// libsword's own search of the SWORD KJV, and as whole processes (this program
// started to search and print every matching reference) against diatheke.
//   bench_search        (the library: $TARVENE_MODULE_LIBRARY, else the build's)
// "search ms" is the search as the screen runs it (the words kind: 500 verses
// and whether there are more); "all ms" reads every matching verse. Each
// query's verse count is checked against a count made without the engine (a
// pattern over every verse's text: each word at a word's beginning, a phrase
// as its words in a row); the SWORD counts are printed beside it, as they
// follow rules of their own (diatheke's and libsword's multiword search
// matches inside words, "beloved" for "love", and over two-verse windows).
// Targets: the screen's search within one frame, every search no slower than
// libsword's in process and than diatheke as a whole process.
#include <regex.h>
#include <listkey.h>
#include <swmgr.h>
#include <swmodule.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bundled_library.h"
#include "core/db/sqlite.h"
#include "search/verse_search.h"
#include "sword_search.h"
#include "targets.h"
#include "core/memory_reuse.h"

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

// The SWORD KJV in libsword, searched as diatheke asks it to: case-insensitive,
// multiword (-2) or phrase (-1). -1 when libsword has no such module.
class SwordLibrary {
 public:
  SwordLibrary() : manager_(qPrintable(qEnvironmentVariable("TARVENE_SWORD_PATH", QStringLiteral("/usr/share/sword")))) {
    module_ = manager_.getModule(qPrintable(qEnvironmentVariable("TARVENE_SWORD_KJV", QStringLiteral("engKJV2006eb"))));
  }
  bool ok() const { return module_ != nullptr; }
  int search(const bench::SwordQuery& q) {
    const int type = q.swordType == QLatin1String("phrase") ? -1 : -2;
    sword::ListKey& hits = module_->search(q.swordKey.toUtf8().constData(), type, REG_ICASE);
    return hits.getCount();
  }

 private:
  sword::SWMgr manager_;
  sword::SWModule* module_ = nullptr;
};

// This program's own whole process: opens the module, searches, prints every
// matching reference and ends, as diatheke does.
int searchProcess(const QString& path, const QString& query) {
  auto database = db::Database::open(path, db::OpenMode::Untrusted);
  const SearchBible bible{&database, QStringLiteral("en"), false, false};
  const auto hits = searchVerseText(bible, query, 1, 66, 1000000);
  for (const VerseHit& h : hits) std::printf("%d %d:%d\n", h.book, h.chapter, h.verse);
  std::printf("%zu matches total\n", hits.size());
  return 0;
}

// One whole run of this program's search; ms < 0 when it failed.
bench::SwordTiming timeOwnProcess(const QString& path, const QString& query) {
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--search"), path, query});
  if (!process.waitForStarted(5000) || !process.waitForFinished(600000) || process.exitCode() != 0) return {};
  const double ms = timer.nsecsElapsed() / 1e6;
  static const QRegularExpression total(QStringLiteral("(\\d+) matches total"));
  const auto m = total.match(QString::fromUtf8(process.readAllStandardOutput()));
  if (!m.hasMatch()) return {};
  return {ms, m.captured(1).toInt()};
}

template <typename F>
double medianOf(int times, F&& run) {
  std::vector<double> runs;
  for (int i = 0; i < times; ++i) runs.push_back(run());
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (argc == 4 && std::strcmp(argv[1], "--search") == 0)
    return searchProcess(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  QCoreApplication app(argc, argv);
  const bench::BundledLibrary library;
  QTemporaryDir temp;
  const QString path = library.unpack(QStringLiteral("en-kjv"), temp.path());
  auto database = db::Database::open(path, db::OpenMode::Untrusted);
  const SearchBible bible{&database, QStringLiteral("en"), false, false};
  std::printf("bundled King James Version: %s (from %s)\n", qPrintable(path), qPrintable(library.dir()));
  bench::Verdicts verdicts;
  SwordLibrary sword;
  if (!sword.ok()) {
    verdicts.fail("libsword has no KJV module: scripts/setup.sh installs sword-text-kjv");
    return verdicts.exitCode();
  }

  std::printf("\nin process (medians)\n%-24s %10s %10s %8s %12s %8s %8s %9s\n", "search", "screen ms", "all ms",
              "verses", "libsword ms", "verses", "counted", "ratio");
  for (const bench::SwordQuery& q : bench::swordQueries()) {
    int shown = 0, all = 0, swordCount = 0;
    const double screenMs = medianMs(
        [&] { shown = static_cast<int>(runBibleSearch(bible, q.engine, SearchKind::words, 1, 66).verses.size()); });
    const double allMs =
        medianMs([&] { all = static_cast<int>(searchVerseText(bible, q.engine, 1, 66, 1000000).size()); });
    const double swordMs = medianMs([&] { swordCount = sword.search(q); }, 3);
    const int expected = countWithoutIndex(database, q.engine);
    std::printf("%-24s %10.3f %10.3f %8d %12.1f %8d %8d %8.0fx\n", q.label, screenMs, allMs, all, swordMs, swordCount,
                expected, swordMs / std::max(allMs, 0.001));
    if (expected == 0 || all != expected)
      verdicts.fail(std::string(q.label) + ": the engine's verses differ from the count without the index");
    if (shown != std::min(all, 500)) verdicts.fail(std::string(q.label) + ": the screen's search shows the wrong number");
    if (swordCount <= 0) verdicts.fail(std::string(q.label) + ": libsword found nothing");
    verdicts.check(std::string(q.label) + " screen search", screenMs, 16.7);
    verdicts.check(std::string(q.label) + " all verses, at most libsword's", allMs, swordMs);
  }

  std::printf("\nwhole processes (medians of 3)\n%-24s %10s %8s %12s %8s %9s\n", "search", "own ms", "verses",
              "diatheke ms", "verses", "ratio");
  for (const bench::SwordQuery& q : bench::swordQueries()) {
    bench::SwordTiming own, dia;
    const double ownMs = medianOf(3, [&] {
      own = timeOwnProcess(path, q.engine);
      return own.ms;
    });
    const double diaMs = medianOf(3, [&] {
      dia = bench::timeSword(q);
      return dia.ms;
    });
    if (own.ms < 0 || dia.ms < 0) {
      verdicts.fail(std::string(q.label) + (own.ms < 0 ? ": the search process failed"
                                                       : ": diatheke did not answer (scripts/setup.sh installs it)"));
      continue;
    }
    std::printf("%-24s %10.1f %8d %12.1f %8d %8.1fx\n", q.label, ownMs, own.count, diaMs, dia.count,
                diaMs / std::max(ownMs, 0.001));
    const int expected = countWithoutIndex(database, q.engine);
    if (own.count != expected) verdicts.fail(std::string(q.label) + ": the search process printed the wrong count");
    verdicts.check(std::string(q.label) + " process, at most diatheke's", ownMs, diaMs);
  }
  return verdicts.exitCode();
}

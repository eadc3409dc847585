// How long a whole Bible takes to import: reading the King James Version OSIS
// of the Bible-editor data, and reading plus writing the personal module; and
// the peak memory of reading it and of reading hostile files.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "targets.h"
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
    const BibleImportRequest request{kKjvOsis,
                                     dir.filePath(QStringLiteral("kjv%1.sqlite").arg(++n)),
                                     QStringLiteral("my-kjv"),
                                     QStringLiteral("KJV"),
                                     QStringLiteral("en"),
                                     QStringLiteral("2025.1.1.000000"),
                                     QStringLiteral("2025-01-01T00:00:00.000"),
                                     QStringLiteral("en"),
                                     {},
                                     {}};
    benchmark::DoNotOptimize(runBibleImport(request).verses);
  }
}
BENCHMARK(BM_ImportKjvOsis)->Unit(benchmark::kMillisecond);

// Peak memory of reading hostile files, as a multiple of the file's size:
// one huge osisID, one USFM book on a single 40 MB line, and a verse list line
// that used to make the pattern backtrack. The peak is the process's resident
// high-water mark, reset before each read (Linux).
qint64 residentPeakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

qint64 residentNowKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

void resetResidentPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

void peakOfReading(benchmark::State& state, const QString& name, const QByteArray& bytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(name);
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      state.SkipWithError("cannot write the input");
      return;
    }
  }
  double ratio = 0;
  for (auto _ : state) {
    resetResidentPeak();
    const qint64 before = residentNowKb();
    try {
      benchmark::DoNotOptimize(parseBibleFile(path, {}).verses.size());
    } catch (const std::exception&) {
      // A refusal is an answer too; what it cost is what is measured.
    }
    const qint64 peak = residentPeakKb();
    if (before < 0 || peak < 0) {
      state.SkipWithError("no /proc/self/status");
      return;
    }
    ratio = double(peak - before) * 1024.0 / double(bytes.size());
  }
  state.counters["peak_per_input_byte"] = ratio;
}

void BM_PeakHugeOsisId(benchmark::State& state) {
  QByteArray bytes =
      "<osis><osisText><div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">"
      "<verse osisID=\"Gen.1.1\">In the beginning</verse><verse osisID=\"";
  bytes += QByteArray(18 * 1024 * 1024, '.');
  bytes += "\">x</verse></chapter></div></osisText></osis>";
  peakOfReading(state, QStringLiteral("huge-id.osis"), bytes);
}
BENCHMARK(BM_PeakHugeOsisId)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakOneLineUsfm(benchmark::State& state) {
  QByteArray bytes = "\\id GEN\n";
  for (int chapter = 1; chapter <= 50; ++chapter) {
    bytes += " \\c " + QByteArray::number(chapter);
    for (int verse = 1; verse <= 30; ++verse)
      bytes += " \\v " + QByteArray::number(verse) + " " + QByteArray(26000, 'w');
  }
  peakOfReading(state, QStringLiteral("one-line.usfm"), bytes);
}
BENCHMARK(BM_PeakOneLineUsfm)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BacktrackingVerseLine(benchmark::State& state) {
  QByteArray bytes;
  for (int i = 0; i < 60; ++i) bytes += "A" + QByteArray(320000, ' ') + "x\n";
  bytes += "Gen 1:1 In the beginning\n";
  peakOfReading(state, QStringLiteral("lines.txt"), bytes);
}
BENCHMARK(BM_BacktrackingVerseLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// The real KJV OSIS read into verses: what the import holds at its peak, as a
// multiple of the file (the verses it returns are part of it).
void BM_PeakKjvOsis(benchmark::State& state) {
  const double size = double(QFile(kKjvOsis).size());
  double ratio = 0;
  for (auto _ : state) {
    resetResidentPeak();
    const qint64 before = residentNowKb();
    benchmark::DoNotOptimize(parseBibleFile(kKjvOsis, {}).verses.size());
    const qint64 peak = residentPeakKb();
    if (before < 0 || peak < 0) {
      state.SkipWithError("no /proc/self/status");
      return;
    }
    ratio = double(peak - before) * 1024.0 / size;
  }
  state.counters["peak_per_input_byte"] = ratio;
}
BENCHMARK(BM_PeakKjvOsis)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (!QFile::exists(kKjvOsis)) {
    std::fprintf(stderr, "%s is missing: scripts/setup.sh installs bibledit-data\n", qPrintable(kKjvOsis));
    return 2;
  }
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  // A hostile file may cost at most four times its size while it is read, a
  // whole Bible three times.
  return tarvene::bench::runAgainstTargets({{"BM_PeakKjvOsis", "peak_per_input_byte", 3, "x"},
                                            {"BM_PeakHugeOsisId", "peak_per_input_byte", 4, "x"},
                                            {"BM_PeakOneLineUsfm", "peak_per_input_byte", 4, "x"},
                                            {"BM_BacktrackingVerseLine", "peak_per_input_byte", 4, "x"}},
                                           filtered);
}

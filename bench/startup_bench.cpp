// Times the program's start to its first settled screen (the home dashboard
// painted and the event loop idle) with ten modules of the bundled library
// installed, beside two yardsticks started the same way in the same run, the
// three in turn: a bare Qt window (bench_bare_window, a program of its own)
// and the same bare window showing three lines in the scripts of the
// program's first screen (bench_bare_window scripts), the text floor: what
// setting up fonts and shaping that text alone take. Each is a fresh process
// on the offscreen platform, timed from its launch to the mark it prints
// (TARVENE_TRACE_STARTUP=quit). The program's median must stay under 300 ms in
// a release build and within 1.5× of the text floor's (ratio_to_text_floor);
// its ratio to the bare window is printed beside it. A click at the home's
// first frame must be taken within a frame (input_wait_ms: how long the
// program's probe, queued right after that paint, waited). Stops with a
// non-zero exit when the library or either program is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>
#include <memory>

#include "bundled_library.h"
#include "targets.h"
#include "core/memory_reuse.h"

namespace {

bool failed = false;
double bareMs = 0, programMs = 0;
double lastInProcessMs = 0;  // what the program itself counted from main()
double lastInputWaitMs = 0;  // how long a click at its first frame waited

// The child's environment: empty data, settings and runtime folders of its own.
struct Home {
  QTemporaryDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

Home& home() {
  // Not leaked: its folder is removed when the process ends, also when a
  // check below ends it for missing data.
  static Home made;
  static const bool ready = [] {
    const QString data = made.dir.filePath(QStringLiteral("data"));
    const QString config = made.dir.filePath(QStringLiteral("config"));
    const QString runtime = made.dir.filePath(QStringLiteral("runtime"));
    for (const QString& d : {data, config, runtime}) QDir().mkpath(d);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    made.env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    made.env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    made.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The platform of this run (offscreen unless one is given).
    made.env.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM"));
    made.env.insert(QStringLiteral("TARVENE_TRACE_STARTUP"), QStringLiteral("quit"));
    // The program's modules folder, as it finds it under that data folder.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString modules =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/modules");
    const tarvene::bench::BundledLibrary library;
    tarvene::ModuleManager manager(QUrl::fromLocalFile(library.dir() + QLatin1Char('/')), nullptr, modules,
                                   QByteArray());
    manager.loadInstalledModulesNow();
    library.install(manager, {"core", "en-kjv", "en-web", "es-rv1909", "hbo-oshb", "grc-sblgnt", "commentary-mhcc",
                              "topics-nave", "lexicon-strongs", "dict-bdb"});
    if (manager.installed().size() != 10) tarvene::bench::missingData(QStringLiteral("ten modules did not install"));
    manager.saveInstalled();
    return true;
  }();
  (void)ready;
  return made;
}

QString programPath() { return QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/tarvene"); }

// Runs one start and returns its wall time to the mark, or a negative number.
double runOnce(const QString& program, const QStringList& arguments, const char* mark) {
  QProcess process;
  process.setProcessEnvironment(home().env);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  double ms = -1;
  QByteArray out;
  while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
    if (!process.waitForReadyRead(20000) && process.state() == QProcess::NotRunning && !process.bytesAvailable()) break;
    out += process.readAllStandardOutput();
    if (ms < 0 && out.contains(mark)) ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (ms >= 0 && out.contains("ms\n")) break;
    if (clock.elapsed() > 20000) break;
  }
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished();
  }
  const qsizetype at = out.indexOf(mark);
  lastInProcessMs = at >= 0 ? out.mid(at + qsizetype(std::strlen(mark))).trimmed().split(' ').value(0).toDouble() : 0;
  static const QByteArray waited("input there waited ");
  const qsizetype w = at >= 0 ? out.indexOf(waited, at) : -1;
  lastInputWaitMs = w >= 0 ? out.mid(w + waited.size()).split(' ').value(0).toDouble() : -1;
  if (ms < 0) std::fprintf(stderr, "%s\n%s\n", out.constData(), process.readAllStandardError().constData());
  return ms;
}

QString barePath() { return QStringLiteral(TARVENE_BENCH_BUILD_DIR "/bench/bench_bare_window"); }

double median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  return runs.empty() ? 0 : runs[runs.size() / 2];
}

// Ten starts of each, the bare window and the program in turn, so that a busy
// moment of the machine falls on both alike.
void StartupTenModules(benchmark::State& state) {
  std::vector<double> bare, text, program, fromMain, inputWait;
  for (auto _ : state) {
    const double b = runOnce(barePath(), {}, "bare-startup: settled");
    const double t = runOnce(barePath(), {QStringLiteral("scripts")}, "bare-startup: settled");
    const double p = runOnce(programPath(), {}, "tarvene-startup: settled");
    if (b < 0 || t < 0 || p < 0) {
      failed = true;
      state.SkipWithError(p < 0 ? "the start printed no settled mark" : "the bare window printed no settled mark");
      return;
    }
    fromMain.push_back(lastInProcessMs);
    if (lastInputWaitMs < 0) {
      failed = true;
      state.SkipWithError("the start printed no wait of its first-frame input");
      return;
    }
    inputWait.push_back(lastInputWaitMs);
    state.SetIterationTime(p / 1000);
    bare.push_back(b);
    text.push_back(t);
    program.push_back(p);
  }
  bareMs = median(bare);
  programMs = median(program);
  const double textMs = median(text);
  state.counters["median_ms"] = programMs;
  state.counters["bare_median_ms"] = bareMs;
  state.counters["text_floor_ms"] = textMs;
  state.counters["from_main_ms"] = median(fromMain);
  state.counters["ratio_to_bare"] = bareMs > 0 ? programMs / bareMs : 0;
  state.counters["text_floor_to_bare"] = bareMs > 0 ? textMs / bareMs : 0;
  state.counters["ratio_to_text_floor"] = textMs > 0 ? programMs / textMs : 0;
  state.counters["input_wait_ms"] = median(inputWait);
}
BENCHMARK(StartupTenModules)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setOrganizationName(QStringLiteral("Tarvene"));
  QCoreApplication::setApplicationName(QStringLiteral("Tarvene"));
  QApplication app(argc, argv);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!QFileInfo(programPath()).isExecutable())
    tarvene::bench::missingData(QStringLiteral("no program at %1: build the target tarvene").arg(programPath()));
  if (!QFileInfo(barePath()).isExecutable())
    tarvene::bench::missingData(QStringLiteral("no bare window at %1: build bench_bare_window").arg(barePath()));
  home();  // exits when the library is missing
  const int code = tarvene::bench::runAgainstTargets(
      {{"StartupTenModules", "median_ms", 300},
       {"StartupTenModules", "ratio_to_text_floor", 1.5, "x"},
       {"StartupTenModules", "input_wait_ms", 16.7}},
      filtered);
  return failed ? 1 : code;
}

// Times one page turn of the book-page view on the bundled King James Version
// (Psalm 119 in a 1200 × 800 window, two pages and one): starting the turn
// (planning it and rendering the pages it shows) and every frame of its
// animation, 40 frames from 0 to 1, each as the window draws it: the animation
// moved to the frame's time, the turn layer's own paint event and the flush of
// the window's backing store. Each frame only recomposes the rendered pages,
// so it must stay within one 60 Hz frame (16.7 ms) in a release build; the
// slowest frame is reported as max_frame_ms (its processor-time twin counts
// the whole process: the raster engine blends the turning leaf on its pool of
// threads, most of a frame's work at pixel ratio 2). The program runs once at device
// pixel ratio 1 and again, as its own child, at 2 (QT_SCALE_FACTOR=2). Stops
// with a non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantAnimation>
#include <algorithm>
#include <memory>

#include "bundled_library.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "reader/bookpage/book_page_view.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

constexpr int kFrames = 40;

struct Reader {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  AppController controller;
};

Reader& reader() {
  static Reader* r = [] {
    auto* made = new Reader;
    const bench::BundledLibrary library;
    made->manager = library.managerWith(made->dir.filePath(QStringLiteral("modules")), {"core", "en-kjv"});
    AppController& c = made->controller;
    c.settingsStore = SettingsStore::inMemory();
    c.moduleManager = made->manager;
    c.userDatabase = UserDatabase::init(db::Database::openMemory());
    attachReader(c);
    openCoreModule(c);
    openBibleVersion(c, QStringLiteral("en-kjv"));
    if (!c.state<ReaderState>().currentVersion) bench::missingData(QStringLiteral("the bundled KJV does not open"));
    goToChapter(c, 19, 119);
    return made;
  }();
  return *r;
}

std::unique_ptr<BookPageView> openView(QSize size) {
  auto view = std::make_unique<BookPageView>(reader().controller);
  view->resize(size);
  view->show();
  QCoreApplication::processEvents();
  return view;
}

// Starts a forward turn and stops its clock: the frames are drawn by hand.
bool startTurn(BookPageView& view) {
  view.turnPage(true);
  if (!view.pendingTurn() || !view.turnAnimation()) return false;
  view.turnAnimation()->pause();
  return true;
}

void endTurn(BookPageView& view) {
  // The last frame may have ended the animation already.
  if (view.turnAnimation()->state() == QAbstractAnimation::Paused) {
    view.turnAnimation()->resume();
    view.turnAnimation()->setCurrentTime(view.turnAnimation()->duration());
  }
  // Back to the first spread for the next round.
  if (view.pageIndex() > 0) {
    view.turnPage(false);
    view.turnAnimation()->setCurrentTime(view.turnAnimation()->duration());
  }
}

void TurnFrames(benchmark::State& state, QSize size) {
  auto view = openView(size);
  QWidget* layer = view->findChild<QWidget*>(QStringLiteral("book-page-turn"));
  if (!layer) {
    state.SkipWithError("the view has no turn layer");
    return;
  }
  double slowest = 0, total = 0, slowestCpu = 0;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!startTurn(*view)) {
      state.SkipWithError("no turn from the first page of Psalm 119");
      return;
    }
    QCoreApplication::processEvents();  // the layer shown with the turn's first frame
    state.ResumeTiming();
    QVariantAnimation& animation = *view->turnAnimation();
    for (int i = 0; i < kFrames; ++i) {
      QElapsedTimer timer;
      timer.start();
      // The whole process's time: the raster engine blends the turning leaf
      // on its pool of threads, which the GUI thread's clock does not see.
      const double cpuStart = tarvene::bench::processCpuMs();
      // As a frame of the running animation: its value moves, the layer asks
      // for an update, and the window paints and flushes it.
      animation.setCurrentTime(animation.duration() * i / (kFrames - 1));
      layer->repaint();
      const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
      slowestCpu = std::max(slowestCpu, tarvene::bench::processCpuMs() - cpuStart);
      slowest = std::max(slowest, ms);
      total += ms;
      ++frames;
    }
    state.PauseTiming();
    endTurn(*view);
    state.ResumeTiming();
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["max_frame_ms_cpu"] = slowestCpu;
  state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0;
  state.counters["two_page"] = view->lastGeometry().twoPage ? 1 : 0;
  state.counters["dpr"] = view->devicePixelRatioF();
}

void TurnFramesTwoPages(benchmark::State& state) { TurnFrames(state, QSize(1200, 800)); }
void TurnFramesOnePage(benchmark::State& state) { TurnFrames(state, QSize(700, 800)); }
BENCHMARK(TurnFramesTwoPages)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnFramesOnePage)->Unit(benchmark::kMillisecond);

// From the key press to the first frame: planning and rendering the pages.
void TurnStart(benchmark::State& state) {
  auto view = openView(QSize(1200, 800));
  for (auto _ : state) {
    if (!startTurn(*view)) {
      state.SkipWithError("no turn from the first page of Psalm 119");
      return;
    }
    state.PauseTiming();
    endTurn(*view);
    state.ResumeTiming();
  }
}
BENCHMARK(TurnStart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The first run starts the second at twice the pixel ratio, with the same options.
  const bool child = qEnvironmentVariableIsSet("TARVENE_BENCH_DPR_CHILD");
  if (!child) qunsetenv("QT_SCALE_FACTOR");
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  reader();  // exits when the library is missing
  std::printf("device pixel ratio %.0f\n", qApp->devicePixelRatio());
  std::fflush(stdout);
  int code = tarvene::bench::runAgainstTargets(
      {{"TurnFramesTwoPages", "max_frame_ms", 16.7}, {"TurnFramesOnePage", "max_frame_ms", 16.7}}, filtered);
  if (!child) {
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVENE_BENCH_DPR_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(), arguments);
    if (!second.waitForFinished(-1) || second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
      code = code ? code : 1;
  }
  return code;
}

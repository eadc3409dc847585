// Times page turns of the book-page view on the bundled King James Version
// (Psalm 119 in a 1200 × 800 window, two pages, and in a 700 × 800 one, one
// page), each frame as the window draws it: the animation moved to the
// frame's time, the update the turn layer asks for, and the window's paint of
// that region and flush of its backing store, as its update request does.
// Every frame must stay within one 60 Hz frame (16.7 ms) in a release build:
// the 39 frames of the animation (TurnFrames*) and the first one, from the
// turn key's press to that frame on the window (TurnStart*: planning the turn
// and the pages it shows, after the view has rested on its page). The slowest
// frame is reported as max_frame_ms; its processor-time twin counts the whole
// process (the raster engine may spread work over its pool of threads). The
// program runs once at device pixel ratio 1 and again, as its own child, at 2
// (QT_SCALE_FACTOR=2). TARVENE_BENCH_SHOTS=DIR saves the window as flushed at
// 30, 50 and 70 % of the first turn. Stops with a non-zero exit when the
// library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QBackingStore>
#include <QWindow>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantAnimation>
#include <algorithm>
#include <memory>

#include "bundled_library.h"
#include "program_look.h"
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
// One 60 Hz frame: every frame of a turn, its first included.
constexpr double kFrameLimitMs = 16.7;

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

// Counts the paint events of a widget: a frame that painted nothing measured nothing.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Paints what the window has been asked to update and flushes it, as the
// event loop's update request does: only the region the widget marked.
void paintAndFlush(QWidget& view) { QCoreApplication::sendPostedEvents(view.window(), QEvent::UpdateRequest); }

// Lets the view settle at rest, as it does while its page is read: laying out
// and rendering ahead whatever it does when idle (a view of a new size waits a
// moment before it renders ahead).
void settle(int millis = 0) {
  QElapsedTimer clock;
  clock.start();
  do {
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  } while (clock.elapsed() < millis);
}

// The window as it was flushed, for a look at a frame (TARVENE_BENCH_SHOTS=DIR).
void saveFlushed(QWidget& view, const char* name) {
  const QByteArray dir = qgetenv("TARVENE_BENCH_SHOTS");
  if (dir.isEmpty()) return;
  QBackingStore* store = view.window()->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return;
  static_cast<QImage*>(device)->save(QStringLiteral("%1/%2-dpr%3.png")
                .arg(QString::fromLocal8Bit(dir), QLatin1String(name))
                .arg(view.devicePixelRatioF()));
}

// The turn key, pressed and released on the page area.
void pressTurnKey(BookPageView& view) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(view.pageArea(), &press);
}

// Starts a forward turn and stops its clock: the frames are drawn by hand.
bool startTurn(BookPageView& view) {
  pressTurnKey(view);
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
  paintAndFlush(view);
  settle();
}

void TurnFrames(benchmark::State& state, QSize size) {
  auto view = openView(size);
  QWidget* layer = view->findChild<QWidget*>(QStringLiteral("book-page-turn"));
  if (!layer) {
    state.SkipWithError("the view has no turn layer");
    return;
  }
  PaintCounter counter;
  layer->installEventFilter(&counter);
  settle(400);
  double slowest = 0, total = 0, slowestCpu = 0;
  long frames = 0;
  bool shots = true;
  for (auto _ : state) {
    state.PauseTiming();
    if (!startTurn(*view)) {
      state.SkipWithError("no turn from the first page of Psalm 119");
      return;
    }
    paintAndFlush(*view);  // the turn's first frame (TurnStart's)
    state.ResumeTiming();
    QVariantAnimation& animation = *view->turnAnimation();
    for (int i = 1; i < kFrames; ++i) {
      const int paintsBefore = counter.paints;
      QElapsedTimer timer;
      timer.start();
      // The whole process's time: the raster engine may spread a fill over
      // its pool of threads, which the GUI thread's clock does not see.
      const double cpuStart = tarvene::bench::processCpuMs();
      // As a frame of the running animation: its value moves, the layer marks
      // what changes, and the window paints and flushes that.
      animation.setCurrentTime(animation.duration() * i / (kFrames - 1));
      paintAndFlush(*view);
      const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
      slowestCpu = std::max(slowestCpu, tarvene::bench::processCpuMs() - cpuStart);
      slowest = std::max(slowest, ms);
      total += ms;
      ++frames;
      if (counter.paints == paintsBefore && i + 1 < kFrames) {
        state.SkipWithError("a frame of the turn painted nothing");
        return;
      }
      if (shots && (i == 12 || i == 20 || i == 28)) {
        state.PauseTiming();
        saveFlushed(*view, view->lastGeometry().twoPage ? (i == 12 ? "turn-two-30" : i == 20 ? "turn-two-50" : "turn-two-70")
                                                        : (i == 12 ? "turn-one-30" : i == 20 ? "turn-one-50" : "turn-one-70"));
        state.ResumeTiming();
      }
    }
    shots = false;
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

// From the key press to its first frame on the window: planning the turn,
// the pages it shows and the frame's paint and flush. The user waits for this
// frame as for any other, so it is held to the same limit. The view has
// rested on its page before, as it has while the page is read.
void TurnStart(benchmark::State& state, QSize size) {
  auto view = openView(size);
  settle(400);
  double slowest = 0, slowestCpu = 0, total = 0;
  long turns = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = tarvene::bench::processCpuMs();
    pressTurnKey(*view);
    paintAndFlush(*view);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    slowestCpu = std::max(slowestCpu, tarvene::bench::processCpuMs() - cpuStart);
    slowest = std::max(slowest, ms);
    total += ms;
    ++turns;
    state.PauseTiming();
    if (!view->pendingTurn() || !view->turnAnimation()) {
      state.SkipWithError("no turn from the first page of Psalm 119");
      return;
    }
    view->turnAnimation()->pause();
    endTurn(*view);
    state.ResumeTiming();
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["max_frame_ms_cpu"] = slowestCpu;
  state.counters["mean_frame_ms"] = turns ? total / static_cast<double>(turns) : 0;
  state.counters["two_page"] = view->lastGeometry().twoPage ? 1 : 0;
}
void TurnStartTwoPages(benchmark::State& state) { TurnStart(state, QSize(1200, 800)); }
void TurnStartOnePage(benchmark::State& state) { TurnStart(state, QSize(700, 800)); }
BENCHMARK(TurnStartTwoPages)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(TurnStartOnePage)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The first run starts the second at twice the pixel ratio, with the same options.
  const bool child = qEnvironmentVariableIsSet("TARVENE_BENCH_DPR_CHILD");
  if (!child) qunsetenv("QT_SCALE_FACTOR");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  reader();  // exits when the library is missing
  std::printf("device pixel ratio %.0f\n", qApp->devicePixelRatio());
  std::fflush(stdout);
  int code = tarvene::bench::runAgainstTargets(
      {{"TurnFramesTwoPages", "max_frame_ms", kFrameLimitMs},
       {"TurnFramesOnePage", "max_frame_ms", kFrameLimitMs},
       {"TurnStartTwoPages", "max_frame_ms", kFrameLimitMs},
       {"TurnStartOnePage", "max_frame_ms", kFrameLimitMs}},
      filtered);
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

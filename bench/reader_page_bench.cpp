// Times the reader page's chapter change as the user sees it: from a settled
// page, the chapter's rows read, the page rebuilt, its verse list laid out and
// painted in a shown 1280 × 800 window (offscreen), until the list has painted
// the new chapter. Genesis 1 → 2 and Psalm 118 → 119, with no parallel and
// with three (the bundled World English Bible, Reina-Valera 1909 and the
// Hebrew text), and every chapter of the KJV in turn with three parallels,
// whose slowest single change must fit one frame; and the page's own part of
// a notification that leaves its bars as they are. The user database holds
// marks, stickies, ink and a linked note on every chapter. Stops with a
// non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "annotated_user_data.h"
#include "bundled_library.h"
#include "program_look.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

bool failed = false;

struct Reader {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  std::unique_ptr<ReaderPage> page;
};

Reader& reader() {
  static Reader* r = [] {
    auto* made = new Reader;
    const bench::BundledLibrary library;
    made->manager = library.managerWith(made->dir.filePath(QStringLiteral("modules")),
                                        {"core", "en-kjv", "en-web", "es-rv1909", "hbo-oshb"});
    AppController& c = *made->controller;
    c.settingsStore = SettingsStore::inMemory();
    c.moduleManager = made->manager;
    c.userDatabase = UserDatabase::init(db::Database::openMemory());
    bench::annotateChapters(*c.userDatabase,
                            bench::chaptersOf(made->manager->moduleFilePath(library.module(QStringLiteral("en-kjv")).file)));
    attachReader(c);
    openCoreModule(c);
    openBibleVersion(c, QStringLiteral("en-kjv"));
    if (!c.state<ReaderState>().currentVersion) bench::missingData(QStringLiteral("the bundled KJV does not open"));
    goToChapter(c, 1, 1);
    made->page = std::make_unique<ReaderPage>(made->controller);
    made->page->resize(1280, 800);
    made->page->show();
    QCoreApplication::processEvents();
    return made;
  }();
  return *r;
}

// Counts the paints of the verse list's viewport.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

QWidget* listViewport() {
  ReaderTextArea* area = reader().page->currentTextArea();
  auto* list = area ? area->findChild<VerseList*>() : nullptr;
  return list && list->view() ? list->view()->viewport() : nullptr;
}

void setParallels(int count) {
  static const QStringList all{QStringLiteral("en-web"), QStringLiteral("es-rv1909"), QStringLiteral("hbo-oshb")};
  setParallelVersions(*reader().controller, all.mid(0, count));
  QCoreApplication::processEvents();
}

// The CPU time of this (the GUI) thread so far.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double lastSwitchCpuMs = 0;  // of the last switchTo

// Lets the list finish what it does after a paint (the rest of the chapter's
// layout), as it has by the time a reader turns the page.
void settleList() {
  ReaderTextArea* area = reader().page->currentTextArea();
  auto* list = area ? area->findChild<VerseList*>() : nullptr;
  for (int turn = 0; turn < 500; ++turn) {
    QCoreApplication::processEvents();
    if (turn >= 2 && (!list || !list->view() || list->view()->pendingLayoutCount() == 0)) break;
  }
}

// One change from a settled page, from the call to the list's first paint of the new chapter.
double switchTo(int book, int chapter) {
  settleList();
  QWidget* viewport = listViewport();
  if (!viewport) return -1;
  PaintCounter counter;
  viewport->installEventFilter(&counter);
  QElapsedTimer timer;
  timer.start();
  const double cpuStart = threadCpuMs();
  goToChapter(*reader().controller, book, chapter);
  for (int turn = 0; turn < 50 && counter.paints == 0; ++turn) {
    QCoreApplication::processEvents();
    // The viewport may be new after the rebuild.
    if (QWidget* now = listViewport(); now && now != viewport) {
      viewport->removeEventFilter(&counter);
      viewport = now;
      viewport->installEventFilter(&counter);
    }
  }
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  lastSwitchCpuMs = threadCpuMs() - cpuStart;
  viewport->removeEventFilter(&counter);
  return counter.paints ? ms : -1;
}

void Switch(benchmark::State& state, int fromBook, int fromChapter, int toBook, int toChapter) {
  setParallels(static_cast<int>(state.range(0)));
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    goToChapter(*reader().controller, fromBook, fromChapter);
    settleList();
    state.ResumeTiming();
    const double ms = switchTo(toBook, toChapter);
    if (ms < 0) {
      failed = true;
      state.SkipWithError("the verse list did not paint the new chapter");
      return;
    }
    slowest = std::max(slowest, ms);
  }
  state.counters["max_ms"] = slowest;
  state.counters["parallels"] = static_cast<double>(reader().controller->state<ReaderState>().parallels.size());
}

void GenesisOneToTwo(benchmark::State& state) { Switch(state, 1, 1, 1, 2); }
void Psalm118To119(benchmark::State& state) { Switch(state, 19, 118, 19, 119); }
BENCHMARK(GenesisOneToTwo)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Psalm118To119)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The reader page's own part of a notification that changes nothing its
// frame is made of (a mark or a setting stored elsewhere): the app bar and the
// bottom bar are updated in place, then the window lays out and paints.
void FrameOnNotification(benchmark::State& state) {
  setParallels(0);
  goToChapter(*reader().controller, 1, 1);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    reader().page->rebuildNow();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(FrameOnNotification)->Unit(benchmark::kMillisecond);

// Every chapter of the KJV in order with three parallels, in three sweeps.
// single_max_ms, the slowest single change of all of them, must fit one 60 Hz
// frame (16.7 ms); the GUI thread's CPU time beside it (cpu_max_ms, twin
// single_max_ms_cpu) shows what a stall on another process of a shared
// machine added. max_ms is the slowest chapter's best of its three changes;
// mean_ms, p95_ms and over_30ms count every single change; single_max_sweep,
// single_max_book and single_max_chapter say which change was the slowest.
void EveryChapterWithThreeParallels(benchmark::State& state) {
  setParallels(3);
  const ChapterCounts counts = chapterCounts(*reader().controller);
  constexpr int kSweeps = 3;
  std::vector<std::pair<int, int>> chapters;
  for (const auto& [book, count] : counts)
    for (int chapter = 1; chapter <= count; ++chapter) chapters.emplace_back(book, chapter);
  std::vector<double> best(chapters.size(), std::numeric_limits<double>::max());
  std::vector<double> times;
  double cpuSlowest = 0, total = 0;
  for (auto _ : state) {
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
      for (size_t i = 0; i < chapters.size(); ++i) {
        const double ms = switchTo(chapters[i].first, chapters[i].second);
        if (ms < 0) {
          failed = true;
          state.SkipWithError("the verse list did not paint a chapter");
          return;
        }
        cpuSlowest = std::max(cpuSlowest, lastSwitchCpuMs);
        best[i] = std::min(best[i], ms);
        total += ms;
        times.push_back(ms);
      }
    }
  }
  const auto slowest = std::max_element(best.begin(), best.end());
  const size_t slow = static_cast<size_t>(std::distance(best.begin(), slowest));
  state.counters["chapters"] = static_cast<double>(chapters.size());
  state.counters["max_ms"] = *slowest;
  state.counters["slowest_book"] = chapters[slow].first;
  state.counters["slowest_chapter"] = chapters[slow].second;
  state.counters["cpu_max_ms"] = cpuSlowest;
  const auto psalm119 = std::find(chapters.begin(), chapters.end(), std::pair{19, 119});
  if (psalm119 != chapters.end())
    state.counters["psalm119_ms"] = best[static_cast<size_t>(std::distance(chapters.begin(), psalm119))];
  // The changes are kept in sweep order, so the slowest one's place says which it was.
  const size_t single = static_cast<size_t>(std::distance(times.begin(), std::max_element(times.begin(), times.end())));
  state.counters["single_max_sweep"] = static_cast<double>(single / chapters.size() + 1);
  state.counters["single_max_book"] = chapters[single % chapters.size()].first;
  state.counters["single_max_chapter"] = chapters[single % chapters.size()].second;
  std::sort(times.begin(), times.end());
  state.counters["single_max_ms"] = times.back();
  state.counters["single_max_ms_cpu"] = cpuSlowest;
  state.counters["mean_ms"] = total / static_cast<double>(times.size());
  state.counters["p95_ms"] = times[times.size() * 95 / 100];
  state.counters["over_30ms"] =
      static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 30; }));
}
BENCHMARK(EveryChapterWithThreeParallels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  reader();  // exits when the library is missing
  if (!listViewport()) bench::missingData(QStringLiteral("the reader page shows no verse list"));
  const int code = bench::runAgainstTargets({{"EveryChapterWithThreeParallels", "single_max_ms", 16.7}}, filtered);
  return failed ? 1 : code;
}

// Times the 66-book reading chart on the bundled core module with every
// chapter of the Bible marked read: built, laid out and painted, as the plan
// section shows it; and the chart opened on Psalms. Both are held to 12 ms (a
// 60 Hz frame with room for the window's own work). Stops with a non-zero exit
// when the library is missing.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "bundled_library.h"
#include "program_look.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/settings_store.h"
#include "plans/ui/bible_reading_chart.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "userdb/plan_progress.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

bool failed = false;

const bench::BundledLibrary& library() {
  static const bench::BundledLibrary lib;
  return lib;
}

struct Library {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  AppController controller;
};

// The core module's book list, and a mark on each of its 1,189 chapters.
Library& bundled() {
  static Library* lib = [] {
    auto* l = new Library;
    const auto& source = library();
    l->manager = source.managerWith(l->dir.filePath(QStringLiteral("modules")), {"core"});
    l->controller.settingsStore = SettingsStore::inMemory();
    l->controller.moduleManager = l->manager;
    l->controller.userDatabase = UserDatabase::init(db::Database::openMemory());
    openCoreModule(l->controller);
    UserDatabase& db = *l->controller.userDatabase;
    db::inTransaction(db.connection(), [&] {
      for (const BookInfo& book : l->controller.state<ReaderState>().books)
        for (int c = 1; c <= book.chapters; ++c) db.setPlanDayDone(kChartPlanId, chartDayKey(book.id, c), true);
    });
    return l;
  }();
  return *lib;
}

void ChartWithEveryChapterRead(benchmark::State& state) {
  Library& lib = bundled();
  for (auto _ : state) {
    BibleReadingChart chart(lib.controller);
    chart.resize(820, 900);
    chart.show();
    QApplication::processEvents();
    const QPixmap shot = chart.grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    if (chart.tally().readChapters != 1189 || chart.tally().totalChapters != 1189) {
      failed = true;
      state.SkipWithError("the chart does not count 1,189 chapters read");
      return;
    }
  }
}
BENCHMARK(ChartWithEveryChapterRead)->Unit(benchmark::kMillisecond);

// Opening the longest book, Psalms: its 150 chips made, ticked and with their tooltips read.
void ChartOpensPsalms(benchmark::State& state) {
  Library& lib = bundled();
  for (auto _ : state) {
    state.PauseTiming();
    auto chart = std::make_unique<BibleReadingChart>(lib.controller);
    chart->resize(820, 900);
    chart->show();
    QApplication::processEvents();
    state.ResumeTiming();
    chart->bookRow(19)->setExpanded(true);
    QApplication::processEvents();
    const QPixmap shot = chart->grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    state.PauseTiming();
    if (!chart->bookRow(19)->chip(150) || !chart->bookRow(19)->chip(150)->isChecked()) {
      failed = true;
      state.SkipWithError("Psalm 150 is not shown as read");
      return;
    }
    chart.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(ChartOpensPsalms)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("reading chart benchmarks on the bundled module library at %s\n", qPrintable(library().dir()));
  std::fflush(stdout);
  bundled();
  const int code = tarvene::bench::runAgainstTargets(
      {{"ChartWithEveryChapterRead", "", 12}, {"ChartOpensPsalms", "", 12}}, filtered);
  return failed ? 1 : code;
}

// Times the word and sentence of the day over the bank the build writes and
// the bundled core module's book names: reading and checking the bank (once a
// run, on a worker, before the home page's first block can show its cards),
// within 30 ms; a tap on an earlier day (its two stored lessons read back, the
// words looked up in the vocabulary book, the column built anew, laid out and
// painted) within one frame (16 ms); and a notification of the controller that
// changes nothing the block shows within 1 ms (the block must not build itself
// again for it). Stops with a non-zero exit when the library or the bank is
// missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/memory_reuse.h"
#include "core/settings_store.h"
#include "learning/daily_lessons.h"
#include "learning_ui/daily_lesson_page.h"
#include "reader/data/book_list.h"
#include "program_look.h"
#include "targets.h"
#include "userdb/user_database.h"

namespace {

using namespace tarvene;

bool failed = false;

QString bankFolder() { return QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/assets/learning"); }

struct DailyBench {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  DailyBankLoad load{[] { return bankFolder(); }};
};

DailyBench& bundled() {
  static DailyBench* b = [] {
    auto* d = new DailyBench;
    static const bench::BundledLibrary library;
    d->manager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(library.dir() + QLatin1Char('/')), nullptr,
                                                 d->dir.filePath(QStringLiteral("modules")), QByteArray());
    d->manager->loadInstalledModulesNow();
    library.install(*d->manager, {"core"});
    AppController& c = *d->controller;
    c.settingsStore = SettingsStore::inMemory();
    c.moduleManager = d->manager;
    c.userDatabase = UserDatabase::init(db::Database::openMemory());
    openCoreModule(c);
    // A year of visits for the calendar to read.
    const QDateTime now = c.clock().now();
    for (int day = 0; day < 365; ++day) c.userDatabase->recordVisit(now.addDays(-day));
    return d;
  }();
  return *b;
}

void ReadAndCheckTheBundledBank(benchmark::State& state) {
  size_t words = 0;
  for (auto _ : state) {
    const DailyBank bank = readDailyBank(bankFolder());
    words = 0;
    for (const auto& l : bank.languages) words += l.words.size();
    if (bank.languages.size() < 2) {
      failed = true;
      state.SkipWithError("the bank lacks a language");
      return;
    }
  }
  state.SetLabel(std::to_string(words) + " words");
}
BENCHMARK(ReadAndCheckTheBundledBank)->Unit(benchmark::kMillisecond);

class DailyPaintCount : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The block as the home page shows it, with the bank loaded and today's lessons stored.
DailyLessonPage& dailyBlock() {
  static DailyLessonPage* page = [] {
    DailyBench& b = bundled();
    auto* p = new DailyLessonPage(b.controller, b.load);
    p->resize(1180, 800);
    p->show();
    while (!b.load.bank() && b.load.loading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    return p;
  }();
  return *page;
}

// A tap on an earlier day of the calendar: that day's two lessons read back
// from the user database, the main column built anew, laid out and painted.
void DayTappedInTheCalendar(benchmark::State& state) {
  DailyLessonPage& page = dailyBlock();
  const QDate today = page.today();
  const QDate days[] = {today.addDays(-1), today.addDays(-2)};
  page.selectDate(days[0]);
  page.selectDate(days[1]);  // both stored before the timing
  DailyPaintCount count;
  page.installEventFilter(&count);
  size_t next = 0;
  for (auto _ : state) {
    const int before = count.paints;
    page.selectDate(days[next++ % 2]);
    QApplication::processEvents();
    page.resize(1180, page.heightForWidth(1180));
    page.repaint();
    if (count.paints == before || page.shownLessons().size() != 2) {
      failed = true;
      state.SkipWithError("the block was not painted with two lessons");
      return;
    }
  }
  page.removeEventFilter(&count);
}
BENCHMARK(DayTappedInTheCalendar)->Unit(benchmark::kMillisecond);

// A notification of the controller that changes nothing the block shows (the
// reader moved, a section changed): every screen hears it, the block must not
// build itself again.
void NotificationThatChangesNothingShown(benchmark::State& state) {
  DailyLessonPage& page = dailyBlock();
  DailyBench& b = bundled();
  for (auto _ : state) {
    b.controller->notifyListeners();
    QApplication::processEvents();
  }
  if (page.shownLessons().size() != 2) {
    failed = true;
    state.SkipWithError("the block lost its lessons");
  }
}
BENCHMARK(NotificationThatChangesNothingShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!QFile::exists(bankFolder() + QStringLiteral("/daily_bank.json"))) {
    std::fprintf(stderr, "no daily lesson bank in %s: build the target learning-assets\n", qPrintable(bankFolder()));
    return 1;
  }
  bundled();
  const int code = tarvene::bench::runAgainstTargets({{"ReadAndCheckTheBundledBank", "", 30},
                                                      {"DayTappedInTheCalendar", "", 16},
                                                      {"NotificationThatChangesNothingShown", "", 1}},
                                                     filtered);
  return failed ? 1 : code;
}

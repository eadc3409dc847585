// Times the word and sentence of the day over the bank the build writes and
// the bundled core module's book names: reading and checking the bank (once a
// run, on a worker, before the home page's first block can show its cards),
// within 30 ms; and the block drawn again as every notification of the
// controller draws it (the calendar with its visit dates read, two cards with
// their stored lessons read and their words looked up in the vocabulary book),
// laid out and painted, within one frame (16 ms). Stops with a non-zero exit
// when the library or the bank is missing.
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

void RedrawOfTheDailyBlock(benchmark::State& state) {
  DailyBench& b = bundled();
  DailyLessonPage page(b.controller, b.load);
  page.resize(1180, 800);
  page.show();
  while (!b.load.bank() && b.load.loading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  if (page.shownLessons().size() != 2) {
    failed = true;
    state.SkipWithError("the block shows no two lessons");
    return;
  }
  DailyPaintCount count;
  page.installEventFilter(&count);
  for (auto _ : state) {
    const int before = count.paints;
    b.controller->notifyListeners();
    QApplication::processEvents();  // the deferred redraw
    page.resize(1180, page.heightForWidth(1180));
    page.repaint();
    if (count.paints == before) {
      failed = true;
      state.SkipWithError("the block was not painted");
      return;
    }
  }
}
BENCHMARK(RedrawOfTheDailyBlock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!QFile::exists(bankFolder() + QStringLiteral("/daily_bank.json"))) {
    std::fprintf(stderr, "no daily lesson bank in %s: build the target learning-assets\n", qPrintable(bankFolder()));
    return 1;
  }
  bundled();
  const int code = tarvene::bench::runAgainstTargets(
      {{"ReadAndCheckTheBundledBank", "", 30}, {"RedrawOfTheDailyBlock", "", 16}}, filtered);
  return failed ? 1 : code;
}

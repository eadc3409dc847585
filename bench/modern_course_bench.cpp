// Times the Spanish course page on the course file the build lays out beside
// the program: opened on its dictionary tab, built, laid out and painted in
// the program's window (50 ms), and one keystroke in the dictionary's search
// field, the list filtered with folded accents and its rows rebuilt and
// painted, within one frame (16 ms). The first open (fonts, icons) is printed
// on its own. Stops with a non-zero exit when the course file is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <cstdio>

#include "core/app_controller.h"
#include "core/memory_reuse.h"
#include "core/settings_store.h"
#include "learning/modern_course.h"
#include "learning_ui/modern_course_page.h"
#include "program_look.h"
#include "targets.h"

namespace {

using namespace tarvene;

bool failed = false;

// The course beside the program this build lays out, unless TARVENE_LEARNING_ASSETS names another folder.
QString modernBenchAssets() {
  const QString configured = qEnvironmentVariable("TARVENE_LEARNING_ASSETS");
  return configured.isEmpty() ? QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/assets/learning") : configured;
}

std::shared_ptr<AppController>& modernBenchController() {
  static std::shared_ptr<AppController> controller = [] {
    auto c = std::make_shared<AppController>();
    c->settingsStore = SettingsStore::inMemory();
    return c;
  }();
  return controller;
}

QWidget& modernBenchWindow() {
  static QWidget* host = [] {
    auto* w = new QWidget;
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    return w;
  }();
  return *host;
}

class ModernBenchPaints : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

std::unique_ptr<ModernCoursePage> modernBenchOpen() {
  auto page = std::make_unique<ModernCoursePage>(modernBenchController(), QStringLiteral("es"), 1, &modernBenchWindow());
  ModernBenchPaints count;
  page->installEventFilter(&count);
  page->setGeometry(modernBenchWindow().rect());
  page->show();
  QApplication::processEvents();
  page->removeEventFilter(&count);
  if (!page->session() || count.paints == 0) return nullptr;
  return page;
}

void ModernCoursePageOnTheDictionaryTab(benchmark::State& state) {
  for (auto _ : state) {
    if (!modernBenchOpen()) {
      failed = true;
      state.SkipWithError("the course did not open, or was not painted");
      return;
    }
  }
}
BENCHMARK(ModernCoursePageOnTheDictionaryTab)->Unit(benchmark::kMillisecond);

// The queries a learner types letter by letter, each keystroke timed alone.
void ModernCourseDictionaryKeystroke(benchmark::State& state) {
  auto page = modernBenchOpen();
  auto* field = page ? page->findChild<QLineEdit*>(QStringLiteral("modern-dictionary-search")) : nullptr;
  if (!field) {
    failed = true;
    state.SkipWithError("no dictionary search field");
    return;
  }
  const QStringList steps = {QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf"), QStringLiteral("cafe"),
                             QStringLiteral("caf"), QStringLiteral("ca"), QStringLiteral("c"), QString()};
  qsizetype next = 0;
  for (auto _ : state) {
    field->setText(steps.at(next++ % steps.size()));
    QApplication::processEvents();
  }
  state.SetLabel(std::to_string(page->session()->course().entries.size()) + " entries");
}
BENCHMARK(ModernCourseDictionaryKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TARVENE_LEARNING_ASSETS", modernBenchAssets().toUtf8());
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QString file = modernBenchAssets() + QStringLiteral("/modern_course.json");
  if (!QFileInfo(file).isFile()) {
    std::fprintf(stderr, "no course file at %s\n", qPrintable(file));
    return 1;
  }
  const ModernCourse course = loadModernCourse(modernBenchAssets(), QStringLiteral("es"));
  std::printf("modern course benchmarks on %s: %zu lessons, %zu dictionary entries\n", qPrintable(file),
              course.lessons.size(), course.entries.size());
  modernBenchWindow();
  QElapsedTimer wall;
  wall.start();
  const double cpu = tarvene::bench::threadCpuMs();
  if (!modernBenchOpen()) failed = true;
  std::printf("first open of the page: %.1f ms wall, %.1f ms processor time\n", double(wall.nsecsElapsed()) / 1e6,
              tarvene::bench::threadCpuMs() - cpu);
  std::fflush(stdout);
  const int code = tarvene::bench::runAgainstTargets(
      {{"ModernCoursePageOnTheDictionaryTab", "", 50}, {"ModernCourseDictionaryKeystroke", "", 16}}, filtered);
  return failed ? 1 : code;
}

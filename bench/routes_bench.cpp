// Opens every screen of the program's route table, one after the other, in the
// program's own window over every module of the bundled library, and times
// each from the call that opens it (what a click on its entry point does) to
// its first paint. Screens that take arguments get real ones from the table
// below (Genesis 1:1, John 3, a Strong's number of the texts, ...); the rest
// open as their entry points open them. Each is held to 100 ms; the five
// slowest are printed. A route that opens nothing counts as a failure, and so
// does a screen that never paints. Stops with a non-zero exit when the library
// is missing. Routes named on the command line are the only ones opened.
// With TARVENE_BENCH_CLOCK=cpu (a machine shared with other work) each is held
// to the processor time of the UI thread over the same span instead.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app_library.h"
#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/memory_reuse.h"
#include "core/routes.h"
#include "core/ui/page_stack.h"
#include "home/home_frame.h"
#include "main_window.h"
#include "reader/data/bible_version.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "targets.h"

namespace {

using namespace tarvene;

constexpr double kLimitMs = 100;

// The arguments a screen's entry points hand it, where it needs some.
std::map<QString, RouteArgs> routeArguments() {
  const auto values = [](std::initializer_list<std::pair<const char*, QVariant>> list) {
    QVariantMap map;
    for (const auto& [key, value] : list) map.insert(QString::fromLatin1(key), value);
    return map;
  };
  return {
      {QStringLiteral("original/word-sheet"), {{}, values({{"book", 1}, {"chapter", 1}, {"verse", 1}})}},
      {QStringLiteral("original/verse-card"), {{}, values({{"book", 43}, {"chapter", 3}, {"verse", 16}})}},
      {QStringLiteral("original/word-card"),
       {{},
        values({{"book", 43}, {"chapter", 3}, {"verse", 16}, {"position", 0}})}},
      {QStringLiteral("original/word-study"), {QStringLiteral("G3056"), {}}},
      {QStringLiteral("original/grammar-search"), {QStringLiteral("H430"), {}}},
      {QStringLiteral("original/lexicon"), {QStringLiteral("G3056"), {}}},
      {QStringLiteral("reader/version-compare"),
       {{}, values({{"book", 43}, {"chapter", 3}, {"verses", QVariantList{16, 17}}})}},
      {QStringLiteral("learning/chapter-vocabulary"), {{}, values({{"book", 19}, {"chapter", 119}})}},
      {QStringLiteral("study/chapter-summaries"), {{}, values({{"book", 19}})}},
      {QStringLiteral("commentary/pane"), {{}, values({{"verse", 16}})}},
      {QStringLiteral("dictionary/screen"), {QStringLiteral("love"), {}}},
      {QStringLiteral("search/page"), {QStringLiteral("love"), {}}},
      {QStringLiteral("search/topical-index"), {QStringLiteral("faith"), {}}},
      {QStringLiteral("atlas/person"), {{}, values({{"id", 1}})}},
      {QStringLiteral("atlas/place"), {{}, values({{"id", 1}})}},
      {QStringLiteral("atlas/event"), {{}, values({{"id", 1}})}},
      {QStringLiteral("plans/pane"), {{}, values({{"placement", QStringLiteral("pushed")}})}},
  };
}

// Every module of the bundled library, installed into a fresh data folder.
void installEverything(const QString& data) {
  qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  const QString modules = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/modules");
  const bench::BundledLibrary library;
  ModuleManager manager(QUrl::fromLocalFile(library.dir() + QLatin1Char('/')), nullptr, modules, QByteArray());
  manager.loadInstalledModulesNow();
  library.installAll(manager);
  manager.saveInstalled();
}

// Notes the first paint of a widget or of anything inside it.
class FirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
  }
};

bool processUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

struct Timed {
  QString route;
  double ms = 0;     // what the verdict reads: wall time, or the UI thread's processor time
  double wallMs = 0;
  double cpuMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  for (const char* sub : {"data", "config", "runtime"}) QDir().mkpath(home.filePath(QString::fromLatin1(sub)));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
  // The program's assets as the program finds them beside itself.
  if (qEnvironmentVariableIsEmpty("TARVENE_LEARNING_ASSETS"))
    qputenv("TARVENE_LEARNING_ASSETS", TARVENE_BENCH_BUILD_DIR "/runner/assets/learning");
  QApplication::setApplicationName(QStringLiteral("Tarvene"));
  QApplication::setOrganizationName(QStringLiteral("Tarvene"));
  QApplication app(argc, argv);
  installEverything(home.filePath(QStringLiteral("data")));

  MainWindow window;
  window.resize(1280, 800);
  appMain(window, {});
  window.show();
  HomeFrame* frame = nullptr;
  if (!processUntil([&] { return (frame = window.findChild<HomeFrame*>()) != nullptr; }, 20000)) {
    std::fprintf(stderr, "routes benchmark: the program showed no home\n");
    return 1;
  }
  processUntil([] { return false; }, 300);  // the start's own work settles first
  // The window applies the program's theme as it shows; screens timed without
  // it would be drawn in another look than a person sees.
  if (qApp->styleSheet().isEmpty()) {
    std::fprintf(stderr, "routes benchmark: the program's window did not apply its theme\n");
    return 1;
  }
  AppController& controller = frame->controller();
  setParallelVersions(controller, {QStringLiteral("grc-sblgnt")});
  processUntil([] { return false; }, 100);

  bench::Verdicts verdicts;
  const std::map<QString, RouteArgs> arguments = routeArguments();
  QStringList ids = routeTable().ids();
  ids.sort();
  if (const QStringList named = QApplication::arguments().mid(1); !named.isEmpty())
    ids.removeIf([&named](const QString& id) { return !named.contains(id); });
  std::vector<Timed> times;
  for (const QString& id : ids) {
    if (!routeTable().has(id, controller)) {
      std::printf("%-36s not available with this library\n", qPrintable(id));
      continue;
    }
    const auto given = arguments.find(id);
    RouteArgs args = given == arguments.end() ? RouteArgs{} : given->second;
    // A word's card is of a word of a Bible being read (the Greek, read beside
    // the current one): the first place in the verse that has one.
    if (id == QLatin1String("original/word-card")) {
      args.values.insert(QStringLiteral("version"), QStringLiteral("grc-sblgnt"));
      for (int position = 0; position < 80; ++position) {
        args.values.insert(QStringLiteral("position"), position);
        if (const std::unique_ptr<QWidget> card(routeTable().make(id, controller, args)); card) break;
      }
    }
    const int pagesBefore = frame->pushedCount();
    FirstPaint paints;
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = bench::threadCpuMs();
    QPointer<QWidget> page = routeTable().open(frame, id, controller, args);
    if (!page) {
      verdicts.fail(id.toStdString() + " opened nothing");
      continue;
    }
    paints.watch(page);
    const bool painted = processUntil([&] { return paints.painted || !page; }, 5000) && paints.painted;
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double cpu = bench::threadCpuMs() - cpuStart;
    if (!painted) {
      verdicts.fail(id.toStdString() + " never painted");
    } else {
      std::printf("%-36s %8.1f ms (%.1f ms cpu)\n", qPrintable(id), ms, cpu);
      times.push_back({id, bench::judgeCpuTime() ? cpu : ms, ms, cpu});
    }
    // Back to the home for the next one.
    while (frame->pushedCount() > pagesBefore && frame->popPage()) {
    }
    if (page) {
      closePage(page);
      if (page && !page->parent()) delete page;
    }
    processUntil([] { return false; }, 30);
    // A closed page is deleted by the program's event loop; processEvents
    // alone never deletes it, and every closed page would go on rebuilding
    // at each change of the next screens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::fflush(stdout);
  if (times.empty()) verdicts.fail("no route opened");
  std::sort(times.begin(), times.end(), [](const Timed& a, const Timed& b) { return a.ms > b.ms; });
  std::printf("the five slowest%s:\n", bench::judgeCpuTime() ? " (processor time of the UI thread)" : "");
  for (size_t i = 0; i < std::min<size_t>(5, times.size()); ++i)
    std::printf("  %-34s %8.1f ms (%.1f ms cpu)\n", qPrintable(times[i].route), times[i].wallMs, times[i].cpuMs);
  for (const Timed& t : times) verdicts.check(("open " + t.route).toStdString(), t.ms, kLimitMs);
  return verdicts.exitCode();
}

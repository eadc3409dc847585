// The program: one instance, one window, the platform plug-ins, then the library.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app_library.h"
#include "core/background_work.h"
#include "core/error_hooks.h"
#include "core/guarded_application.h"
#include "core/memory_reuse.h"
#include "home/entry.h"
#include "main_window.h"
#include "plugins/qt_plugins.h"
#include "single_instance.h"

namespace {

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// With TARVENE_TRACE_STARTUP set, prints how long the start took once the
// first screen has settled: the home frame is up, the window has painted it
// and the event loop is about to wait with nothing left to do. With the value
// "quit" the program ends there (the start-up benchmark).
class StartupTrace final : public QObject {
 public:
  StartupTrace(QWidget& window, const QElapsedTimer& clock) : window_(window), clock_(clock) {
    window.installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { check(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A paint of the window while the home frame is up.
    if (watched == &window_ && event->type() == QEvent::UpdateRequest) {
      const QWidget* home = window_.findChild<QWidget*>(QStringLiteral("home-frame"));
      if (home && home->isVisible()) homePainted_ = true;
    }
    return false;
  }

 private:
  void check() {
    if (done_ || !homePainted_) return;
    done_ = true;
    // The processor time beside the wall time: on a busy machine it shows what
    // the start itself cost.
    std::printf("tarvene-startup: settled %.1f ms (main thread %.1f ms cpu, process %.1f ms cpu)\n",
                static_cast<double>(clock_.nsecsElapsed()) / 1e6, cpuMs(CLOCK_THREAD_CPUTIME_ID),
                cpuMs(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(stdout);
    if (qEnvironmentVariable("TARVENE_TRACE_STARTUP") == QLatin1String("quit")) QCoreApplication::quit();
  }

  QWidget& window_;
  const QElapsedTimer& clock_;
  bool homePainted_ = false;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer startClock;
  startClock.start();
  tarvene::keepFreedMemoryForReuse();  // before the first window's buffers
  QApplication::setApplicationName(QStringLiteral("Tarvene"));
  QApplication::setOrganizationName(QStringLiteral("Tarvene"));
  QApplication::setApplicationVersion(QStringLiteral(TARVENE_RUNNER_VERSION));
  // A throwing event handler is caught and reported, never the end of the process.
  tarvene::GuardedApplication app(argc, argv);
  // While the window and the instance lock are set up.
  tarvene::readStartResourcesAhead();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvene/icon.svg")));

  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();  // the program name never reaches the library

  SingleInstance instance;
  if (!instance.claim(arguments)) {
    // The first instance took the arguments. The readers started above may
    // still be at work; they finish before the application object goes.
    tarvene::stopBackgroundWork();
    return 0;
  }

  MainWindow window;
  registerQtPlugins(window);
  QObject::connect(&instance, &SingleInstance::activated, &window, [&window](const QStringList& args) {
    window.raiseToFront();
    tarvene::appHandOver(args);
  });
  tarvene::appMain(window, arguments);
  window.show();
  std::unique_ptr<StartupTrace> trace;
  if (qEnvironmentVariableIsSet("TARVENE_TRACE_STARTUP")) trace = std::make_unique<StartupTrace>(window, startClock);
  const int status = QApplication::exec();
  // Workers stop and are joined while this process still holds the instance
  // lock: a second start never opens data a worker of this one still writes.
  tarvene::stopBackgroundWork();
  return status;
}

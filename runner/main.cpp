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
// and what that paint left to do at once is done. With the value
// "quit" the program ends there (the start-up benchmark).
// Right after the first paint of the home a probe event joins the queue as a
// person's click at that frame would, behind whatever that paint left to do:
// how long it waited tells whether the home takes input at its first frame.
class StartupTrace final : public QObject {
 public:
  StartupTrace(QWidget& window, const QElapsedTimer& clock) : window_(window), clock_(clock) {
    window.installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { check(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A paint of the window while the home frame is up.
    if (watched == &window_ && event->type() == QEvent::UpdateRequest && !homePainted_) {
      const QWidget* home = window_.findChild<QWidget*>(QStringLiteral("home-frame"));
      if (home && home->isVisible()) {
        homePainted_ = true;
        firstFrameMs_ = elapsedMs();
        // Posted now it would pass what the paint is about to queue.
        QCoreApplication::postEvent(this, new QEvent(probeType()));
      }
    }
    return false;
  }

  bool event(QEvent* event) override {
    if (event->type() != probeType()) return QObject::event(event);
    if (probePostedMs_ < 0) {
      probePostedMs_ = elapsedMs();
      QCoreApplication::postEvent(this, new QEvent(probeType()));
    } else {
      inputWaitMs_ = elapsedMs() - probePostedMs_;
      probeAnswered_ = true;
      // What the first frame left queued is done: the screen has settled.
      check();
    }
    return true;
  }

 private:
  static QEvent::Type probeType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  double elapsedMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
  void check() {
    // Settled once the probe queued behind the first paint's follow-up work
    // has come through (the loop announces a wait on every turn, pending
    // posted events or not): at the latest when the probe is taken.
    if (done_ || !homePainted_ || !probeAnswered_) return;
    done_ = true;
    // The processor time beside the wall time: on a busy machine it shows what
    // the start itself cost.
    std::printf("tarvene-startup: settled %.1f ms (main thread %.1f ms cpu, process %.1f ms cpu; "
                "first frame %.1f ms, input there waited %.1f ms)\n",
                elapsedMs(), cpuMs(CLOCK_THREAD_CPUTIME_ID), cpuMs(CLOCK_PROCESS_CPUTIME_ID), firstFrameMs_,
                inputWaitMs_);
    std::fflush(stdout);
    if (qEnvironmentVariable("TARVENE_TRACE_STARTUP") == QLatin1String("quit")) QCoreApplication::quit();
  }

  QWidget& window_;
  const QElapsedTimer& clock_;
  bool homePainted_ = false;
  bool done_ = false;
  bool probeAnswered_ = false;
  double firstFrameMs_ = 0;
  double probePostedMs_ = -1;
  double inputWaitMs_ = 0;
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

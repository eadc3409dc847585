// The least a Qt Widgets program does to show its first window: the yardstick
// of the start-up benchmark, started as a process of its own as the program
// is. Shows a 1280 × 720 window, paints it once and ends when the event loop
// goes idle, printing the time from main() to then.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1280, 720);
  bool painted = false;
  struct Filter : QObject {
    bool* painted = nullptr;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::UpdateRequest) *painted = true;
      return false;
    }
  } filter;
  filter.painted = &painted;
  window.installEventFilter(&filter);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app, [&] {
    if (!painted) return;
    painted = false;
    std::printf("bare-startup: settled %.1f ms\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    QCoreApplication::quit();
  });
  window.show();
  return QApplication::exec();
}

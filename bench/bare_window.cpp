// The least a Qt Widgets program does to show its first window: the yardstick
// of the start-up benchmark, started as a process of its own as the program
// is. Shows a 1280 × 720 window, paints it once and ends when the event loop
// goes idle, printing the time from main() to then.
// With the argument "scripts" the window also shows three lines of text in the
// scripts the program's home shows at its first start (Latin with IPA, Hangul,
// Han with pinyin), in the system's fonts: what setting up fonts and shaping
// that text costs a Qt program before it has done anything of its own.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1280, 720);
  if (argc > 1 && std::strcmp(argv[1], "scripts") == 0) {
    auto* column = new QVBoxLayout(&window);
    for (const char* line : {"In the beginning was the Word · heaven ˈhɛvən, water ˈwɔtɚ", "태초에 하나님이 천지를 창조하시니라",
                             "起初，神创造天地。仆人 pú rén · 葡萄树 pú tao shù"})
      column->addWidget(new QLabel(QString::fromUtf8(line), &window));
  }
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

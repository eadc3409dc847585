// The program: one instance, one window, the platform plug-ins, then the library.
#include <QApplication>
#include <QIcon>

#include "core/background_work.h"
#include "app_library.h"
#include "core/entry.h"
#include "core/error_hooks.h"
#include "core/guarded_application.h"
#include "main_window.h"
#include "plugins/qt_plugins.h"
#include "single_instance.h"

int main(int argc, char** argv) {
  QApplication::setApplicationName(QStringLiteral("Tarvene"));
  QApplication::setOrganizationName(QStringLiteral("Tarvene"));
  QApplication::setApplicationVersion(QStringLiteral(TARVENE_RUNNER_VERSION));
  // A throwing event handler is caught and reported, never the end of the process.
  tarvene::GuardedApplication app(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvene/icon.svg")));

  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();  // the program name never reaches the library

  SingleInstance instance;
  if (!instance.claim(arguments)) return 0;

  MainWindow window;
  registerQtPlugins(window);
  QObject::connect(&instance, &SingleInstance::activated, &window, [&window](const QStringList& args) {
    window.raiseToFront();
    tarvene::appHandOver(args);
  });
  tarvene::appMain(window, arguments);
  window.show();
  const int status = QApplication::exec();
  // Workers stop and are joined while this process still holds the instance
  // lock: a second start never opens data a worker of this one still writes.
  tarvene::stopBackgroundWork();
  return status;
}

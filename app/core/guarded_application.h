#pragma once
// The program's QApplication, apart from error_hooks.h so that the many files
// using the guards do not all parse the whole widget application.
#include <QApplication>

namespace tarvene {

// A QApplication whose notify() catches what an event handler throws.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tarvene

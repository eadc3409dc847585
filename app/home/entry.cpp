#include "home/entry.h"

#include <QMainWindow>
#include <QPointer>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/lifecycle_listener.h"
#include "home/startup.h"

namespace tarvene {

namespace {

// The main window's central widget is the application's whole view.
class WindowHost final : public AppHost {
 public:
  explicit WindowHost(QMainWindow& window) : window_(&window) {}

  void setView(QWidget* view) override {
    if (!window_ || view == window_->centralWidget()) return;
    // The old view may be the one whose button started this run: delete it later.
    if (QWidget* old = window_->takeCentralWidget()) {
      old->hide();
      old->deleteLater();
    }
    window_->setCentralWidget(view);
  }

  QWidget* view() const override { return window_ ? window_->centralWidget() : nullptr; }
  QWidget* viewParent() const override { return window_; }

  void attachLifecycle(std::shared_ptr<AppController> controller) override {
    if (!window_ || lifecycle_) return;
    lifecycle_ = new LifecycleListener(
        window_, [controller] { controller->onAppResumed(); }, [controller] { controller->onAppPaused(); });
  }

 private:
  QPointer<QMainWindow> window_;
  QPointer<LifecycleListener> lifecycle_;
};

std::unique_ptr<WindowHost>& host() {
  static std::unique_ptr<WindowHost> h;
  return h;
}

}  // namespace

void startInWindow(QMainWindow& window, const QStringList& arguments) {
  Q_UNUSED(arguments);  // the command line is not read
  installErrorHooks();
  host() = std::make_unique<WindowHost>(window);
  spawn(startApp(*host()));
}

void appHandOver(const QStringList& arguments) { Q_UNUSED(arguments); }

}  // namespace tarvene

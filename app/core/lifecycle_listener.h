#pragma once
// On a desktop the application "pauses" when its window is minimised or hidden
// and "resumes" when it comes back; a mere loss of focus (another window in
// front) is neither.
#include <QObject>
#include <functional>

class QWidget;

namespace tarvene {

class LifecycleListener : public QObject {
  Q_OBJECT
 public:
  LifecycleListener(QWidget* window, std::function<void()> onResume, std::function<void()> onPause);
  bool paused() const { return paused_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update(bool away);
  QWidget* window_;
  std::function<void()> onResume_, onPause_;
  bool paused_ = false;
};

}  // namespace tarvene

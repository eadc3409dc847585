#pragma once
// What a screen shows below its first view, made once that view has painted:
// a click on what is shown never waits for rows nobody sees yet.
#include <QObject>
#include <functional>

class QWidget;

namespace tarvene {

// After the first paint of `widget`, calls `makeNext` a few milliseconds a turn
// until it returns false (nothing left to make), and `afterSlice` (when given)
// at the end of each turn. It stops with the widget.
class PaintSlices final : public QObject {
 public:
  PaintSlices(QWidget* widget, std::function<bool()> makeNext, std::function<void()> afterSlice = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void slice();

  std::function<bool()> makeNext_;
  std::function<void()> afterSlice_;
  bool started_ = false;
};

}  // namespace tarvene

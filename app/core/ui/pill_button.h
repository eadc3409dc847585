#pragma once
// A small filled button: at least 72 × 32, 16 px at the sides, the label in weight
// 700 in the primary colour on the opaque fill. Without an action it is disabled.
#include <QPushButton>
#include <functional>

namespace tarvene {

class PillButton : public QPushButton {
 public:
  PillButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
  void setAction(std::function<void()> onPressed);

 private:
  void restyle();
  std::function<void()> action_;
};

}  // namespace tarvene

#pragma once
// A round colour swatch 26 px across with 3 px on either side: a white ring,
// 3 px when selected, else a faint 1 px one. The book-page tool bar shows one
// per pen and highlighter colour. The owner holds the choice.
#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace tarvene {

class ColorSwatchButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kDiameter = 26, kSpace = 3;
  ColorSwatchButton(QColor colour, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

  QColor colour() const { return colour_; }
  bool selected() const { return isChecked(); }
  void setSelected(bool selected) { setChecked(selected); }
  QSize sizeHint() const override { return {kDiameter + 2 * kSpace, kDiameter}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  // A tap reports; only the owner changes the selection.
  void nextCheckState() override {}

 private:
  QColor colour_;
};

}  // namespace tarvene

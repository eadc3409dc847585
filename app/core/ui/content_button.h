#pragma once
// A push button that holds a layout of its own (a card of lines, a title with
// a score beside it): it asks for the size its layout needs, so the lines in
// it are never squeezed to the size of a button without text.
#include <QPushButton>

namespace tarvene {

class ContentButton : public QPushButton {
 public:
  explicit ContentButton(QWidget* parent = nullptr) : QPushButton(parent) {}
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
};

}  // namespace tarvene

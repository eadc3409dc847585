#include "core/ui/content_button.h"

#include <QLayout>
#include <algorithm>

namespace tarvene {

QSize ContentButton::sizeHint() const {
  const QSize own = QPushButton::sizeHint();
  if (!layout()) return own;
  QSize hint = own.expandedTo(layout()->sizeHint());
  // A button of a fixed width (a card in a grid) wraps its lines at that width.
  if (minimumWidth() == maximumWidth() && layout()->hasHeightForWidth())
    hint = QSize(minimumWidth(), std::max(own.height(), layout()->totalHeightForWidth(minimumWidth())));
  return hint;
}

QSize ContentButton::minimumSizeHint() const {
  const QSize own = QPushButton::minimumSizeHint();
  return layout() ? own.expandedTo(layout()->minimumSize()) : own;
}

bool ContentButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }

int ContentButton::heightForWidth(int width) const {
  return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
}

}  // namespace tarvene

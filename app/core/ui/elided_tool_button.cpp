#include "core/ui/elided_tool_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

namespace tarvene {

ElidedToolButton::ElidedToolButton(QWidget* parent) : QToolButton(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedToolButton::setFullText(const QString& text) {
  full_ = text;
  measure();
  elide();
  updateGeometry();
}

void ElidedToolButton::measure() {
  // Measured with the whole title in place: the style's padding and the
  // icon are what the size hint adds to the text.
  setText(full_);
  fullHint_ = QToolButton::sizeHint();
  chrome_ = std::max(0, fullHint_.width() - fontMetrics().horizontalAdvance(full_));
}

void ElidedToolButton::elide() {
  const int room = width() - chrome_;
  const QString shown = width() >= fullHint_.width() ? full_ : fontMetrics().elidedText(full_, Qt::ElideRight, room);
  if (shown != text()) setText(shown);
}

QSize ElidedToolButton::sizeHint() const { return fullHint_.isValid() ? fullHint_ : QToolButton::sizeHint(); }

QSize ElidedToolButton::minimumSizeHint() const {
  // Room for the icon and a few letters.
  const QSize hint = sizeHint();
  return QSize(std::min(hint.width(), chrome_ + fontMetrics().horizontalAdvance(QStringLiteral("MMM…"))), hint.height());
}

void ElidedToolButton::resizeEvent(QResizeEvent* event) {
  QToolButton::resizeEvent(event);
  elide();
}

bool ElidedToolButton::event(QEvent* event) {
  const bool done = QToolButton::event(event);
  // A style sheet or font set later changes the padding or the letters' widths.
  if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    if (!full_.isEmpty()) {
      measure();
      elide();
      updateGeometry();
    }
  }
  return done;
}

}  // namespace tarvene

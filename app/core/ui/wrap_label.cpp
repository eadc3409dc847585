#include "core/ui/wrap_label.h"

#include <QEvent>

namespace tarvene {

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  // Wrapped texts are names, verses and what the user typed: shown as written,
  // never read as markup. A caller that means markup says so.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setText(text);
}

WrapLabel::Measured WrapLabel::current() const {
  return {text(), font(), contentsMargins(), alignment(), textFormat(), indent(), margin(), wordWrap()};
}

int WrapLabel::heightForWidth(int width) const {
  // A picture or a movie has no text to shape; the label answers as it is.
  if (!pixmap().isNull() || movie()) return QLabel::heightForWidth(width);
  Measured now = current();
  if (!(now == measured_)) {
    measured_ = std::move(now);
    heights_.clear();
  }
  if (const auto it = heights_.constFind(width); it != heights_.constEnd()) return *it;
  const int height = QLabel::heightForWidth(width);
  heights_.insert(width, height);
  return height;
}

void WrapLabel::changeEvent(QEvent* event) {
  // The style sheet and the style set more than the font (padding, borders).
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) heights_.clear();
  QLabel::changeEvent(event);
}

}  // namespace tarvene

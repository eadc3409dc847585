#include "core/ui/elided_lines.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace tarvene {
namespace {

constexpr const char* kLeadGap = "   ";

// Breaks `text` into lines of `width`; the starts of at most `max` + 1 lines.
QList<int> lineStarts(const QString& text, const QFont& font, int width, int max) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QList<int> starts;
  layout.beginLayout();
  for (int i = 0; i <= max; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    starts << line.textStart();
  }
  layout.endLayout();
  return starts;
}

}  // namespace

ElidedLines::ElidedLines(QString text, int maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maxLines_(std::max(maxLines, 1)) {
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ElidedLines::setLead(const QString& lead, const QColor& color) {
  lead_ = lead;
  forgetLayouts();
  leadColor_ = color;
  updateGeometry();
  update();
}

void ElidedLines::setText(const QString& text) {
  text_ = text;
  forgetLayouts();
  updateGeometry();
  update();
}

QString ElidedLines::full() const { return lead_.isEmpty() ? text_ : lead_ + QLatin1String(kLeadGap) + text_; }

void ElidedLines::forgetLayouts() {
  for (LaidAt& at : laidAt_) at.width = -1;
}

ElidedLines::Laid ElidedLines::layOut(int width) const {
  for (const LaidAt& at : laidAt_)
    if (at.width == width) return at.laid;
  LaidAt& slot = laidAt_[nextLaid_];
  nextLaid_ = 1 - nextLaid_;
  slot.laid = breakLines(width);
  slot.width = width;
  return slot.laid;
}

ElidedLines::Laid ElidedLines::breakLines(int width) const {
  const QString whole = full();
  if (whole.isEmpty() || width <= 0) return {whole, whole.isEmpty() ? 0 : 1};
  const QList<int> starts = lineStarts(whole, font(), width, maxLines_);
  if (starts.size() <= maxLines_) return {whole, int(starts.size())};
  // More than fits: the last line takes the rest of the text, elided to one line.
  const int last = starts.at(maxLines_ - 1);
  const QString tail = fontMetrics().elidedText(whole.mid(last), Qt::ElideRight, width);
  return {whole.left(last) + tail, maxLines_};
}

QString ElidedLines::shownText() const { return layOut(width()).text; }
int ElidedLines::shownLineCount() const { return layOut(width()).lines; }

int ElidedLines::heightForWidth(int width) const {
  const int lines = std::max(layOut(width).lines, 1);
  return lines * fontMetrics().lineSpacing();
}

QSize ElidedLines::sizeHint() const {
  const int width = std::min(fontMetrics().horizontalAdvance(full().left(200)), 720);
  return {width, heightForWidth(width)};
}

QSize ElidedLines::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void ElidedLines::paintEvent(QPaintEvent*) {
  const Laid laid = layOut(width());
  QTextLayout layout(laid.text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // A right-to-left widget (Hebrew lines) starts its lines at the right edge.
  if (layoutDirection() == Qt::RightToLeft) {
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  }
  layout.setTextOption(option);
  if (!lead_.isEmpty()) {
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = int(lead_.size());
    range.format.setForeground(leadColor_);
    layout.setFormats({range});
  }
  layout.beginLayout();
  int y = 0;
  for (int i = 0; i < maxLines_; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width());
    line.setPosition(QPointF(0, y));
    y += fontMetrics().lineSpacing();
  }
  layout.endLayout();
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  layout.draw(&painter, QPointF(0, 0));
}

void ElidedLines::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    forgetLayouts();
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

void ElidedLines::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setAccessibleName(shownText());
}

}  // namespace tarvene

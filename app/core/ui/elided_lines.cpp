#include "core/ui/elided_lines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvene {
namespace {

constexpr const char* kLeadGap = "   ";

// A layout of `text` in the widget's direction, the lead in its colour.
std::shared_ptr<QTextLayout> textLayout(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                                        qsizetype leadLength, const QColor& leadColor) {
  auto layout = std::make_shared<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // A right-to-left widget (Hebrew lines) starts its lines at the right edge.
  if (direction == Qt::RightToLeft) {
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  }
  layout->setTextOption(option);
  if (leadLength > 0) {
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = int(std::min(leadLength, text.size()));
    range.format.setForeground(leadColor);
    layout->setFormats({range});
  }
  return layout;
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

const ElidedLines::Laid& ElidedLines::layOut(int width) const {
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
  const int pitch = fontMetrics().lineSpacing();
  if (whole.isEmpty() || width <= 0) return {whole, whole.isEmpty() ? 0 : 1, nullptr, nullptr, pitch};
  // Shaped once: the lines that decide the height are the lines painted.
  const qsizetype leadLength = lead_.isEmpty() ? 0 : lead_.size();
  Laid laid{whole, 0, textLayout(whole, font(), layoutDirection(), leadLength, leadColor_), nullptr};
  // A line in a taller fallback font (Chinese or Korean in a Latin UI font)
  // takes its own height, so its glyphs are not cut at the bottom.
  QList<int> starts, tops;
  int y = 0;
  laid.layout->beginLayout();
  for (int i = 0; i <= maxLines_; ++i) {
    QTextLine line = laid.layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    starts << line.textStart();
    tops << y;
    y += std::max(pitch, int(std::ceil(line.height())));
  }
  laid.layout->endLayout();
  if (starts.size() <= maxLines_) {
    laid.lines = int(starts.size());
    laid.height = std::max(y, pitch);
    return laid;
  }
  // More than fits: the last line takes the rest of the text, elided to one
  // line. The rest is measured only as far as two lines reach, unless those
  // happen to fit (a line ended by a break), when all of it is.
  const int last = starts.at(maxLines_ - 1);
  const QString rest = whole.mid(last);
  const QString reach = rest.left(2 * (starts.at(maxLines_) - last) + 16);
  QString tail = fontMetrics().elidedText(reach, Qt::ElideRight, width);
  if (tail == reach && reach.size() < rest.size()) tail = fontMetrics().elidedText(rest, Qt::ElideRight, width);
  laid.text = whole.left(last) + tail;
  laid.lines = maxLines_;
  laid.lastLine = textLayout(tail, font(), layoutDirection(), leadLength - last, leadColor_);
  laid.lastLine->beginLayout();
  QTextLine line = laid.lastLine->createLine();
  const int lastTop = tops.at(maxLines_ - 1);
  laid.height = lastTop + pitch;
  if (line.isValid()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, lastTop));
    laid.height = lastTop + std::max(pitch, int(std::ceil(line.height())));
  }
  laid.lastLine->endLayout();
  return laid;
}

QString ElidedLines::shownText() const { return layOut(width()).text; }
int ElidedLines::shownLineCount() const { return layOut(width()).lines; }

int ElidedLines::heightForWidth(int width) const {
  return std::max(layOut(width).height, fontMetrics().lineSpacing());
}

QSize ElidedLines::sizeHint() const {
  // The width is ignored (the policy) and only guessed; the height is the one
  // at the width the widget has once a layout placed it, so the hint lays the
  // text out no more than the layout does.
  const QString whole = full();
  const int guess = std::min(fontMetrics().averageCharWidth() * int(std::min<qsizetype>(whole.size(), 200)), 720);
  return {guess, heightForWidth(testAttribute(Qt::WA_Resized) ? width() : guess)};
}

QSize ElidedLines::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void ElidedLines::paintEvent(QPaintEvent*) {
  const Laid& laid = layOut(width());
  if (!laid.layout) return;
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const int whole = laid.lastLine ? laid.lines - 1 : laid.lines;
  for (int i = 0; i < whole && i < laid.layout->lineCount(); ++i) laid.layout->lineAt(i).draw(&painter, QPointF(0, 0));
  if (laid.lastLine) laid.lastLine->draw(&painter, QPointF(0, 0));
}

void ElidedLines::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::LayoutDirectionChange) {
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

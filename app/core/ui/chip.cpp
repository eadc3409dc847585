/*
 * Draws a rounded, optionally checkable button and a variant with a coloured dot. The size is
 * measured in the heavier selected weight and cached until the text, font or style changes, so
 * checking a chip leaves its size alone. Each paint reads the current theme afresh, so the colours
 * need no cache of their own.
 */
#include "core/ui/chip.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "core/ui/theme.h"

namespace tarvene {

namespace {
constexpr int kPadH = 12, kPadV = 6;
}

Chip::Chip(const QString& label, bool selectable, QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("chip"));
  setText(label);
  setCheckable(selectable);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont Chip::labelFont() const {
  QFont f = makeTextStyle(14, isChecked() ? 600 : 500).font();
  return f;
}

// A fresh hint_ is invalid, so even an empty label is measured on the first call. Text 50 px wide
// and 17 px high gives 76 by 29.
QSize Chip::sizeHint() const {
  // Layouts ask again and again (a flow of 150 chapter chips, each pass); the
  // label is shaped once per text.
  if (hintText_ == text() && hint_.isValid()) return hint_;
  QFont bold = makeTextStyle(14, 600).font();  // no jump in width when selected
  const QFontMetrics fm(bold);
  hintText_ = text();
  hint_ = QSize(fm.horizontalAdvance(hintText_) + 2 * kPadH + 2, fm.height() + 2 * kPadV);
  return hint_;
}

void Chip::changeEvent(QEvent* event) {
  // The typeface's fallbacks may have changed (a font module installed).
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = QSize();
  QAbstractButton::changeEvent(event);
}

void Chip::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor bg = isChecked() ? t.scheme.secondaryContainer : t.fieldFill();
  // The tint must go over the fill chosen above; pressed (0.08) wins over hovered (0.04).
  if (hovered_ || isDown()) bg = blendOver(withOpacity(t.ink(), isDown() ? 0.08 : 0.04), bg);
  p.setBrush(bg);
  const QRectF r = QRectF(rect());
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setFont(labelFont());
  QColor ink = isChecked() ? t.scheme.onSecondaryContainer : t.ink();
  if (!isEnabled()) ink = withOpacity(t.secondaryInk(), 0.5);
  p.setPen(ink);
  p.drawText(rect(), Qt::AlignCenter, text());
}

void Chip::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// The four spaces make room for the dot, so text() returns the label with them in front.
DotChip::DotChip(const QString& label, const QColor& dot, QWidget* parent)
    : Chip(QStringLiteral("    ") + label, true, parent), dot_(dot) {}

void DotChip::paintEvent(QPaintEvent* event) {
  // The base's painter ends when this call returns, so a second one may open on the same widget.
  Chip::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 0, 60), 1));
  p.setBrush(dot_);
  p.drawEllipse(QPointF(18, height() / 2.0), 5, 5);
}

}  // namespace tarvene

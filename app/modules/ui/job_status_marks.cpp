/*
 * Paints the small marks and self-shortening labels of the job view. A ring with a value is drawn
 * once as a fixed share, while a ring without one runs an endless animation whose ticks only
 * request repaints, and painting reads the current angle from it. Ring and dot let mouse events
 * through, so the row beneath still gets clicks. The label keeps its full text apart from the
 * shown text and cuts it anew on resize.
 */
#include "modules/ui/job_status_marks.h"

#include <QPainter>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

ProgressRing::ProgressRing(int side, double stroke, std::optional<double> value, QWidget* parent)
    : QWidget(parent), stroke_(stroke), value_(value) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!value_) {
    spin_.setStartValue(0.0);
    spin_.setEndValue(360.0);
    spin_.setDuration(1100);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, guarded([this] { update(); }));
    spin_.start();
  }
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& theme = currentTheme();
  // Half the pen lies outside the path, so a 2.5 stroke is inset by 1.75 to stay unclipped.
  const double inset = stroke_ / 2 + 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QColor track = theme.scheme.primary;
  track.setAlphaF(0.16);
  p.setPen(QPen(track, stroke_));
  p.drawEllipse(box);
  QPen arc(theme.scheme.primary, stroke_);
  arc.setCapStyle(Qt::RoundCap);
  p.setPen(arc);
  if (value_) {
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. Starting at
    // 90 degrees with a negative span fills clockwise from the top: 0.25 gives -1440, a quarter
    // turn.
    p.drawArc(box, 90 * 16, -int(*value_ * 360 * 16));
  } else {
    const int start = 90 * 16 - int(spin_.currentValue().toDouble() * 16);
    p.drawArc(box, start, -100 * 16);
  }
}

StatusDot::StatusDot(Glyph glyph, const QColor& color, bool filled, int side, QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(color), filled_(filled) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (!filled_) {
    p.setPen(QPen(color_, 1.6));
    p.drawEllipse(box.adjusted(0.8, 0.8, -0.8, -0.8));
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(box);
  }
  const double s = box.width() * 0.8;
  const QRectF glyphBox(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
  const QColor glyphColor = filled_ ? QColor(Qt::white) : color_;
  switch (glyph_) {
    case Glyph::check: paintSymbol(p, symbolOf(IconKind::check), glyphBox, glyphColor); break;
    case Glyph::exclamation: paintSymbol(p, symbolOf(IconKind::exclamation), glyphBox, glyphColor); break;
    case Glyph::minus: paintSymbol(p, symbolOf(IconKind::minus), glyphBox, glyphColor); break;
    case Glyph::none: break;
  }
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
  setMinimumWidth(40);
  // Ignoring the width hint lets a layout make the label narrower than its text.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setToolTip(text);
  QLabel::setText(text);
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  elide();
}

// Cuts full_, not the shown text, so a label that widens gets its lost words back.
void ElidedLabel::elide() { QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(width(), 40))); }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

}  // namespace tarvene

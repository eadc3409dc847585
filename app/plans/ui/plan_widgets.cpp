/*
 * Paints two progress displays from a fraction kept between 0 and 1: a rounded bar and a ring with
 * a percentage. The setters store the value and ask for a repaint, and the paint methods read the
 * theme afresh, so a repaint picks up its current colours.
 */
#include "plans/ui/plan_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/ui/color_scheme.h"
#include "core/ui/theme.h"

namespace tarvene {

int roundedPercent(int done, int total) {
  if (total <= 0) return 0;
  // 1 of 8 is 12.5 and gives 13.
  return static_cast<int>(std::lround(done * 100.0 / total));
}

ProgressLine::ProgressLine(double value, int thickness, QWidget* parent)
    : QWidget(parent), value_(std::clamp(value, 0.0, 1.0)), thickness_(thickness) {
  setFixedHeight(thickness);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setValue(double value) {
  value_ = std::clamp(value, 0.0, 1.0);
  update();
}

void ProgressLine::paintEvent(QPaintEvent*) {
  const QColor primary = currentTheme().scheme.primary;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF r(rect());
  const double radius = std::min(4.0, r.height() / 2);
  p.setBrush(withOpacity(primary, 0.14));
  p.drawRoundedRect(r, radius, radius);
  if (value_ <= 0) return;
  p.setBrush(primary);
  // The filled part is never narrower than the bar is high, so a small value still shows as a
  // round dot: at 120 by 6, a value of 0.02 would be 2.4 wide and is drawn 6 wide.
  p.drawRoundedRect(QRectF(r.left(), r.top(), std::max(r.height(), r.width() * value_), r.height()), radius, radius);
}

PlanProgressRing::PlanProgressRing(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("plan-progress-ring"));
  setFixedSize(64, 64);
}

void PlanProgressRing::setProgress(int done, int total) {
  value_ = total > 0 ? std::clamp(double(done) / total, 0.0, 1.0) : 0.0;
  percent_ = roundedPercent(done, total);
  setAccessibleName(QString::number(percent_) + QLatin1Char('%'));
  update();
}

void PlanProgressRing::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double stroke = 7;
  const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  QPen pen(withOpacity(t.scheme.primary, 0.14), stroke, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  p.drawEllipse(r);
  if (value_ > 0) {
    pen.setColor(t.scheme.primary);
    p.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The start is
    // therefore twelve o'clock and the negative span runs clockwise: 0.25 gives -1440, a quarter
    // turn.
    p.drawArc(r, 90 * 16, -static_cast<int>(std::lround(value_ * 360 * 16)));
  }
  QFont f = makeTextStyle(14, 700).font();
  p.setFont(f);
  p.setPen(t.ink());
  p.drawText(rect(), Qt::AlignCenter, QString::number(percent_) + QLatin1Char('%'));
}

}  // namespace tarvene

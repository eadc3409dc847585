/*
 * Turns left-button drags into strokes held by the course session, and paints those strokes with
 * guide lines and the model text. A press opens a stroke, moves extend it and the release ends it,
 * with drawing_ telling whether one is open. The points stay in the session, so each paint reads
 * them back from there.
 */
#include "learning_ui/writing_pad.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/ui/theme.h"
#include "learning/ancient_course.h"

namespace tarvene {

WritingPad::WritingPad(AncientCourseSession& session, QString fontFamily, bool rightToLeft, QWidget* parent)
    : QWidget(parent), session_(session), fontFamily_(std::move(fontFamily)), rtl_(rightToLeft) {
  setObjectName(QStringLiteral("course-writing-pad"));
  setFixedHeight(kPadHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::CrossCursor);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// On a pad 400 wide, a press at x 100, y 60 becomes (0.25, 0.25). The max keeps a width of zero
// from being divided by. A drag past the edge is not clamped and gives shares below 0 or above 1.
QPointF WritingPad::padPoint(const QPointF& position) const {
  return {position.x() / std::max(1, width()), position.y() / kPadHeight};
}

void WritingPad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  drawing_ = true;
  session_.startStroke(padPoint(event->position()));
  update();
}

void WritingPad::mouseMoveEvent(QMouseEvent* event) {
  if (!drawing_) return;
  session_.extendStroke(padPoint(event->position()));
  update();
}

void WritingPad::mouseReleaseEvent(QMouseEvent* event) {
  if (!drawing_ || event->button() != Qt::LeftButton) return;
  drawing_ = false;
  session_.endStroke();
}

void WritingPad::paintEvent(QPaintEvent*) {
  const AppTheme& theme = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(rect());
  p.fillRect(rect(), theme.isDark() ? theme.scheme.surfaceContainerHigh : theme.scheme.surfaceContainerLowest);
  const QColor pen = theme.scheme.primary;
  const double w = width(), h = height();
  p.setPen(QPen(withOpacity(pen, 0.15), 1));
  for (double y : {0.25, 0.5, 0.75}) p.drawLine(QPointF(0, y * h), QPointF(w, y * h));
  p.setPen(QPen(pen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Each line joins a point to the one before it, so a stroke needs two points to show.
  for (const PadStroke& stroke : session_.strokes())
    for (size_t i = 1; i < stroke.size(); ++i)
      p.drawLine(QPointF(stroke[i - 1].x() * w, stroke[i - 1].y() * h), QPointF(stroke[i].x() * w, stroke[i].y() * h));
  QFont model(fontFamily_);
  model.setPixelSize(60);
  p.setFont(model);
  p.setPen(withOpacity(theme.ink(), 0.12));
  p.setLayoutDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
  p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, session_.practiceModelText());
}

}  // namespace tarvene

/*
 * Paints one sticky and turns left-button input into tapped, dragged and dragEnded. The widget is
 * larger than the paper box by kMargin on each side: setSticky sizes it from boxHeight, and
 * boxRect works the box back out of the widget's size. Measuring and painting share one font, one
 * padding and one placeholder text, and must go on doing so for the text to fit. A drag is only
 * reported; the view does not move itself.
 */
#include "notes/ui/note_sticky_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "notes/note_look.h"
#include "notes/note_page_grid.h"

namespace tarvene {

namespace {
constexpr int kPadLeft = 12, kPadTop = 14, kPadRight = 12, kPadBottom = 12;
}

NoteStickyView::NoteStickyView(const NoteSticky& sticky, QWidget* parent) : QWidget(parent), sticky_(sticky) {
  setObjectName(QStringLiteral("note-sticky"));
  setCursor(Qt::OpenHandCursor);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, 0x42));
  shadow->setOffset(2, 3);
  shadow->setBlurRadius(6);
  setGraphicsEffect(shadow);
  setSticky(sticky);
}

void NoteStickyView::setSticky(const NoteSticky& sticky) {
  sticky_ = sticky;
  setToolTip(sticky_.text);
  setFixedSize(kStickyWidth + 2 * kMargin, boxHeight() + 2 * kMargin);
  update();
}

QFont NoteStickyView::textFont() const {
  QFont font;
  font.setFamilies(themeFontFamilies());
  font.setPixelSize(14);
  return font;
}

int NoteStickyView::boxHeight() const {
  const QString text = sticky_.text.isEmpty() ? localize("(눌러서 쓰기)") : sticky_.text;
  const QFontMetrics metrics(textFont());
  // The width is the box less 24 px of padding; the huge height lets the text wrap to as many
  // lines as it needs.
  const QRect needed = metrics.boundingRect(QRect(0, 0, kStickyWidth - kPadLeft - kPadRight, 100000),
                                            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  return std::max(kStickyMinHeight, needed.height() + kPadTop + kPadBottom);
}

void NoteStickyView::placeBox(QPointF topLeft) {
  // With x at 50.6 the box goes to 51, so the widget itself moves to 41.
  move(static_cast<int>(std::lround(topLeft.x())) - kMargin, static_cast<int>(std::lround(topLeft.y())) - kMargin);
}

QRect NoteStickyView::boxRect() const { return QRect(kMargin, kMargin, kStickyWidth, height() - 2 * kMargin); }

void NoteStickyView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF box = boxRect();
  // Turning about the centre takes a shift there and back; rotate() wants degrees, while the tilt
  // is in radians.
  p.translate(box.center());
  p.rotate(stickyTilt(sticky_.id) * 180.0 / M_PI);
  p.translate(-box.center());
  p.fillRect(box, stickyFill(sticky_.color));
  p.setFont(textFont());
  const bool empty = sticky_.text.isEmpty();
  QColor ink(0, 0, 0);
  ink.setAlphaF(empty ? 0.40f : 0.87f);
  p.setPen(ink);
  const QRectF inner = box.adjusted(kPadLeft, kPadTop, -kPadRight, -kPadBottom);
  p.drawText(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, empty ? localize("(눌러서 쓰기)") : sticky_.text);
}

void NoteStickyView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  dragging_ = false;
  // Global positions, because local ones would shift whenever the view is moved under the pointer.
  pressedAt_ = lastAt_ = event->globalPosition();
  event->accept();
}

void NoteStickyView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseMoveEvent(event);
  const QPointF at = event->globalPosition();
  // lastAt_ stays at the press until the threshold is passed, so the first delta holds the whole
  // way: pressed at 100, ignored at 104, a drag begun at 112 reports 12.
  if (!dragging_ && (at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
  if (!dragging_) {
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
  }
  const QPointF delta = at - lastAt_;
  lastAt_ = at;
  Q_EMIT dragged(sticky_.id, delta.x(), delta.y());
}

void NoteStickyView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  // A copy, so a slot that sets another sticky cannot change the id it was handed.
  const QString id = sticky_.id;
  if (dragging_) {
    dragging_ = false;
    Q_EMIT dragEnded(id);
  } else {
    Q_EMIT tapped(id);
  }
}

}  // namespace tarvene

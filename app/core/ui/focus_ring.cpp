#include "core/ui/focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "core/ui/theme.h"

namespace tarvene {

namespace {

constexpr int kWidth = 2;
constexpr int kGap = 2;  // between the widget and the ring

// Text fields show their focus with their own border and caret.
bool drawsItsOwnFocus(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable());
}

}  // namespace

FocusRing& FocusRing::instance() {
  static QPointer<FocusRing> ring;
  if (!ring) {
    ring = new FocusRing;
    qApp->installEventFilter(ring);
  }
  return *ring;
}

void installFocusRing() { FocusRing::instance(); }

FocusRing::FocusRing() {
  setObjectName(QStringLiteral("focus-ring"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
      keyboard_ = false;
      drop();
      break;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) keyboard_ = true;
      break;
    }
    case QEvent::FocusIn: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget == this) break;
      // Tab and Backtab are also the reasons Qt gives when a focused widget
      // hides and hands the focus on, which no key did: the key press itself
      // (below) says the keyboard moved it.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ShortcutFocusReason)
        keyboard_ = true;
      else if (reason == Qt::MouseFocusReason)
        keyboard_ = false;
      if (keyboard_)
        follow(widget);
      else
        drop();
      break;
    }
    case QEvent::Move:
    case QEvent::Resize:
      // The target or one of its parents moved: the ring follows.
      if (target_ && isVisible() && watched->isWidgetType() &&
          (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
        place();
      break;
    case QEvent::Hide:
      if (target_ && watched->isWidgetType() &&
          (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
        drop();
      break;
    default: break;
  }
  return false;
}

void FocusRing::follow(QWidget* widget) {
  QWidget* window = widget->window();
  // A page or the text taking the focus fills the window: a ring round it says nothing.
  const bool pageSized = window && widget->width() * widget->height() * 2 > window->width() * window->height();
  if (drawsItsOwnFocus(widget) || !window || window == widget || pageSized) {
    drop();
    return;
  }
  target_ = widget;
  if (parentWidget() != window) setParent(window);
  place();
  show();
  raise();
}

void FocusRing::place() {
  if (!target_ || !parentWidget()) return;
  const QRect inWindow(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size());
  // Outside the widget where the window leaves room, inside it at the window's edges.
  QRect ring = inWindow.adjusted(-kGap - kWidth, -kGap - kWidth, kGap + kWidth, kGap + kWidth);
  ring = ring.intersected(parentWidget()->rect());
  setGeometry(ring);
  raise();
  update();
}

void FocusRing::drop() {
  target_ = nullptr;
  hide();
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(currentTheme().scheme.primary, kWidth));
  p.setBrush(Qt::NoBrush);
  const qreal half = kWidth / 2.0;
  p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 8, 8);
}

}  // namespace tarvene

#pragma once
// A row of the study pages that runs its tap on a click or on Enter or Space
// (a chapter summary, a category, an article, a link card).
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

#include "core/error_hooks.h"

namespace tarvene {

class StudyTapRow : public QWidget {
 public:
  // An empty tap makes a row that cannot be tapped.
  StudyTapRow(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
    if (!tap_) return;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }
  bool tappable() const { return static_cast<bool>(tap_); }
  void tap() {
    if (tap_) guarded(tap_)();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (tap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
      tap();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> tap_;
};

}  // namespace tarvene

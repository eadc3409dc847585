#pragma once
#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace tarvene {

// Shows a child that a rebuild has just put in place. In a window on screen it
// is shown now, so the next frame paints it laid out (a layout would show it
// only on a later turn). In a tree that is not shown yet it is left to the
// parent's own show, which lays the tree out once at its real size: showing it
// here would lay it out at whatever size it has now and shape its texts twice.
inline void showChild(QWidget* child) {
  if (!child) return;
  const QWidget* parent = child->parentWidget();
  // isHidden(): hidden by hand, or added to a parent already shown.
  if (!parent || parent->isVisible() || child->isHidden()) child->show();
}

// Puts `fresh` where `old` stands in `layout`, shows it as above and retires
// `old`: hidden and out of the tree now, deleted after the event in hand (whose
// sender it may be). The focus, when `old` held it, goes to `fresh`.
inline void replaceInLayout(QLayout* layout, QWidget* old, QWidget* fresh) {
  QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = old && focused && (old == focused || old->isAncestorOf(focused));
  delete layout->replaceWidget(old, fresh);
  showChild(fresh);
  if (old) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  if (hadFocus) fresh->setFocus(Qt::OtherFocusReason);
}

}  // namespace tarvene

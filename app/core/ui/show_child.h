#pragma once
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

}  // namespace tarvene

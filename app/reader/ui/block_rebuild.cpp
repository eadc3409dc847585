/*
 * Empties a layout for refilling and builds a vertically scrolling column, returning the inner
 * widget whose layout takes the content.
 */
#include "reader/ui/block_rebuild.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace tarvene {

void clearRebuiltLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Hidden and detached at once but deleted later, so a widget whose own signal led here
      // outlives its handler.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // Deleting a widget's layout item leaves the widget itself alone.
    delete item;
  }
}

QWidget* addScrollingColumn(QWidget* owner, const QString& name, QMargins margins) {
  auto* outer = new QVBoxLayout(owner);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(owner);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* column = new QWidget(scroll);
  column->setObjectName(name);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(margins);
  scroll->setWidget(column);
  outer->addWidget(scroll);
  return column;
}

}  // namespace tarvene

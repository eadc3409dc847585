#include "reader/ui/block_rebuild.h"

#include <QLayout>
#include <QWidget>

namespace tarvene {

void clearRebuiltLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace tarvene

#pragma once
// A page stack in a window of its own for screen tests: pushed pages stack over
// the first one, a pop deletes the top page later, as the program's stack does.
#include <QStackedWidget>

#include "core/ui/page_stack.h"

namespace tarvene::test {

class StackedPageStack : public QStackedWidget, public PageStack {
 public:
  explicit StackedPageStack(QSize size = {900, 760}) {
    becomeCurrent();
    resize(size);
  }
  QWidget* pushPage(QWidget* page) override {
    addWidget(page);
    setCurrentWidget(page);
    return page;
  }
  bool popPage() override {
    if (count() < 2) return false;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    top->deleteLater();
    return true;
  }
  int pageAreaWidth(const QWidget*) const override { return width(); }
};

}  // namespace tarvene::test

#include <QPushButton>

#include "core/ui/flow_layout.h"
#include "support/test_support.h"
#include "ui_test_support.h"

using namespace tarvene;

class FlowLayoutTest : public test::UiTest {};

// Five fixed-width boxes in a host that holds three to a row: the rows run
// from the host's reading side, the first box at the start of the first row,
// the wrapped ones below it from the same edge.
TEST_F(FlowLayoutTest, RowsRunFromTheHostsReadingSide) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    QWidget host;
    host.setLayoutDirection(direction);
    auto* flow = new FlowLayout(&host, 10, 4);
    flow->setContentsMargins(5, 0, 5, 0);
    std::vector<QWidget*> boxes;
    for (int i = 0; i < 5; ++i) {
      auto* box = new QWidget(&host);
      box->setFixedSize(100, 20);
      flow->addWidget(box);
      boxes.push_back(box);
    }
    host.resize(5 + 3 * 100 + 2 * 10 + 5 + 30, 60);
    flow->setGeometry(host.rect());
    const int width = host.width();
    auto fromStart = [&](QWidget* box) {
      return direction == Qt::RightToLeft ? width - box->geometry().right() - 1 : box->geometry().left();
    };
    const int expected[5][2] = {{5, 0}, {115, 0}, {225, 0}, {5, 24}, {115, 24}};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(fromStart(boxes[i]), expected[i][0]) << "box " << i;
      EXPECT_EQ(boxes[i]->y(), expected[i][1]) << "box " << i;
      EXPECT_EQ(boxes[i]->width(), 100) << "box " << i;
    }
  }
}

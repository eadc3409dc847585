// The focus ring shows where the keyboard put the focus, and only there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "core/ui/focus_ring.h"

namespace tarvene {
namespace {

struct ThreeButtons {
  QWidget window;
  QPushButton* first = new QPushButton(QStringLiteral("first"));
  QPushButton* second = new QPushButton(QStringLiteral("second"));
  QPushButton* third = new QPushButton(QStringLiteral("third"));
  ThreeButtons() {
    installFocusRing();
    auto* column = new QVBoxLayout(&window);
    for (QPushButton* b : {first, second, third}) column->addWidget(b);
    window.resize(600, 600);  // the buttons well under half the window
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST(FocusRingTest, FollowsTabButNotTheFocusAHiddenWidgetHandsOn) {
  ThreeButtons w;
  // Clicked: no ring. The clicked control then goes (a screen changing under
  // it): the focus passes on as if by Tab, yet nobody pressed a key.
  QTest::mouseClick(w.first, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), w.first);
  EXPECT_EQ(FocusRing::instance().target(), nullptr);
  w.first->hide();
  ASSERT_EQ(QApplication::focusWidget(), w.second);
  EXPECT_EQ(FocusRing::instance().target(), nullptr) << "a ring round a control the reader never went to";

  // Tab: the ring goes round the control the key moved to, and stays with the
  // keyboard when that control goes in turn.
  QTest::keyClick(w.second, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), w.third);
  EXPECT_EQ(FocusRing::instance().target(), w.third);
  w.first->show();
  w.third->hide();
  EXPECT_EQ(FocusRing::instance().target(), QApplication::focusWidget());
  EXPECT_NE(FocusRing::instance().target(), nullptr);

  // A press of the mouse puts it away.
  QTest::mouseClick(w.second, Qt::LeftButton);
  EXPECT_EQ(FocusRing::instance().target(), nullptr);
}

}  // namespace
}  // namespace tarvene

#pragma once
// The section navigation controls: NavigationRail (wide windows, labels under the
// icons, a selection indicator) and BottomBar (narrow windows, no indicator).
// Both are generic: the home frame gives them their destinations.
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/ui/icons.h"

class QVBoxLayout;

namespace tarvene {

class NavigationDestinations : public QWidget {
  Q_OBJECT
 public:
  int addDestination(IconKind icon, const QString& label);
  int addDestination(const QIcon& icon, const QString& label);
  void setLabel(int index, const QString& label);
  int count() const { return static_cast<int>(items_.size()); }
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  // Where destination i is drawn (tests click it).
  virtual QRect destinationRect(int index) const = 0;

 Q_SIGNALS:
  // The user picked a destination (also the current one again).
  void activated(int index);

 protected:
  explicit NavigationDestinations(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
  }
  struct Item {
    std::optional<IconKind> kind;
    QIcon icon;
    QString label;
  };
  QPixmap iconFor(const Item& item, const QColor& color, int size) const;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QList<Item> items_;
  int current_ = -1;
  int hovered_ = -1;
};

class NavigationRail : public NavigationDestinations {
 public:
  explicit NavigationRail(QWidget* parent = nullptr);
  QRect destinationRect(int index) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class BottomBar : public NavigationDestinations {
 public:
  explicit BottomBar(QWidget* parent = nullptr);
  QRect destinationRect(int index) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvene

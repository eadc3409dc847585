#pragma once
// Small controls of the search screens: segments, chips, rows in a rounded
// block and a sideways-scrolling strip.
#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QSize>
#include <optional>

#include "core/ui/icons.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvene {

// One segment of a row that shares the width: on a narrow window its label
// wraps between words onto a second line instead of pushing the row wider.
class SegmentButton : public QPushButton {
  Q_OBJECT
 public:
  explicit SegmentButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // Where the label is drawn.
  QRect labelRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor ink_, checkedInk_;
};

class ChipButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ChipButton(const QString& text, QWidget* parent = nullptr);
  // The label and the style sheet's padding and border: a row that scrolls
  // sideways never squeezes a chip below its label.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
};

// A tappable row: optional icon, title, optional rich subtitle, optional chevron.
class ClickableRow : public QFrame {
  Q_OBJECT
 public:
  explicit ClickableRow(QWidget* parent = nullptr);
  // Returns the title label.
  QLabel* setContent(std::optional<IconKind> icon, const QString& title, const QString& subtitleHtml, bool chevron);
  QLabel* subtitleLabel() const { return subtitle_; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* subtitle_ = nullptr;
};

// Rows in one rounded card, separated by thin dividers, with an optional heading.
class GroupedBlock : public QWidget {
  Q_OBJECT
 public:
  explicit GroupedBlock(const QString& heading = QString(), QWidget* parent = nullptr);
  void addRow(QWidget* row);
  int rowCount() const { return rows_; }

 private:
  QVBoxLayout* card_ = nullptr;
  int rows_ = 0;
};

// The widget in a strip of the given height that scrolls sideways.
QScrollArea* sideways(QWidget* content, int height);

}  // namespace tarvene

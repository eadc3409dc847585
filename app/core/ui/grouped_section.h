#pragma once
// Settings-style list blocks: a grouped section (header, a rounded panel of rows
// with indented hairline dividers, footer) and a grouped row for lists built one
// row at a time, whose consecutive rows join into one seamless panel.
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tarvene {

// The panel of a GroupedSection: paints the surface and the dividers between items.
class GroupedPanel : public QWidget {
 public:
  GroupedPanel(int dividerIndent, QWidget* parent = nullptr);
  void addItem(QWidget* item);
  int itemCount() const { return static_cast<int>(items_.size()); }
  // The dividers' rectangles in panel coordinates (one fewer than the items).
  QList<QRectF> dividerRects() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* column_ = nullptr;
  QList<QWidget*> items_;
  int indent_;
};

class GroupedSection : public QWidget {
 public:
  static QMargins defaultMargin() { return QMargins(16, 8, 16, 18); }
  GroupedSection(const QString& header, QList<QWidget*> items, int dividerIndent = 16, const QString& footer = {},
                 QMargins margin = defaultMargin(), QWidget* parent = nullptr);
  GroupedPanel* panel() const { return panel_; }
  QLabel* headerLabel() const { return header_; }
  QLabel* footerLabel() const { return footer_; }

 private:
  GroupedPanel* panel_ = nullptr;
  QLabel* header_ = nullptr;
  QLabel* footer_ = nullptr;
};

class GroupedRow : public QWidget {
 public:
  GroupedRow(bool isFirst, bool isLast, QWidget* child, int dividerIndent = 16, QWidget* parent = nullptr);
  bool isFirst() const { return first_; }
  bool isLast() const { return last_; }
  bool hasDivider() const { return !first_; }
  // Radii of the corners: top-left, top-right, bottom-right, bottom-left.
  QList<double> cornerRadii() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool first_, last_;
  int indent_;
};

}  // namespace tarvene

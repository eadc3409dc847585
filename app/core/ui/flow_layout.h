#pragma once
// Lays items out left to right and wraps them, with fixed gaps. Items keep their
// preferred width unless a width rule says otherwise (the dashboard's card
// spans); rows can be right-aligned (card actions).
#include <QHash>
#include <QLayout>
#include <QList>
#include <functional>
#include <optional>

namespace tarvene {

class FlowLayout : public QLayout {
 public:
  // Width of an item for the available width (fractional; rows round at the end).
  using WidthRule = std::function<double(QLayoutItem* item, double available)>;

  explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 8);
  ~FlowLayout() override;

  void setRightAligned(bool right) {
    rightAligned_ = right;
    invalidate();
  }
  void setWidthRule(WidthRule rule) {
    widthRule_ = std::move(rule);
    invalidate();
  }
  void setSpacings(int h, int v) {
    hSpacing_ = h;
    vSpacing_ = v;
    invalidate();
  }
  int horizontalGap() const { return hSpacing_; }
  int verticalGap() const { return vSpacing_; }

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void invalidate() override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int doLayout(const QRect& rect, bool apply) const;
  // The layout asks for the same widths many times over; wrapped texts shape
  // again on every ask. Kept until an item changes (invalidate).
  mutable QHash<int, int> heightForWidth_;
  mutable std::optional<QSize> sizeHint_;
  mutable int askedWidth_ = -1;  // the width last measured or laid out
  QList<QLayoutItem*> items_;
  int hSpacing_, vSpacing_;
  bool rightAligned_ = false;
  WidthRule widthRule_;
};

}  // namespace tarvene

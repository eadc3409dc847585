#include "core/ui/flow_layout.h"

#include <QWidget>
#include <cmath>
#include <tuple>

namespace tarvene {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  qDeleteAll(items_);
  items_.clear();
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}
QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}
QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  invalidate();
  return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const {
  askedWidth_ = width;
  if (const auto it = heightForWidth_.constFind(width); it != heightForWidth_.constEnd()) return *it;
  const int height = doLayout(QRect(0, 0, width, 0), false);
  heightForWidth_.insert(width, height);
  return height;
}

void FlowLayout::invalidate() {
  heightForWidth_.clear();
  sizeHint_.reset();
  QLayout::invalidate();
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_)
    if (!item->isEmpty())
      size = size.expandedTo(widthRule_ ? QSize(0, item->minimumSize().height()) : item->minimumSize());
  const auto m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  if (sizeHint_) return *sizeHint_;
  int width = 0;
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) width += item->sizeHint().width() + hSpacing_;
  width = std::max(0, width - hSpacing_);
  // Under a width rule the items' widths follow the width given, never their
  // own: the height is that of the width last asked for or laid out (already
  // measured), not of the row of every item side by side, which would shape
  // every wrapped text once more at a width nobody shows.
  const int height = !widthRule_ ? heightForWidth(width) : askedWidth_ >= 0 ? heightForWidth(askedWidth_) : 0;
  sizeHint_ = QSize(width, height);
  return *sizeHint_;
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  if (widthRule_) {
    if (rect.width() != askedWidth_) sizeHint_.reset();  // its height is that of the width laid out
    askedWidth_ = rect.width();
  }
  doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
  const auto m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  const double available = area.width();
  struct Placed {
    QLayoutItem* item;
    double width;
    int height;
  };
  const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  QList<QList<Placed>> rows(1);
  double rowWidth = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    double w = widthRule_ ? widthRule_(item, available) : item->sizeHint().width();
    w = std::min(w, available);
    const int h =
        item->hasHeightForWidth() ? item->heightForWidth(static_cast<int>(std::lround(w))) : item->sizeHint().height();
    // A small tolerance keeps fractional spans (3 × 402.67 + gaps) on one row.
    if (!rows.last().isEmpty() && rowWidth + hSpacing_ + w > available + 0.5) {
      rows.append(QList<Placed>());
      rowWidth = 0;
    }
    rowWidth += (rows.last().isEmpty() ? 0 : hSpacing_) + w;
    rows.last().append({item, w, h});
  }
  double y = area.y();
  bool first = true;
  for (const auto& row : rows) {
    if (row.isEmpty()) continue;
    if (!first) y += vSpacing_;
    first = false;
    double total = -hSpacing_;
    int height = 0;
    for (const auto& p : row) {
      total += p.width + hSpacing_;
      height = std::max(height, p.height);
    }
    double x = area.x() + (rightAligned_ ? available - total : 0);
    for (const auto& p : row) {
      if (apply) {
        int left = static_cast<int>(std::lround(x));
        int right = static_cast<int>(std::lround(x + p.width));
        // Right to left, the rows run from the right edge: mirrored in the area.
        if (rightToLeft) {
          const int mirror = 2 * area.x() + area.width();
          std::tie(left, right) = std::pair(mirror - right, mirror - left);
        }
        p.item->setGeometry(QRect(left, static_cast<int>(y), right - left, widthRule_ ? height : p.height));
      }
      x += p.width + hSpacing_;
    }
    y += height;
  }
  return static_cast<int>(y - rect.y()) + m.bottom();
}

}  // namespace tarvene

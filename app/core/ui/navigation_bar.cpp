/*
 * Lays out, paints and hit-tests icon-and-label destinations, and turns clicks and arrow keys into
 * a selection. The base class keeps the items and the current and hovered indexes; its subclasses
 * supply destinationRect, which painting and mouse handling share, so a change of geometry there
 * moves both. Input first goes through setCurrentIndex, which emits nothing, and then emits
 * activated, so code that sets the index itself gets no signal back.
 */
#include "core/ui/navigation_bar.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/theme.h"

namespace tarvene {

namespace {
constexpr int kRailWidth = 84, kRailItemHeight = 64, kRailTop = 8;
constexpr int kBarHeight = 58;
}  // namespace

int NavigationDestinations::addDestination(IconKind icon, const QString& label) {
  // The empty kind or the null icon tells iconFor later which of the two sources the item has.
  items_.append({icon, {}, label});
  // An index of -1 means no selection, so the first destination added becomes current. Adding one
  // after setCurrentIndex(-1) also selects index 0.
  if (current_ < 0) current_ = 0;
  // sizeHint grows with the count, so the parent layout has to ask for it again.
  updateGeometry();
  update();
  return count() - 1;
}

int NavigationDestinations::addDestination(const QIcon& icon, const QString& label) {
  items_.append({std::nullopt, icon, label});
  if (current_ < 0) current_ = 0;
  updateGeometry();
  update();
  return count() - 1;
}

void NavigationDestinations::setLabel(int index, const QString& label) {
  if (index < 0 || index >= count()) return;
  items_[index].label = label;
  update();
}

void NavigationDestinations::setCurrentIndex(int index) {
  // -1 is let through and clears the selection; other indexes outside the list are ignored.
  // Setting the current index again costs no repaint.
  if (index < -1 || index >= count() || index == current_) return;
  current_ = index;
  update();
}

// The size is in logical pixels; the widget's device pixel ratio goes along so that the pixmap can
// be made for the screen it is drawn on.
QPixmap NavigationDestinations::iconFor(const Item& item, const QColor& color, int size) const {
  return item.kind ? iconPixmap(*item.kind, color, size, devicePixelRatioF())
                   : tintedPixmap(item.icon, color, size, devicePixelRatioF());
}

void NavigationDestinations::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (int i = 0; i < count(); ++i) {
    if (destinationRect(i).contains(event->position().toPoint())) {
      // The selection moves before the signal, so a slot that reads currentIndex sees the new
      // value. Clicking the current destination changes nothing here but still emits activated.
      setCurrentIndex(i);
      Q_EMIT activated(i);
      return;
    }
  }
}

// Runs without a button held because the constructor turns mouse tracking on. It repaints only
// when the pointer crosses to another destination or off them all, not on each move.
void NavigationDestinations::mouseMoveEvent(QMouseEvent* event) {
  int over = -1;
  for (int i = 0; i < count(); ++i)
    if (destinationRect(i).contains(event->position().toPoint())) over = i;
  if (over != hovered_) {
    hovered_ = over;
    update();
  }
}

void NavigationDestinations::leaveEvent(QEvent* event) {
  hovered_ = -1;
  update();
  QWidget::leaveEvent(event);
}

void NavigationDestinations::keyPressEvent(QKeyEvent* event) {
  const bool next = event->key() == Qt::Key_Down || event->key() == Qt::Key_Right;
  const bool prev = event->key() == Qt::Key_Up || event->key() == Qt::Key_Left;
  if ((next || prev) && count() > 0) {
    // Clamping stops at the ends instead of wrapping: with three items and current 2, next gives 3
    // and is cut to 2, and activated(2) is emitted again. From -1 either direction lands on 0.
    const int i = std::clamp(current_ + (next ? 1 : -1), 0, count() - 1);
    setCurrentIndex(i);
    Q_EMIT activated(i);
    return;
  }
  // Keys not used here go to the base class, which ignores them so that the parent widget can have
  // them.
  QWidget::keyPressEvent(event);
}

NavigationRail::NavigationRail(QWidget* parent) : NavigationDestinations(parent) {
  setObjectName(QStringLiteral("navigation-rail"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setFixedWidth(kRailWidth);
}

QRect NavigationRail::destinationRect(int index) const {
  return QRect(0, kRailTop + index * kRailItemHeight, width(), kRailItemHeight);
}

// The top margin is counted again at the bottom: three destinations ask for 8 * 2 + 3 * 64 = 208
// px.
QSize NavigationRail::sizeHint() const { return QSize(kRailWidth, kRailTop * 2 + count() * kRailItemHeight); }

void NavigationRail::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), t.scheme.surfaceContainerLow);
  for (int i = 0; i < count(); ++i) {
    const QRect r = destinationRect(i);
    const bool selected = i == current_;
    const QColor ink = selected ? t.scheme.primary : t.secondaryInk();
    // In the 84 px wide rail the centre is x = 41, so this 56 px pill starts at 13; for the first
    // item it spans y 14 to 44 and the label box begins at 47.
    const QRectF indicator(r.center().x() - 28, r.top() + 6, 56, 30);
    // Needed on each turn: the label below sets the pen to the ink, which would otherwise outline
    // the next item's pill.
    p.setPen(Qt::NoPen);
    if (selected) {
      p.setBrush(withOpacity(t.scheme.primary, 0.12));
      p.drawRoundedRect(indicator, 15, 15);
    } else if (i == hovered_) {
      p.setBrush(withOpacity(t.ink(), 0.04));
      p.drawRoundedRect(indicator, 15, 15);
    }
    const int iconSize = 22;
    p.drawPixmap(QRect(r.center().x() - iconSize / 2, static_cast<int>(indicator.center().y()) - iconSize / 2, iconSize,
                       iconSize),
                 iconFor(items_[i], ink, iconSize));
    QFont f = makeTextStyle(11, selected ? 600 : 500).font();
    p.setFont(f);
    p.setPen(ink);
    const QRect labelBox(r.left() + 2, static_cast<int>(indicator.bottom()) + 3, r.width() - 4, 16);
    // Elided with the metrics of the font just set, to the width of the box it is drawn in (80 px
    // in the rail).
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
               QFontMetrics(f).elidedText(items_[i].label, Qt::ElideRight, labelBox.width()));
  }
}

BottomBar::BottomBar(QWidget* parent) : NavigationDestinations(parent) {
  setObjectName(QStringLiteral("bottom-bar"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kBarHeight);
}

QRect BottomBar::destinationRect(int index) const {
  // Keeps the division below defined while there are no destinations.
  const int n = std::max(1, count());
  const double w = double(width()) / n;
  // Cells are computed as fractions and rounded outward, so no gap opens between them. At width
  // 400 with three items a cell is 133.33 wide: item 0 covers pixels 0 to 133 and item 1 covers
  // 133 to 266, sharing one column.
  return QRectF(index * w, 0, w, height()).toAlignedRect();
}

QSize BottomBar::sizeHint() const { return QSize(count() * 72, kBarHeight); }

void BottomBar::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), t.scheme.surfaceContainerLow);
  p.fillRect(QRectF(0, 0, width(), 0.5), t.scheme.outlineVariant);
  for (int i = 0; i < count(); ++i) {
    const QRect r = destinationRect(i);
    const bool selected = i == current_;
    const QColor ink = selected ? t.scheme.primary : t.secondaryInk();
    // The selected item gets no hover fill; its ink colour alone marks it.
    if (i == hovered_ && !selected) p.fillRect(r, withOpacity(t.ink(), 0.03));
    const int iconSize = 25;
    p.drawPixmap(QRect(r.center().x() - iconSize / 2, r.top() + 7, iconSize, iconSize),
                 iconFor(items_[i], ink, iconSize));
    QFont f = makeTextStyle(10, 600, 1.3, -0.12).font();
    p.setFont(f);
    p.setPen(ink);
    // The label starts at 7 + 25 + 3 = 35 and ends at 51, inside the 58 px bar.
    const QRect labelBox(r.left() + 2, r.top() + 7 + iconSize + 3, r.width() - 4, 16);
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
               QFontMetrics(f).elidedText(items_[i].label, Qt::ElideRight, labelBox.width()));
  }
}

}  // namespace tarvene

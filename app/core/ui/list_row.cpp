/*
 * Builds a clickable row: a leading icon or widget, a title over a second line, an optional
 * trailing widget and a chevron. The mouse and focus state kept in the flags only drives
 * paintEvent, which draws the surface and a highlight over it. Mouse and keyboard both end in
 * clicked(). The icons are pixmaps with the theme colour baked in, so refreshIcons has to run
 * again when the look changes.
 */
#include "core/ui/list_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"

namespace tarvene {

ListRow::ListRow(std::optional<IconKind> icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent), icon_(icon) {
  setObjectName(QStringLiteral("list-row"));
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(16, 10, 16, 10);
  row_->setSpacing(14);
  iconLabel_ = new QLabel(this);
  iconLabel_->setMinimumWidth(28);
  iconLabel_->setAlignment(Qt::AlignCenter);
  iconLabel_->setVisible(icon.has_value());
  row_->addWidget(iconLabel_);
  texts_ = new QVBoxLayout;
  auto* texts = texts_;
  texts->setSpacing(2);
  title_ = new WrapLabel(title, this);
  title_->setObjectName(QStringLiteral("list-row-title"));
  setTextRole(title_, TextRole::bodyLarge);
  QFont f = title_->font();
  f.setPixelSize(16);
  title_->setFont(f);
  texts->addWidget(title_);
  subtitle_ = new WrapLabel(subtitle, this);
  subtitle_->setObjectName(QStringLiteral("list-row-subtitle"));
  setTextRole(subtitle_, TextRole::bodySmall);
  subtitle_->setVisible(!subtitle.isEmpty());
  texts->addWidget(subtitle_);
  row_->addLayout(texts, 1);
  chevron_ = new QLabel(this);
  chevron_->setVisible(false);
  row_->addWidget(chevron_);
  refreshIcons();
}

void ListRow::setChevron(bool on) { chevron_->setVisible(on); }

// The subtitle is hidden, not deleted, and the row becomes the widget's parent and so its owner.
void ListRow::setSecondLine(QWidget* widget) {
  subtitle_->hide();
  widget->setParent(this);
  texts_->addWidget(widget);
}

void ListRow::setSurface(Surface surface) {
  surface_ = surface;
  update();
}

void ListRow::setLeading(QWidget* widget) {
  // Clearing the icon keeps refreshIcons from rendering a pixmap for the hidden label.
  icon_.reset();
  iconLabel_->hide();
  row_->insertWidget(0, widget);
}

void ListRow::setTrailing(QWidget* widget) {
  if (trailing_) trailing_->deleteLater();
  trailing_ = widget;
  // Looking up the chevron's index keeps the widget just before it, even while the old one still
  // sits in the layout awaiting deletion.
  row_->insertWidget(row_->indexOf(chevron_), widget);
}

void ListRow::refreshIcons() {
  const QColor secondary = currentTheme().secondaryInk();
  if (icon_) iconLabel_->setPixmap(iconPixmap(*icon_, secondary, 22));
  chevron_->setPixmap(iconPixmap(IconKind::chevronRight, secondary, 16));
}

void ListRow::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double radius = surface_ == Surface::card ? 14 : (surface_ == Surface::panel ? 12 : 0);
  if (surface_ != Surface::none) {
    p.setBrush(surface_ == Surface::card ? t.scheme.surfaceContainer : panelSurfaceColor(t));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }
  // One highlight at most: a press gives 0.08 and wins over the 0.04 of hover or focus.
  if (hovered_ || pressed_ || hasFocus()) {
    p.setBrush(withOpacity(t.ink(), pressed_ ? 0.08 : 0.04));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }
}

void ListRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
  }
  QFrame::mousePressEvent(event);
}

void ListRow::mouseReleaseEvent(QMouseEvent* event) {
  const bool was = pressed_;
  pressed_ = false;
  update();
  // Dragging off the row before letting go cancels the click. The base handler still runs
  // afterwards, so a slot that removes the row must use deleteLater.
  if (was && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
  QFrame::mouseReleaseEvent(event);
}

void ListRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    Q_EMIT clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

void ListRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QFrame::enterEvent(event);
}

void ListRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QFrame::leaveEvent(event);
}

void ListRow::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // The row's own pixmaps do not follow the palette, so they are rendered again here.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshIcons();
}

}  // namespace tarvene

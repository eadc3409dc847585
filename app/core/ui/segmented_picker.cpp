/*
 * Draws a row of equal segments with a thumb that slides to the chosen one, and turns clicks and
 * arrow keys into a choice. Both inputs go through choose(), which moves the selection with
 * setSelected() and then emits changed(); a direct call to setSelected() moves it without that
 * signal. The thumb's position is animated in segment indexes rather than pixels, so paintEvent()
 * scales it by the width of the moment.
 */
#include "core/ui/segmented_picker.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/error_hooks.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {
constexpr int kMinPerOption = 24;
constexpr int kHeight = 32;
constexpr int kBorder = kSegmentBorder;
constexpr double kPickerRadius = kSegmentRadius;
}  // namespace

QColor segmentThumbColor(const AppTheme& theme) { return theme.isDark() ? QColor(99, 99, 102) : QColor(255, 255, 255); }

SegmentedPicker::SegmentedPicker(QList<Option> options, QVariant selected, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selected_(std::move(selected)) {
  setObjectName(QStringLiteral("segmented-picker"));
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  thumb_.setDuration(180);
  thumb_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&thumb_, &QVariantAnimation::valueChanged, this, guarded([this] { update(); }));
  // A value that matches no option has index -1; the animation then rests at 0, while paintEvent()
  // draws no thumb.
  thumb_.setStartValue(static_cast<double>(std::max(0, selectedIndex())));
  thumb_.setEndValue(static_cast<double>(std::max(0, selectedIndex())));
}

void SegmentedPicker::setOptions(QList<Option> options) {
  // selected_ is kept by value, so after a reorder it is found again at its option's new index.
  options_ = std::move(options);
  updateGeometry();
  update();
}

void SegmentedPicker::setSelected(const QVariant& value) {
  // Read before selected_ changes: a slide cut short at 0.6 goes on from 0.6 instead of jumping to
  // a whole index.
  const double from =
      thumb_.state() == QAbstractAnimation::Running ? thumb_.currentValue().toDouble() : std::max(0, selectedIndex());
  selected_ = value;
  thumb_.stop();
  thumb_.setStartValue(from);
  thumb_.setEndValue(static_cast<double>(std::max(0, selectedIndex())));
  // While hidden there is no slide, and paintEvent() places the thumb straight at the selected
  // index.
  if (isVisible()) thumb_.start();
  update();
}

int SegmentedPicker::selectedIndex() const {
  for (int i = 0; i < options_.size(); ++i)
    if (options_[i].first == selected_) return i;
  return -1;
}

// Four options need 96 px, five need 120.
bool SegmentedPicker::showsControl() const { return !options_.isEmpty() && width() >= kMinPerOption * options_.size(); }

QRect SegmentedPicker::segmentRect(int index) const {
  const int n = std::max(1, static_cast<int>(options_.size()));
  // With three options at 304 px, each segment is (304 - 4) / 3 = 100 px wide and index 1 starts
  // at 102.
  const double w = (width() - 2.0 * kBorder) / n;
  return QRectF(kBorder + index * w, kBorder, w, height() - 2.0 * kBorder).toAlignedRect();
}

QSize SegmentedPicker::sizeHint() const {
  const QFontMetrics fm(currentTheme().text.labelLarge.font());
  int widest = 0;
  for (const auto& o : options_) widest = std::max(widest, fm.horizontalAdvance(o.second));
  // The 12 is the 6 px text inset that paintEvent() takes off both sides of a segment.
  return QSize(static_cast<int>(options_.size()) * (widest + 12) + 2 * kBorder, kHeight);
}

// No minimum width, so a layout can squeeze the control below the limit in showsControl().
QSize SegmentedPicker::minimumSizeHint() const { return QSize(0, kHeight); }

void SegmentedPicker::paintEvent(QPaintEvent*) {
  if (!showsControl()) return;  // the empty box
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fillOverlayColor(t));
  p.drawRoundedRect(QRectF(rect()), kPickerRadius, kPickerRadius);
  const int sel = selectedIndex();
  if (sel >= 0) {
    const double pos = thumb_.state() == QAbstractAnimation::Running ? thumb_.currentValue().toDouble() : sel;
    const double w = (width() - 2.0 * kBorder) / options_.size();
    const QRectF thumb(kBorder + pos * w, kBorder, w, height() - 2.0 * kBorder);
    // The shadow under the thumb is fully transparent in a dark theme.
    p.setBrush(QColor(0, 0, 0, t.isDark() ? 0 : 14));
    p.drawRoundedRect(thumb.translated(0, 0.8), kPickerRadius - kBorder, kPickerRadius - kBorder);
    p.setBrush(segmentThumbColor(t));
    p.drawRoundedRect(thumb, kPickerRadius - kBorder, kPickerRadius - kBorder);
  }
  for (int i = 0; i < options_.size(); ++i) {
    QFont f = t.text.labelLarge.font();
    f.setWeight(i == sel ? QFont::DemiBold : QFont::Medium);
    p.setFont(f);
    p.setPen(isEnabled() ? t.ink() : withOpacity(t.secondaryInk(), 0.5));
    const QRect box = segmentRect(i).adjusted(6, 5, -6, -5);
    p.drawText(box, Qt::AlignCenter, QFontMetrics(f).elidedText(options_[i].second, Qt::ElideRight, box.width()));
  }
}

void SegmentedPicker::choose(int index) {
  if (index < 0 || index >= options_.size()) return;
  const QVariant value = options_[index].first;
  if (!value.isValid()) return;  // an option without a value does nothing
  if (value != selected_) setSelected(value);
  // Sent even when the value was already selected, as with Left on the first segment.
  Q_EMIT changed(value);
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (!showsControl() || event->button() != Qt::LeftButton) return;
  for (int i = 0; i < options_.size(); ++i)
    if (segmentRect(i).contains(event->position().toPoint())) choose(i);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
  // With nothing selected this is -1, and either arrow picks the first option. In an empty list
  // choose() rejects the index.
  const int sel = selectedIndex();
  if (event->key() == Qt::Key_Left)
    choose(std::max(0, sel - 1));
  else if (event->key() == Qt::Key_Right)
    choose(std::min(static_cast<int>(options_.size()) - 1, sel + 1));
  else
    QWidget::keyPressEvent(event);
}

}  // namespace tarvene

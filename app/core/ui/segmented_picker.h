#pragma once
// A sliding segmented control over the full width. Narrower than 24 px per option,
// it shows an empty 32 px box instead. Values are QVariants; SegmentedPickerOf<T>
// gives the typed form.
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "core/error_hooks.h"

namespace tarvene {

struct AppTheme;

// What every segmented control shares: the track's corner radius, the band of
// track colour around the segments and the colour of the chosen segment.
inline constexpr int kSegmentRadius = 9;
inline constexpr int kSegmentBorder = 2;
QColor segmentThumbColor(const AppTheme& theme);

class SegmentedPicker : public QWidget {
  Q_OBJECT
 public:
  using Option = QPair<QVariant, QString>;
  SegmentedPicker(QList<Option> options, QVariant selected, QWidget* parent = nullptr);

  void setOptions(QList<Option> options);
  void setSelected(const QVariant& value);
  QVariant selected() const { return selected_; }
  const QList<Option>& options() const { return options_; }
  // True while the control is shown (wide enough for its options).
  bool showsControl() const;
  QRect segmentRect(int index) const;
  // True while the chosen segment's highlight is still sliding to it.
  bool sliding() const { return thumb_.state() == QAbstractAnimation::Running; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void changed(const QVariant& value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int selectedIndex() const;
  void choose(int index);
  QList<Option> options_;
  QVariant selected_;
  QVariantAnimation thumb_;
};

template <typename T>
SegmentedPicker* makeSegmentedPicker(const QList<QPair<T, QString>>& options, const T& selected,
                                     std::function<void(const T&)> onChange, QWidget* parent = nullptr) {
  QList<SegmentedPicker::Option> raw;
  for (const auto& [value, label] : options) raw.append({QVariant::fromValue(value), label});
  auto* picker = new SegmentedPicker(raw, QVariant::fromValue(selected), parent);
  QObject::connect(picker, &SegmentedPicker::changed, picker, guarded([onChange](const QVariant& v) {
                     if (onChange) onChange(v.value<T>());
                   }));
  return picker;
}

}  // namespace tarvene

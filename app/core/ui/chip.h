#pragma once
// A pill-shaped choice chip: the field fill at rest, the secondary container when
// selected, no check mark.
#include <QAbstractButton>
#include <QColor>
#include <QSize>
#include <QString>

namespace tarvene {

class Chip : public QAbstractButton {
 public:
  explicit Chip(const QString& label, bool selectable = true, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont labelFont() const;
  bool hovered_ = false;
  mutable QString hintText_;
  mutable QSize hint_;
};

// A colour chip: an opaque dot of the colour before its label.
class DotChip : public Chip {
 public:
  DotChip(const QString& label, const QColor& dot, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor dot_;
};

}  // namespace tarvene

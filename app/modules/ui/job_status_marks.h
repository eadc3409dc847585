#pragma once
// The small painted marks of the job view: a progress ring (determinate or
// spinning) and the round status dot of an item or a history row.
#include <QColor>
#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

namespace tarvene {

class ProgressRing : public QWidget {
 public:
  ProgressRing(int side, double stroke, std::optional<double> value, QWidget* parent = nullptr);
  std::optional<double> value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double stroke_;
  std::optional<double> value_;
  QVariantAnimation spin_;
};

// A filled circle with a white glyph, or an outlined empty circle.
class StatusDot : public QWidget {
 public:
  enum class Glyph { check, exclamation, minus, none };
  StatusDot(Glyph glyph, const QColor& color, bool filled, int side = 20, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  QColor color_;
  bool filled_;
};

// One line, cut with an ellipsis at the label's width.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
  QString fullText() const { return full_; }
  void setFullText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();
  QString full_;
};

}  // namespace tarvene

#pragma once
// The small painted pieces of the plan screens: a linear progress bar with
// rounded ends and the progress ring with its percentage.
#include <QWidget>

namespace tarvene {

// The whole-number percentage of done over total, halves away from zero; 0 without a total.
int roundedPercent(int done, int total);

class ProgressLine : public QWidget {
 public:
  explicit ProgressLine(double value = 0, int thickness = 6, QWidget* parent = nullptr);
  void setValue(double value);  // 0..1
  double value() const { return value_; }
  QSize sizeHint() const override { return QSize(120, thickness_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_ = 0;
  int thickness_;
};

// A 64 × 64 ring: the primary colour over the same at 14 %, the percentage in its middle.
class PlanProgressRing : public QWidget {
 public:
  explicit PlanProgressRing(QWidget* parent = nullptr);
  void setProgress(int done, int total);
  int percent() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_ = 0;
  int percent_ = 0;
};

}  // namespace tarvene

#pragma once
// The course's free writing pad: three guide lines, the model text faint in
// the background, and the learner's strokes. Points are kept in pad units (x a
// share of the width, y of the 240 px height), so a stroke keeps its shape
// when the window is narrowed. Handwriting is not graded.
#include <QWidget>
#include <functional>

namespace tarvene {

class AncientCourseSession;

class WritingPad : public QWidget {
 public:
  static constexpr int kPadHeight = 240;
  WritingPad(AncientCourseSession& session, QString fontFamily, bool rightToLeft, QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(400, kPadHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointF padPoint(const QPointF& position) const;
  AncientCourseSession& session_;
  QString fontFamily_;
  bool rtl_;
  bool drawing_ = false;
};

}  // namespace tarvene

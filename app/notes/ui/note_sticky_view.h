#pragma once
// One sticky note lying on the note page: a slightly tilted square of coloured
// paper with its text. A tap asks for its dialog, a drag moves it.
#include <QPoint>
#include <QWidget>

#include "userdb/note_records.h"

namespace tarvene {

class NoteStickyView : public QWidget {
  Q_OBJECT
 public:
  // Room around the box for its tilt and shadow.
  static constexpr int kMargin = 10;
  explicit NoteStickyView(const NoteSticky& sticky, QWidget* parent = nullptr);
  const NoteSticky& sticky() const { return sticky_; }
  // New text, colour or place of the same sticky (a drag keeps its view).
  void setSticky(const NoteSticky& sticky);
  // The box's height: 110 px or what the text needs.
  int boxHeight() const;
  // Places the box's top left corner at this point of the page.
  void placeBox(QPointF topLeft);
  QRect boxRect() const;

 Q_SIGNALS:
  void tapped(const QString& id);
  void dragged(const QString& id, double dx, double dy);
  void dragEnded(const QString& id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont textFont() const;
  NoteSticky sticky_;
  QPointF pressedAt_, lastAt_;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace tarvene

#pragma once
// A scroll area that measures its content only while it is shown. A page made
// off screen and then put into the window is restyled on the way (each move to
// a new parent re-applies the style to the whole tree) and laid out as rows
// are added; a plain scroll area measures every wrapped text of its content at
// each of those turns, at a size nobody sees. This one waits for the show,
// whose resize measures the content once at its real width.
#include <QScrollArea>

namespace tarvene {

class ShownScrollArea : public QScrollArea {
 public:
  explicit ShownScrollArea(QWidget* parent = nullptr) : QScrollArea(parent) {}

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool measureOnShow_ = false;
};

}  // namespace tarvene

#pragma once
// A scroll area that measures its content only while it is shown. A page made
// off screen and then put into the window is restyled on the way (each move to
// a new parent re-applies the style to the whole tree) and laid out as rows
// are added; a plain scroll area measures every wrapped text of its content at
// each of those turns, at a size nobody sees. This one waits for the show,
// whose resize measures the content once at its real width. Nor does it ask
// its content for a size hint: a page's scroll area takes the room its page
// gives it, and the content's natural size (every wrapped text at its widest)
// decides nothing there.
#include <QScrollArea>

namespace tarvene {

class ShownScrollArea : public QScrollArea {
 public:
  explicit ShownScrollArea(QWidget* parent = nullptr) : QScrollArea(parent) {}
  QSize sizeHint() const override;
  // Takes the content without measuring it: the toolkit's own sizes new
  // content to its natural size first, every wrapped text of it at its widest,
  // where a resizable area gives it the viewport's width anyway once shown.
  // (Hides the toolkit's function of the same name: call it on this type.)
  void setWidget(QWidget* widget);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool measureOnShow_ = false;
};

}  // namespace tarvene

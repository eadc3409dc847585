#pragma once
// A tool button with a title that may be long (a module's name beside its
// chevron): it asks for its whole title but takes less when its bar is
// narrow, and then ends the title in an ellipsis rather than cut its letters.
#include <QString>
#include <QToolButton>

namespace tarvene {

class ElidedToolButton : public QToolButton {
 public:
  explicit ElidedToolButton(QWidget* parent = nullptr);
  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void measure();
  void elide();
  QString full_;
  QSize fullHint_;
  int chrome_ = 0;  // the button's width besides its text: icon, padding, frame
};

}  // namespace tarvene

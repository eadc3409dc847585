#pragma once
// The keyboard focus, drawn: a ring in the theme's primary colour around the
// widget that Tab (or Shift+Tab) moved the focus to, in every window of the
// program. A mouse press hides it until the keyboard moves the focus again;
// focus handed on by a screen rebuilding or hiding its controls keeps it
// showing in keyboard mode and stays hidden otherwise.
#include <QPointer>
#include <QWidget>

namespace tarvene {

class FocusRing : public QWidget {
  Q_OBJECT
 public:
  // The one ring of the program, made and installed on first use.
  static FocusRing& instance();

  // The widget the ring is drawn around; none while it is hidden.
  QWidget* target() const { return isVisible() ? target_.data() : nullptr; }
  // Whether the focus was last moved by the keyboard.
  bool keyboardMode() const { return keyboard_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FocusRing();
  void follow(QWidget* widget);
  void place();
  void drop();

  QPointer<QWidget> target_;
  bool keyboard_ = false;
};

// Installs the ring (once); the root view calls it.
void installFocusRing();

}  // namespace tarvene

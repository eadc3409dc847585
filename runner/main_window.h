#pragma once
#include <QMainWindow>
#include <QRect>

// The program's only top-level window. Qt scales by the monitor's DPI itself, so
// sizes here are logical pixels.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "타르벤 (Tarvene)";
  // Where the window opens: (10, 10) and 1280 × 720, as far as the screen allows.
  static constexpr QPoint kOrigin{10, 10};
  static constexpr QSize kSize{1280, 720};
  static constexpr QSize kMinimum{480, 400};
  explicit MainWindow(QWidget* parent = nullptr);

  // Restores a minimised window and brings it to the front.
  void raiseToFront();

 protected:
  bool event(QEvent* event) override;

 private:
  void updateTitleBarTheme();
};

// The window's first geometry on a screen whose free area is `available`: the
// wanted origin inside it and the wanted size, made smaller (never below the
// minimum) so that the window keeps the origin's margin on the far sides too.
QRect fittedWindowGeometry(const QRect& available, QPoint origin, QSize wanted, QSize minimum);

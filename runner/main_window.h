#pragma once
#include <QMainWindow>

// The program's only top-level window. Qt scales by the monitor's DPI itself, so
// sizes here are logical pixels.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "타르벤 (Tarvene)";
  explicit MainWindow(QWidget* parent = nullptr);

  // Restores a minimised window and brings it to the front.
  void raiseToFront();

 protected:
  bool event(QEvent* event) override;

 private:
  void updateTitleBarTheme();
};

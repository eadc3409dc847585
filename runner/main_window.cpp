#include "main_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromUtf8(kTitle));
  setGeometry(10, 10, 1280, 720);
  setMinimumSize(480, 400);
  setAttribute(Qt::WA_QuitOnClose);
  updateTitleBarTheme();
}

void MainWindow::raiseToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange)
    updateTitleBarTheme();
  return QMainWindow::event(event);
}

void MainWindow::updateTitleBarTheme() {
  // The window manager draws the title bar; on platforms that follow the colour
  // scheme it turns dark with the system. Nothing else is asked of it here.
}

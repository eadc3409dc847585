#include "main_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <algorithm>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromUtf8(kTitle));
  setMinimumSize(kMinimum);
  // A window wider or taller than its screen would open with its edge and the
  // section rail's lower entries out of reach.
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect available = shown ? shown->availableGeometry() : QRect(QPoint(0, 0), kSize + QSize(20, 20));
  setGeometry(fittedWindowGeometry(available, kOrigin, kSize, kMinimum));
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
  if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange) updateTitleBarTheme();
  return QMainWindow::event(event);
}

void MainWindow::updateTitleBarTheme() {
  // The window manager draws the title bar; on platforms that follow the colour
  // scheme it turns dark with the system. Nothing else is asked of it here.
}

QRect fittedWindowGeometry(const QRect& available, QPoint origin, QSize wanted, QSize minimum) {
  const int width = std::max(minimum.width(), std::min(wanted.width(), available.width() - 2 * origin.x()));
  const int height = std::max(minimum.height(), std::min(wanted.height(), available.height() - 2 * origin.y()));
  // On a screen smaller than the minimum the window starts at its corner.
  const int left = available.left() + std::max(0, std::min(origin.x(), available.width() - width));
  const int top = available.top() + std::max(0, std::min(origin.y(), available.height() - height));
  return {left, top, width, height};
}

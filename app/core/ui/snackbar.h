#pragma once
// Snackbars: one short message at a time, floating at the bottom of the root
// view (above the sheets of its window), dismissed by its timer, its action or its close icon. appMessenger() is
// the application-wide host, so code outside any screen can show one.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace tarvene {

class Timer;

struct SnackbarRequest {
  QString text;
  std::chrono::milliseconds duration{4000};
  QString actionLabel;  // none when empty
  std::function<void()> action;
  bool showClose = false;
};

class Snackbar : public QWidget {
  Q_OBJECT
 public:
  Snackbar(const SnackbarRequest& request, QWidget* parent);
  QString text() const;
  QPushButton* actionButton() const { return action_; }
  QToolButton* closeButton() const { return close_; }
 Q_SIGNALS:
  void dismissed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_ = nullptr;
  QPushButton* action_ = nullptr;
  QToolButton* close_ = nullptr;
};

class SnackbarHost : public QObject {
  Q_OBJECT
 public:
  SnackbarHost();
  ~SnackbarHost() override;

  // The view the snackbars float over; a new root view attaches itself.
  void attach(QWidget* root);
  QWidget* root() const { return root_; }

  // Shows the message at once, replacing the one on screen.
  void show(SnackbarRequest request);
  void show(const QString& text, std::chrono::milliseconds duration = std::chrono::milliseconds(4000));
  void hideCurrent();
  Snackbar* current() const { return current_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  // The top-level widget the message floats on: the root view's window.
  void setHost(QWidget* host);
  QPointer<QWidget> root_;
  QPointer<QWidget> host_;
  QPointer<Snackbar> current_;
  std::unique_ptr<Timer> timer_;
};

SnackbarHost& appMessenger();

}  // namespace tarvene

#pragma once
// The top of the home section: the date, a greeting by the hour, the button
// that brings the application and its modules up to date, and the quick box
// that takes a reference or a word to search.
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace tarvene {

class AppController;

QString homeGreeting(const QDateTime& now);
// Monday first.
QStringList weekdayNames();
QString homeDateLine(const QDateTime& now);

// The app's update status is not up to date, or some module can be updated.
bool hasPendingUpdatesHere(AppController& controller);

class HomePage : public QWidget {
  Q_OBJECT
 public:
  HomePage(AppController& controller, const QDateTime& now, QWidget* parent = nullptr);
  ~HomePage() override;

  QLineEdit* quickBox() const { return box_; }
  QPushButton* updateButton() const { return update_; }
  bool checking() const { return checking_; }
  bool pulsing() const { return pulse_.state() == QAbstractAnimation::Running; }
  void submitQuickBox(const QString& text);
  QCoro::Task<> checkForUpdatesFromHome();
  void updatePulse();

 private:
  void refreshButton();
  AppController& controller_;
  QDateTime now_;
  QLineEdit* box_ = nullptr;
  QPushButton* update_ = nullptr;
  bool checking_ = false;
  QVariantAnimation pulse_;
  int pulseRounds_ = 0;
};

}  // namespace tarvene

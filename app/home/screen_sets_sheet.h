#pragma once
// The screen-set sheet: the saved sets (tap applies and closes, the bin
// deletes), and "지금 화면 저장" with its name dialog.
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

#include "core/deferred_update.h"

namespace tarvene {

class AppController;

// The name dialog: one field pre-filled with "화면 {n}"; Enter or Save accept it.
class ScreenSetNameDialog : public QDialog {
 public:
  ScreenSetNameDialog(int number, QWidget* parent = nullptr);
  QString name() const;
  QLineEdit* field() const { return field_; }

 private:
  QLineEdit* field_ = nullptr;
};

// The sheet's content; rebuilt whenever the controller notifies.
class ScreenSetsSheetContent : public QWidget {
  Q_OBJECT
 public:
  explicit ScreenSetsSheetContent(AppController& controller, QWidget* parent = nullptr);
  void rebuildNow();
  // Opens the name dialog (not waited for); saves the trimmed name when it is not blank.
  ScreenSetNameDialog* openNameDialog();

 Q_SIGNALS:
  void applied();

 private:
  void scheduleRebuild();
  AppController& controller_;
  QVBoxLayout* rows_ = nullptr;
  int savedCount_ = 0;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

// Opens the sheet over the window of `context`; completes when it closes.
QCoro::Task<> showScreenSetsSheet(QWidget* context, AppController& controller);

}  // namespace tarvene

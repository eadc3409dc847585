#pragma once
// The finish notices of the module manager page: a snack bar with the result
// of a job the page started, and the result dialog unless it was seen.
#include <QPointer>
#include <QWidget>

#include "modules/actions/module_actions.h"

namespace tarvene {

class AppController;

// Listens to the controller for as long as `page` lives.
class ModuleJobNotices : public QObject {
  Q_OBJECT
 public:
  ModuleJobNotices(AppController& controller, QWidget* page);
  void scheduleJobNotices();

 private:
  AppController& controller_;
  QPointer<QWidget> page_;
  bool scheduled_ = false;
};

void showJobFinishNotices(QWidget* context, AppController& controller);

// The page link of a module screen: notices as snack bars, the import
// dialogs, the file picker of the platform, the job view.
ModulePageLink modulePageLinkFor(QWidget* page, AppController& controller);

}  // namespace tarvene

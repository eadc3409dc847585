#pragma once
// The view of a module job: header, the item in progress, the items by
// outcome, and close and retry. It reads the controller's job and follows its
// notifications; closing it never stops the job.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/deferred_update.h"
#include "modules/module_jobs.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tarvene {

class AppController;
class ElidedLabel;

class ModuleJobDialog : public QWidget {
  Q_OBJECT
 public:
  ModuleJobDialog(AppController& controller, std::shared_ptr<ModuleJob> job, std::function<void()> onClose,
                  QWidget* parent = nullptr);
  ~ModuleJobDialog() override;
  // The controller's job, else the one the view was opened with.
  std::shared_ptr<ModuleJob> shownJob() const;
  void rebuild();

 private:
  void scheduleRebuild();
  void follow(const std::shared_ptr<ModuleJob>& job);
  void retry();
  AppController& controller_;
  std::shared_ptr<ModuleJob> openedWith_;
  std::weak_ptr<ModuleJob> followed_;
  QMetaObject::Connection jobConnection_;
  std::function<void()> onClose_;
  QVBoxLayout* body_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuild(); }};
};

// Bottom sheet holding the view; completes when the sheet closes. Returns at
// once when the controller has no job.
QCoro::Task<> showModuleJobDialog(QWidget* context, AppController& controller);
// The centred frame the finish notices open; completes when it closes.
QCoro::Task<> showModuleJobResultDialog(QWidget* context, AppController& controller, std::shared_ptr<ModuleJob> job);

// The row the module manager shows while a job runs; a click opens the view.
class ModuleJobProgressTile : public QWidget {
  Q_OBJECT
 public:
  ModuleJobProgressTile(AppController& controller, std::shared_ptr<ModuleJob> job, QWidget* parent = nullptr);
  void rebuild();

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppController& controller_;
  std::shared_ptr<ModuleJob> job_;
  QLabel* title_ = nullptr;
  ElidedLabel* line_ = nullptr;
  QProgressBar* bar_ = nullptr;
};

// The update history, newest first.
class RecentUpdatesSheet : public QWidget {
  Q_OBJECT
 public:
  explicit RecentUpdatesSheet(std::vector<UpdateHistoryRecord> records, QWidget* parent = nullptr);
};

}  // namespace tarvene

#pragma once
// "읽기표": one day of a date-based reading plan at a time, with the day's
// readings and verse, the plan's topics, and a switch between installed plans.
// The pane owns the plan module it shows and follows module jobs through a
// ModuleChoice: a plan a job replaces is let go and taken up again after it.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>

#include "core/l10n/localize.h"
#include "plans/plan_module.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;
class ModuleChoice;
class PlanProgressRing;
class SegmentedPicker;

class PlansPane : public QWidget {
  Q_OBJECT
 public:
  explicit PlansPane(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  ~PlansPane() override;

  // Opens the installed plan and, only once it is open, lets the shown one go
  // and stores the choice; a plan that cannot be opened leaves the pane as it
  // was and says "읽기표를 열지 못했습니다". False in that case.
  bool selectPlanModule(const QString& id);
  // Stores the shown day as read or not read.
  void togglePlanDayDone(bool done);
  // Opens the reader at the chapter and closes the pane's page.
  void openPlanReading(int book, int chapter);

  PlanModule* module() const { return module_.get(); }
  // The shown day; none while no plan is open or the plan has no days.
  std::optional<int> day() const { return day_; }
  void setDay(int day);
  void goToToday();
  const std::set<int>& doneDays() const { return doneDays_; }
  int tab() const { return tab_; }
  void setTab(int tab);
  void setQuery(const QString& query);
  // The topics the topic view lists.
  const std::vector<PlanTopic>& topics() const { return topics_; }
  // The failure of the last open, for the no-plan view.
  const std::optional<QString>& openError() const { return openError_; }

 private:
  bool openPlan(const QString& id);
  void closePlan();
  void rebuild();
  void rebuildDayView();
  void refreshTopics();
  void onDayChanged(const QString& plan, int day, bool done);
  QWidget* buildAppBar();
  QWidget* buildNoPlan();

  std::shared_ptr<AppController> controller_;
  std::unique_ptr<PlanModule> module_;
  std::unique_ptr<ModuleChoice> choice_;
  std::optional<int> day_;
  std::set<int> doneDays_;
  QString query_;
  int tab_ = 0;
  bool hasTopics_ = false;
  std::vector<PlanTopic> topics_;
  std::optional<QString> openError_;
  UiLang builtLanguage_ = UiLang::ko;
  bool disposing_ = false;

  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> body_;
  QPointer<QWidget> dayContent_;
  QVBoxLayout* dayColumn_ = nullptr;
  QPointer<QStackedWidget> stack_;
  QPointer<QListView> topicList_;
  QPointer<QLabel> noTopics_;
  QStandardItemModel* topicModel_ = nullptr;
};

}  // namespace tarvene

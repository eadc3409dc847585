#pragma once
// The page of the plan section, also pushed from the reader's menu: the app
// bar "읽기표" with "날짜별 읽기표", which opens the plans pane, over the
// 66-book reading chart.
#include <QWidget>
#include <memory>

namespace tarvene {

class AppController;
class BibleReadingChart;

class PlanSectionPage : public QWidget {
  Q_OBJECT
 public:
  // A page pushed over another has a back button; the section's page has none.
  enum class Placement { pushed, section };
  explicit PlanSectionPage(std::shared_ptr<AppController> controller, Placement placement = Placement::section,
                           QWidget* parent = nullptr);
  BibleReadingChart* chart() const { return chart_; }
  // Pushes the plans pane over the page.
  QWidget* openPlansPane();

 private:
  std::shared_ptr<AppController> controller_;
  BibleReadingChart* chart_ = nullptr;
};

}  // namespace tarvene

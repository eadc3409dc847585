/*
 * Builds a page with a header bar and, below it, the reading chart, which takes the rest of the
 * height. The bar's text button leads to openPlansPane, which pushes a pane that shares the page's
 * controller. A controller change resets only the title and the button text here.
 */
#include "plans/ui/plan_section_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "plans/ui/bible_reading_chart.h"
#include "plans/ui/plans_pane.h"

namespace tarvene {

PlanSectionPage::PlanSectionPage(std::shared_ptr<AppController> controller, Placement placement, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("plan-section-page"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(palette);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  PageHeader header = makePageHeader(this, localize("읽기표"), QStringLiteral("plan-section-title"));
  // As a section's own page there is nowhere to go back to.
  header.back->setVisible(placement == Placement::pushed);
  // Without the back button the row sets its own margins, so the title starts 16 px from the left
  // edge.
  if (placement == Placement::section) header.row->setContentsMargins(16, 10, 12, 6);
  // The header struct is a local that ends with the constructor, so the change handler below
  // captures the widget pointers themselves.
  QLabel* title = header.title;
  QHBoxLayout* bar = header.row;
  auto* byDate = new QPushButton(localize("날짜별 읽기표"), this);
  byDate->setObjectName(QStringLiteral("plan-section-by-date"));
  setButtonStyle(byDate, "text");
  byDate->setIcon(themedIcon(IconKind::calendar, currentTheme().scheme.primary));
  byDate->setCursor(Qt::PointingHandCursor);
  connect(byDate, &QPushButton::clicked, this, guarded([this] { openPlansPane(); }));
  bar->addWidget(byDate);
  column->addWidget(header.bar);
  chart_ = new BibleReadingChart(*controller_, this);
  column->addWidget(chart_, 1);
  // The chart follows the language with the book list; the bar's two texts here.
  connect(controller_.get(), &AppController::changed, this, guarded([title, byDate] {
            title->setText(localize("읽기표"));
            byDate->setText(localize("날짜별 읽기표"));
          }));
}

// Each call makes a new pane, which picks its plan from the stored id.
QWidget* PlanSectionPage::openPlansPane() { return pushPage(this, new PlansPane(controller_)); }

}  // namespace tarvene

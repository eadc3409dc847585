// The reading plans in the frame: the chart as the plan section's page, the
// plans pane behind the study tool, and the two home cards.
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "home/home_dashboard.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/study_tools.h"
#include "plans/plan_cards.h"
#include "plans/plan_labels.h"
#include "plans/reading_chart_data.h"
#include "plans/ui/plan_widgets.h"
#include "reader/data/navigation.h"
#include "userdb/plan_progress.h"

namespace tarvene {

namespace {

// parent may be null, as for the invitation text, which is then handed to HomeCard as its body.
QLabel* cardText(const QString& text, TextRole role, QWidget* parent) {
  auto* label = new WrapLabel(text, parent);
  setTextRole(label, role);
  return label;
}

// The button has no parent yet, so the caller must hand it to a card that takes it over. A
// button's text reads a lone ampersand as a shortcut mark, hence literalAmpersands. The connection
// has the button as its context and ends with it.
QPushButton* cardButton(const QString& label, const char* name, std::function<void()> action) {
  auto* b = new QPushButton(literalAmpersands(label));
  b->setObjectName(QString::fromLatin1(name));
  setButtonStyle(b, "text");
  b->setCursor(Qt::PointingHandCursor);
  QObject::connect(b, &QPushButton::clicked, b, guarded(std::move(action)));
  return b;
}

// A plan card built again after a notification of the controller or a mark of
// any plan, once per turn of the event loop.
class PlanCardHost : public QWidget {
 public:
  // build runs once here, so the card is there as soon as the host is, and again on every rebuild.
  // Whatever it captures must live as long as the host.
  PlanCardHost(AppController& controller, std::function<QWidget*()> build) : build_(std::move(build)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Both signals share pending_, so three notifications in one turn start one timer and cause
    // one rebuild. The delay also means that a click inside the card finishes its handler before
    // the card is replaced.
    auto later = [this] {
      if (pending_) return;
      pending_ = true;
      // The host is the timer's context, so a rebuild still waiting when the host is deleted does
      // not run.
      QTimer::singleShot(0, this, guarded([this] { rebuild(); }));
    };
    connect(&controller, &AppController::changed, this, guarded(later));
    connect(&planProgress(controller), &PlanProgressStore::dayChanged, this, guarded(later));
  }

 private:
  void rebuild() {
    // Cleared before build_ runs, so a notification that arrives during the build asks for another
    // rebuild and is not lost.
    pending_ = false;
    // The old card is deleted by the event loop, not on the spot, and Qt then takes it out of the
    // layout by itself.
    if (current_) current_->deleteLater();
    // A null result leaves the host empty but still connected, so a later notification can bring
    // the card back.
    current_ = build_();
    if (current_) layout_->addWidget(current_);
  }
  std::function<QWidget*()> build_;
  QVBoxLayout* layout_ = nullptr;
  // Turns null if the card is deleted from elsewhere, which keeps rebuild from touching it.
  QPointer<QWidget> current_;
  bool pending_ = false;
};

// A snapshot of the record at this moment; PlanCardHost calls it again to show later progress.
QWidget* makeReadingRecordCard(AppController& controller) {
  const ReadingRecordSummary summary = readingRecordSummary(controller);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* count = cardText(localize("전체 {0}장 중 {1}장 읽음",
                                  {QString::number(summary.totalChapters), QString::number(summary.readChapters)}),
                         TextRole::bodyMedium, body);
  count->setObjectName(QStringLiteral("reading-record-count"));
  column->addWidget(count);
  // The bar takes a fraction: 300 of 1200 chapters give 0.25. The test for a total of 0 avoids a
  // division by zero and shows an empty bar.
  auto* bar = new ProgressLine(
      summary.totalChapters > 0 ? double(summary.readChapters) / summary.totalChapters : 0.0, 6, body);
  bar->setObjectName(QStringLiteral("reading-record-bar"));
  column->addWidget(bar);
  if (summary.latest) {
    auto* line = cardText(readingRecordLine(controller, *summary.latest), TextRole::bodySmall, body);
    line->setObjectName(QStringLiteral("reading-record-latest"));
    line->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(line);
  }
  // The button's action keeps this pointer, so the controller must outlive the card.
  AppController* c = &controller;
  auto* card = new HomeCard(
      IconKind::barChart, localize("성경 읽기 기록"), body,
      {cardButton(localize("읽기표 열기"), "reading-record-open", [c] { setSection(*c, Section::plan); })}, false);
  card->setObjectName(QStringLiteral("reading-record-card"));
  return card;
}

// Has three outcomes: an invitation when there is no plan, null when the plan cannot be shown now,
// and otherwise the card for the day of moment. The caller has to accept null.
QWidget* makeTodayPlanCard(AppController& controller, const QDateTime& moment) {
  const TodayPlan plan = todayPlan(controller, moment);
  AppController* c = &controller;
  // This button leads to the library section, where the full card's button opens the plan section.
  // Both cards carry the same object name.
  if (plan.state == TodayPlan::State::noPlan) {
    auto* text = cardText(localize("1년 1독 읽기표를 받으면 날마다 읽을 곳과 진도가 여기에 보입니다."),
                          TextRole::bodyMedium, nullptr);
    text->setObjectName(QStringLiteral("today-plan-invite"));
    auto* card = new HomeCard(
        IconKind::calendar, localize("오늘의 읽기표"), text,
        {cardButton(localize("읽기표 받기"), "today-plan-get", [c] { setSection(*c, Section::library); })}, false);
    card->setObjectName(QStringLiteral("today-plan-card"));
    return card;
  }
  // During a module job, or when the plan cannot be read, the card stays away.
  if (plan.state != TodayPlan::State::shown) return nullptr;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Without a day the card still shows the bar and the progress line below; only the day row and
  // its readings are replaced by a sentence.
  if (!plan.day) {
    auto* empty = cardText(localize("이 읽기표에는 날짜별로 읽을 곳이 없습니다."), TextRole::bodyMedium, body);
    empty->setObjectName(QStringLiteral("today-plan-empty"));
    column->addWidget(empty);
  } else {
    auto* dayRow = new QHBoxLayout;
    dayRow->setSpacing(8);
    auto* day = cardText(localize("{0}일째", {QString::number(*plan.day)}), TextRole::titleMedium, body);
    day->setObjectName(QStringLiteral("today-plan-day"));
    dayRow->addWidget(day);
    if (plan.dayDone) {
      auto* done = new QFrame(body);
      done->setObjectName(QStringLiteral("today-plan-done"));
      auto* doneRow = new QHBoxLayout(done);
      doneRow->setContentsMargins(8, 2, 10, 2);
      doneRow->setSpacing(4);
      auto* check = new QLabel(done);
      check->setPixmap(iconPixmap(IconKind::check, currentTheme().scheme.onSecondaryContainer, 16));
      doneRow->addWidget(check);
      auto* doneText = new QLabel(localize("다 읽음"), done);
      setTextRole(doneText, TextRole::labelMedium);
      doneRow->addWidget(doneText);
      // The object name in the selector keeps the background off the two labels inside, since
      // QLabel is a QFrame as well.
      done->setStyleSheet(QStringLiteral("QFrame#today-plan-done { background: %1; border-radius: 10px; }")
                              .arg(currentTheme().scheme.secondaryContainer.name()));
      dayRow->addWidget(done);
    }
    dayRow->addStretch(1);
    column->addLayout(dayRow);
    if (!plan.readings.empty()) {
      auto* chips = new QWidget(body);
      chips->setObjectName(QStringLiteral("today-plan-readings"));
      auto* flow = new FlowLayout(chips, 6, 6);
      flow->setContentsMargins(0, 0, 0, 0);
      for (const PlanReading& r : plan.readings) {
        auto* chip = new Chip(planReadingChipLabel(controller, r), false, chips);
        chip->setObjectName(QStringLiteral("today-plan-reading"));
        // Copied because r refers into plan, which is gone by the time the chip is clicked. The
        // chip opens the reader at chapterFrom.
        const int book = r.book, chapter = r.chapterFrom;
        QObject::connect(chip, &QAbstractButton::clicked, chip, guarded([c, book, chapter] {
                           goToChapter(*c, book, chapter);
                         }));
        flow->addWidget(chip);
      }
      column->addWidget(chips);
    }
  }
  // 90 of 360 days give 0.25, and a plan without days gives an empty bar. The percentage in the
  // text below is plan.percent, not this fraction.
  auto* bar = new ProgressLine(plan.dayCount > 0 ? double(plan.doneCount) / plan.dayCount : 0.0, 6, body);
  bar->setObjectName(QStringLiteral("today-plan-bar"));
  column->addWidget(bar);
  auto* progress = cardText(localize("{0} · {1}/{2}일 ({3}%)", {plan.title, QString::number(plan.doneCount),
                                                               QString::number(plan.dayCount),
                                                               QString::number(plan.percent)}),
                            TextRole::bodySmall, body);
  progress->setObjectName(QStringLiteral("today-plan-progress"));
  progress->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(progress);
  auto* card = new HomeCard(
      IconKind::calendar, localize("오늘의 읽기표"), body,
      {cardButton(localize("읽기표 열기"), "today-plan-open", [c] { setSection(*c, Section::plan); })}, false);
  card->setObjectName(QStringLiteral("today-plan-card"));
  return card;
}

}  // namespace

// The route of the plan section has to be registered before this call; otherwise it returns with
// cards unchanged and neither card appears.
void addPlanCards(DashboardCards& cards) {
  // The cards lead to the plan section.
  if (!routeTable().registered(sectionRoute(Section::plan))) return;
  cards.cards[HomeCardId::readingRecord] = [](AppController& c, const QDateTime&) -> QWidget* {
    // The inner function holds the controller by reference for as long as the host lives, so the
    // controller must outlive the dashboard's cards.
    return new PlanCardHost(c, [&c] { return makeReadingRecordCard(c); });
  };
  // The card's day is the one of the moment the home page was built.
  cards.cards[HomeCardId::todayPlan] = [](AppController& c, const QDateTime& now) -> QWidget* {
    // now is captured by value, because the reference passed in need not last until a later
    // rebuild.
    return new PlanCardHost(c, [&c, now] { return makeTodayPlanCard(c, now); });
  };
}

}  // namespace tarvene

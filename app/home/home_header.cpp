/*
 * Builds the top of the home page from one fixed moment, after which only the update button
 * follows the application's state. Each AppController::changed makes refreshButton and updatePulse
 * ask hasPendingUpdatesHere again, so the button's look and its pulse rest on the same answer.
 * Text from the box, the go button and the example chips meets in submitQuickBox, which opens a
 * chapter or a search. A click on the update button runs a coroutine, kept single by checking_,
 * that refreshes the update information and then updates either the application or its modules.
 * The page may go away during a wait, so the coroutine holds a QPointer to it.
 */
#include "home/home_header.h"

#include "modules/app_update_feed.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "modules/ui/module_job_dialog.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/versions.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/home_icons.h"
#include "home/app_installer.h"
#include "home/update_prompt.h"
#include "modules/actions/module_actions.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"

namespace tarvene {

// Each bound belongs to the next greeting: 11:59 is still morning, 12:00 is afternoon, and 18:00
// up to midnight is evening.
QString homeGreeting(const QDateTime& now) {
  const int hour = now.time().hour();
  if (hour < 5) return localize("고요한 밤입니다");
  if (hour < 12) return localize("좋은 아침입니다");
  if (hour < 18) return localize("평안한 오후입니다");
  return localize("평안한 저녁입니다");
}

QStringList weekdayNames() {
  // Context keys: a lone syllable such as "월" means other things elsewhere.
  return {localizeIn("weekday", "월"), localizeIn("weekday", "화"), localizeIn("weekday", "수"),
          localizeIn("weekday", "목"), localizeIn("weekday", "금"), localizeIn("weekday", "토"),
          localizeIn("weekday", "일")};
}

// Needs a valid date. Qt numbers the days from Monday as 1, so a Wednesday gives 3 and takes index
// 2 of weekdayNames, "수"; an invalid date gives 0 and would ask for index -1.
QString homeDateLine(const QDateTime& now) {
  const QDate d = now.date();
  return localize("{0}년 {1}월 {2}일 {3}요일", {QString::number(d.year()), QString::number(d.month()),
                                                QString::number(d.day()), weekdayNames().at(d.dayOfWeek() - 1)});
}

// The application's status is asked first, and the modules are counted only when it is up to date.
bool hasPendingUpdatesHere(AppController& controller) {
  if (appUpdateStatus(controller) != AppUpdateStatus::upToDate) return true;
  return updatableModuleCount(controller) > 0;
}

namespace {
constexpr int kPulseMs = 650;
// Counts single passes, up or down, not pairs: 8 passes of 650 ms make a pulse of 5.2 seconds.
constexpr int kPulseRounds = 8;
}  // namespace

HomePage::HomePage(AppController& controller, const QDateTime& now, QWidget* parent)
    : QWidget(parent), controller_(controller), now_(now) {
  setObjectName(QStringLiteral("home-page"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(16, 20, 16, 4);
  auto* holder = new QWidget(this);
  holder->setMaximumWidth(1240);
  outer->addWidget(holder, 1);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  auto* date = new QLabel(homeDateLine(now), holder);
  date->setObjectName(QStringLiteral("home-date"));
  setTextRole(date, TextRole::titleMedium);
  date->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(date);

  auto* greetingRow = new QWidget(holder);
  auto* greetingFlow = new FlowLayout(greetingRow, 16, 8);
  auto* greeting = new QLabel(homeGreeting(now), greetingRow);
  greeting->setObjectName(QStringLiteral("home-greeting"));
  setTextRole(greeting, TextRole::headlineLarge);
  greetingFlow->addWidget(greeting);
  update_ = new QPushButton(greetingRow);
  update_->setObjectName(QStringLiteral("home-update"));
  update_->setCursor(Qt::PointingHandCursor);
  greetingFlow->addWidget(update_);
  column->addWidget(greetingRow);
  // The page is the context object of this and the following connections, so they end with it.
  connect(update_, &QPushButton::clicked, this, guarded([this] { spawn(checkForUpdatesFromHome()); }));

  auto* boxRow = new QWidget(holder);
  boxRow->setMaximumWidth(760);
  auto* boxLayout = new QHBoxLayout(boxRow);
  boxLayout->setContentsMargins(0, 4, 0, 0);
  box_ = new QLineEdit(boxRow);
  box_->setObjectName(QStringLiteral("home-go"));
  box_->setPlaceholderText(localize("구절(요 3:16)이나 찾을 낱말을 넣으세요"));
  box_->addAction(homeIcon(HomeIcon::magnifier, false, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  box_->setMinimumHeight(44);
  box_->setStyleSheet(QStringLiteral("QLineEdit#home-go { background: %1; border: none; border-radius: 12px; "
                                     "padding: 0 8px; font-size: 15px; }")
                          .arg(fillColor(currentTheme()).name()));
  boxLayout->addWidget(box_, 1);
  auto* go = new QToolButton(boxRow);
  go->setObjectName(QStringLiteral("home-go-button"));
  go->setToolTip(localize("가기"));
  go->setAutoRaise(true);
  go->setIcon(homeIcon(HomeIcon::arrowCircle, true, currentTheme().scheme.primary, 28));
  go->setIconSize(QSize(28, 28));
  boxLayout->addWidget(go);
  connect(box_, &QLineEdit::returnPressed, this, guarded([this] { submitQuickBox(box_->text()); }));
  connect(go, &QToolButton::clicked, this, guarded([this] { submitQuickBox(box_->text()); }));
  column->addWidget(boxRow);

  auto* chips = new QWidget(holder);
  auto* chipFlow = new FlowLayout(chips, 8, 8);
  // A chip submits its translated label, the same text it shows. A translated reference must
  // therefore stay one that parseVerseRef can read, or the click ends in a word search.
  for (const char* example : {"요 3:16", "시 23", "롬 8:28", "마 5:3", "사랑", "믿음"}) {
    const QString label = localize(example);
    auto* chip = new Chip(label, false, chips);
    chip->setObjectName(QStringLiteral("home-example"));
    connect(chip, &QAbstractButton::clicked, this, guarded([this, label] { submitQuickBox(label); }));
    chipFlow->addWidget(chip);
  }
  column->addWidget(chips);

  // The button takes ownership of the effect, so the raw pointer captured by the handler below
  // holds as long as the button keeps this effect.
  auto* effect = new QGraphicsOpacityEffect(update_);
  update_->setGraphicsEffect(effect);
  pulse_.setStartValue(0.0);
  pulse_.setEndValue(1.0);
  pulse_.setDuration(kPulseMs);
  pulse_.setCurrentTime(kPulseMs);
  connect(&pulse_, &QVariantAnimation::valueChanged, this, guarded([effect](const QVariant& v) {
    // Ease-in-out onto 0.38 … 1.0.
    static const QEasingCurve curve = [] {
      QEasingCurve c(QEasingCurve::BezierSpline);
      c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
      return c;
    }();
    // The curve is symmetric, so halfway through a pass, at 0.5, the opacity is 0.38 + 0.62 × 0.5
    // = 0.69.
    effect->setOpacity(0.38 + 0.62 * curve.valueForProgress(v.toDouble()));
  }));
  // finished comes at the end of a single pass. After passes 1 to 7 the direction flips and the
  // next one starts; the eighth reaches kPulseRounds and nothing follows it.
  connect(&pulse_, &QVariantAnimation::finished, this, guarded([this] {
    if (++pulseRounds_ >= kPulseRounds) return;
    pulse_.setDirection(pulse_.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                          : QAbstractAnimation::Forward);
    pulse_.start();
  }));
  connect(&controller_, &AppController::changed, this, guarded([this] {
    refreshButton();
    updatePulse();
  }));
  refreshButton();
  updatePulse();
}

// The pulse stops while the button and its effect still exist: the base class deletes the child
// widgets only after this body has run.
HomePage::~HomePage() { pulse_.stop(); }

// Derives the whole look of the button from the controller and checking_. The controller does not
// announce a change of checking_, so code that sets the flag has to call this itself.
void HomePage::refreshButton() {
  const bool pending = hasPendingUpdatesHere(controller_);
  const bool busy = controller_.state<ModuleJobState>().moduleBusy || isModuleJobRunning(controller_);
  update_->setText(pending ? localize("새 업데이트 설치") : localize("바로 업데이트"));
  const QColor primary = currentTheme().scheme.primary;
  // A running check takes precedence over the pending state: it shows the refresh icon in the
  // secondary ink, whatever is waiting.
  update_->setIcon(checking_ ? homeIcon(HomeIcon::refresh, false, currentTheme().secondaryInk(), 17)
                             : homeIcon(pending ? HomeIcon::downloadCircle : HomeIcon::refresh, pending, primary, 17));
  update_->setEnabled(!busy && !checking_);
  update_->setStyleSheet(pending ? QStringLiteral("QPushButton#home-update { border: 2px solid %1; border-radius: 18px;"
                                                  " padding: 6px 14px; color: %1; }")
                                       .arg(primary.name())
                                 : QStringLiteral("QPushButton#home-update { border: 1px solid %1; border-radius: 18px;"
                                                  " padding: 6px 14px; color: %2; }")
                                       .arg(currentTheme().scheme.outlineVariant.name(), primary.name()));
}

// Starts or ends the pulse to match the pending state. It may be called at any time, as it is on
// every change of the controller.
void HomePage::updatePulse() {
  if (hasPendingUpdatesHere(controller_)) {
    // A running pulse keeps its count, so a burst of changes does not prolong it. Once its rounds
    // are over, the next change with an update still pending starts a new set.
    if (pulse_.state() == QAbstractAnimation::Running) return;
    pulseRounds_ = 0;
    // First from the current value up.
    pulse_.setDirection(QAbstractAnimation::Forward);
    pulse_.start();
    return;
  }
  // The order matters. Reaching the end while running would emit finished, whose handler starts
  // another pass, so the pulse is stopped first. Turning a stopped animation forward can reset its
  // time to 0, so the time is set last.
  pulse_.stop();
  pulse_.setDirection(QAbstractAnimation::Forward);
  pulse_.setCurrentTime(kPulseMs);
}

// Blank input does nothing. Other input is tried as a verse reference first and becomes a search
// when it is not one.
void HomePage::submitQuickBox(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  const auto ref = parseVerseRef(controller_, trimmed);
  // trimmed is a separate string, so the search below still has its text after the box is emptied.
  box_->clear();
  if (!ref) {
    pushRoute(this, QStringLiteral("search/page"), {trimmed, {}});
    return;
  }
  goToChapter(controller_, ref->book, ref->chapter, ref->verse);
}

// The controller must outlive the coroutine, which goes on using it after the page is gone.
QCoro::Task<> HomePage::checkForUpdatesFromHome() {
  if (checking_) co_return;
  checking_ = true;
  refreshButton();
  // Becomes null when the page is deleted, which can happen during any of the waits below. Members
  // may be touched only after testing it.
  QPointer<HomePage> self(this);
  AppController& c = controller_;
  auto refreshing = refreshUpdateInfo(c);
  co_await std::move(refreshing);
  if (!self) co_return;
  const auto release = latestAppRelease(c);
  // An application update goes first: modules are updated here only when there is no release to
  // install.
  if (!release || appUpdateStatus(c) == AppUpdateStatus::upToDate) {
    if (updatableModuleCount(c) > 0) {
      auto updating = updateAllModules(c);
      co_await std::move(updating);
      // The modules are updated even if the page has gone in the meantime; only the dialog needs
      // it.
      if (self) {
        auto dialog = showModuleJobDialog(self, c);
        co_await std::move(dialog);
      }
    } else if (self) {
      // A failed refresh leaves its text as the pending notice; a failed read
      // of the app's own feed is no "up to date" either.
      const auto error = c.pendingNotice ? c.pendingNotice : appUpdateFeedFailure(c);
      appMessenger().show(error ? localize("업데이트를 확인하지 못했습니다: {0}", {*error})
                                : localize("앱과 자료가 모두 최신입니다."));
    }
  } else if (canInstallInApp(*release)) {
    auto installing = downloadAndInstallUpdate(self, *release);
    co_await std::move(installing);
  } else {
    bool opened = openUpdateDownloadPage(*release);
    // The website is the fallback when the download page does not open, and opening it counts as
    // success for the message below.
    if (!opened) opened = openWebsite();
    // Only a page the launcher reports as opened is announced as a started download.
    if (self) {
      appMessenger().show(opened ? localize("타르벤 {0} 업데이트 파일 다운로드를 시작했습니다.", {release->version})
                                 : localize("사이트를 열 수 없습니다. 인터넷 연결을 확인하세요."));
    }
  }
  // Without the page there is no flag to clear and no button to redraw.
  if (!self) co_return;
  checking_ = false;
  refreshButton();
}

}  // namespace tarvene

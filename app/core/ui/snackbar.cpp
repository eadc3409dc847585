/*
 * Puts one short message at a time at the bottom of the application's window. show() takes down
 * the message on screen, finds the window of the attached root view, makes a bar as its child,
 * places it and starts a timer; the timer, the action button and the close button end in
 * hideCurrent(). Event filters on the root view and the window keep the bar in position and above
 * newly added children. A root view has to be attached first, as without one show() displays
 * nothing.
 */
#include "core/ui/snackbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
}  // namespace

Snackbar::Snackbar(const SnackbarRequest& request, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("snackbar"));
  setAttribute(Qt::WA_StyledBackground, false);
  auto* row = new QHBoxLayout(this);
  // The close button has 4 px of padding of its own, so the right margin shrinks from 12 to 6 when
  // it is there.
  row->setContentsMargins(16, 10, request.showClose ? 6 : 12, 10);
  row->setSpacing(8);
  label_ = new QLabel(request.text, this);
  label_->setWordWrap(true);
  label_->setObjectName(QStringLiteral("snackbar-text"));
  QFont font = currentTheme().text.bodyMedium.font();
  font.setWeight(QFont::Medium);
  label_->setFont(font);
  label_->setStyleSheet(QStringLiteral("color:#FFFFFF;background:transparent;"));
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(label_, 1);
  if (!request.actionLabel.isEmpty()) {
    action_ = new QPushButton(request.actionLabel, this);
    action_->setObjectName(QStringLiteral("snackbar-action"));
    action_->setCursor(Qt::PointingHandCursor);
    action_->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:#FF4F5E;border:none;padding:6px 8px;"
                       "min-width:0;min-height:0;font-size:15px;font-weight:600;}"
                       "QPushButton:hover{background:rgba(255,255,255,20);border-radius:8px;}"));
    // The lambda keeps its own copy: `request` is a reference and need not outlive the
    // constructor.
    auto action = request.action;
    // The action runs before the signal. If it shows another message, this bar is already replaced
    // but still alive, since its deletion is deferred, and the host ignores its late dismissed().
    connect(action_, &QPushButton::clicked, this, guarded([this, action] {
              if (action) action();
              Q_EMIT dismissed();
            }));
    row->addWidget(action_);
  }
  if (request.showClose) {
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("snackbar-close"));
    close_->setIcon(themedIcon(IconKind::close, QColor(255, 255, 255, 220), 18));
    close_->setToolTip(localize("닫기"));
    close_->setStyleSheet(
        QStringLiteral("QToolButton{background:transparent;border:none;padding:4px;}"
                       "QToolButton:hover{background:rgba(255,255,255,20);border-radius:8px;}"));
    connect(close_, &QToolButton::clicked, this, guarded([this] { Q_EMIT dismissed(); }));
    row->addWidget(close_);
  }
}

QString Snackbar::text() const { return label_->text(); }

void Snackbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A soft shadow stands in for the elevation.
  for (int i = 3; i >= 1; --i) {
    p.setPen(Qt::NoPen);
    // Three stacked layers: i = 3 is inset 2 px at alpha 12, i = 1 spans the full width at alpha
    // 36, and their overlap darkens inwards.
    p.setBrush(QColor(0, 0, 0, 12 * (4 - i)));
    p.drawRoundedRect(QRectF(rect()).adjusted(i - 1, i, -(i - 1), 0), 14, 14);
  }
  p.setBrush(currentTheme().snackbarBackground());
  p.drawRoundedRect(QRectF(rect()).adjusted(3, 0, -3, -3), 14, 14);
}

SnackbarHost::SnackbarHost() = default;
SnackbarHost::~SnackbarHost() = default;

void SnackbarHost::attach(QWidget* root) {
  if (root_ == root) return;
  hideCurrent();
  if (root_) root_->removeEventFilter(this);
  root_ = root;
  if (root_) root_->installEventFilter(this);
}

void SnackbarHost::setHost(QWidget* host) {
  if (host_ == host) return;
  // When the root view is itself the window, attach() has put the filter on it already; removing
  // it here would end the watch on the root view too.
  if (host_ && host_ != root_) host_->removeEventFilter(this);
  host_ = host;
  if (host_ && host_ != root_) host_->installEventFilter(this);
}

void SnackbarHost::show(const QString& text, std::chrono::milliseconds duration) {
  SnackbarRequest request;
  request.text = text;
  request.duration = duration;
  show(std::move(request));
}

void SnackbarHost::show(SnackbarRequest request) {
  hideCurrent();
  if (!root_) return;
  // Sheets and dialogs of the window lie over the root view; a message floats
  // on the window itself so that it is read above them.
  setHost(root_->window());
  auto* bar = new Snackbar(request, host_);
  current_ = bar;
  connect(bar, &Snackbar::dismissed, this, guarded([this, bar] {
            if (current_ == bar) hideCurrent();
          }));
  place();
  bar->show();
  bar->raise();
  // The window owns the bar and may destroy it before the time is up; the guarded pointer is then
  // null and the timer does nothing.
  QPointer<Snackbar> target = bar;
  timer_ = Clock::instance().singleShot(request.duration, [this, target] {
    if (target && current_ == target) hideCurrent();
  });
}

void SnackbarHost::hideCurrent() {
  timer_.reset();
  if (current_) {
    current_->hide();
    // Deferred because the call may come from a click on one of the bar's own buttons, whose
    // signal is still being delivered.
    current_->deleteLater();
  }
  current_ = nullptr;
}

void SnackbarHost::place() {
  if (!current_ || !root_ || !host_) return;
  // At the bottom of the root view, wherever it lies in the window.
  const QRect area(root_->mapTo(host_, QPoint(0, 0)), root_->size());
  // A root view 400 px wide gives min(560, 368) = 368 and a 16 px gap on both sides; one 1000 px
  // wide gives 560 and gaps of 220. Below 152 px the floor of 120 takes over.
  const int width = std::min(kMaxWidth, area.width() - 2 * kMargin);
  current_->setFixedWidth(std::max(120, width));
  // The text wraps, so the height follows from the width, which has to be fixed first.
  const int height = current_->heightForWidth(current_->width());
  current_->setFixedHeight(std::max(current_->sizeHint().height(), height));
  current_->move(area.left() + (area.width() - current_->width()) / 2,
                 area.top() + area.height() - current_->height() - kMargin);
}

bool SnackbarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == root_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
  if (watched == host_ && event->type() == QEvent::Resize) place();
  // A sheet opened while a message shows raises itself once it is made: the
  // message goes back on top after that.
  if (watched == host_ && event->type() == QEvent::ChildAdded && current_ &&
      static_cast<QChildEvent*>(event)->child() != current_.data()) {
    QTimer::singleShot(0, this, [bar = current_] {
      if (bar) bar->raise();
    });
  }
  // A message speaks the language it was written in: a change of the UI
  // language takes it away rather than leave it in the old one.
  if (watched == host_ && event->type() == QEvent::LanguageChange && current_)
    QTimer::singleShot(0, this, [this] { hideCurrent(); });
  return QObject::eventFilter(watched, event);
}

SnackbarHost& appMessenger() {
  static SnackbarHost* host = new SnackbarHost;  // lives for the whole run
  return *host;
}

}  // namespace tarvene

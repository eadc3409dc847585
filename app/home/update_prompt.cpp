/*
 * Takes the user from a newly found release to its installer or download page.
 * scheduleUpdatePrompt opens showUpdateDialog, whose accepted answer leads to the action chosen by
 * updateActionFor; an in-app install goes on to downloadAndInstallUpdate, which shows progress and
 * then either launches the installer or reports the failure. ForcedUpdatePage starts the same
 * download from its own button, without the question first. The dialogs delete themselves on
 * closing and the coroutines are suspended meanwhile, so widgets needed after a wait are held
 * through QPointer.
 */
#include "home/update_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "core/app_controller.h"
#include "core/build_config.h"
#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "core/versions.h"
#include "home/app_installer.h"
#include "modules/ui/dialog_wait.h"

namespace tarvene {

using namespace std::chrono_literals;

namespace {

// Made without a parent: the layout it is added to hands it to the dialog or page, which then owns
// it. A button that never reaches a layout would have no owner.
QPushButton* dialogButton(const QString& text, const char* style, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  setButtonStyle(button, style);
  return button;
}

QLabel* wrappedText(const QString& text, const QString& name, TextRole role) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  // Release notes and error messages pass through here. Under Qt's default setting, text that
  // looks like HTML would be rendered as rich text instead of being shown as written.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

// What the dialog's filled button does for a release.
enum class UpdateAction { install, website, downloadPage, none };

// The order is the preference: installing in the app wins over a download page, and the web site
// is used only when neither is possible.
UpdateAction updateActionFor(const AppUpdateInfo& info) {
  if (canInstallInApp(info)) return UpdateAction::install;
  if (allowedDownloadPage(info)) return UpdateAction::downloadPage;
  // A build without a web site has nowhere to send the user.
  return hasWebsite() ? UpdateAction::website : UpdateAction::none;
}

class UpdateDialog : public QDialog {
 public:
  // The dialog itself carries out nothing. It ends accepted or rejected, and showUpdateDialog then
  // acts on the same `action` value that chose the button's label here.
  UpdateDialog(const AppUpdateInfo& info, UpdateAction action, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("app-update-dialog"));
    const QString title = localize("타르벤 {0}이 나왔습니다", {info.version});
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* heading = wrappedText(title, QStringLiteral("app-update-title"), TextRole::titleLarge);
    column->addWidget(heading);
    QString body = localize("지금 버전: {0}", {appVersion()});
    if (const auto notes = releaseNotes(info); notes && !notes->isEmpty()) body += QStringLiteral("\n\n") + *notes;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(wrappedText(body, QStringLiteral("app-update-body"), TextRole::bodyMedium));
    // The notes take all the spare height and scroll inside it, so a long text does not push the
    // buttons out of the window.
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* later = dialogButton(localize("나중에"), "text", QStringLiteral("app-update-later"));
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(later);
    const QString label = action == UpdateAction::install        ? localize("지금 설치")
                          : action == UpdateAction::website      ? localize("누리집 열기")
                          : action == UpdateAction::downloadPage ? localize("받기")
                                                                 : QString();
    // For UpdateAction::none the label is empty and no filled button is made, which leaves the
    // user only ways to reject the dialog.
    if (!label.isEmpty()) {
      auto* go = dialogButton(label, "filled", QStringLiteral("app-update-go"));
      connect(go, &QPushButton::clicked, this, &QDialog::accept);
      buttons->addWidget(go);
      go->setDefault(true);
    }
    column->addLayout(buttons);
    setMinimumWidth(380);
  }
};

class InstallFailedDialog : public QDialog {
 public:
  // Accepted means that the user chose the web button, which exists only with canGoToWeb. The
  // caller decides which page that opens.
  InstallFailedDialog(const QString& error, bool canGoToWeb, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("app-install-failed"));
    setWindowTitle(localize("설치하지 못했습니다"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(wrappedText(localize("설치하지 못했습니다"), QStringLiteral("app-install-failed-title"),
                                  TextRole::titleLarge));
    column->addWidget(wrappedText(cleanErrorText(error), QStringLiteral("app-install-failed-text"),
                                  TextRole::bodyMedium));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = dialogButton(localize("닫기"), "text", QStringLiteral("app-install-failed-close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    if (canGoToWeb) {
      auto* web = dialogButton(localize("누리집에서 받기"), "filled", QStringLiteral("app-install-failed-web"));
      connect(web, &QPushButton::clicked, this, &QDialog::accept);
      buttons->addWidget(web);
    }
    column->addLayout(buttons);
    setMinimumWidth(360);
  }
};

// Dialogs belong to the top-level window, not to the widget that asked, so they survive when that
// widget alone is destroyed. A null context gives a dialog without a parent.
QWidget* dialogParent(QWidget* context) { return context ? context->window() : nullptr; }

// error and info are taken by value so that the coroutine keeps its own copies while it is
// suspended. context is a plain pointer and is used only before the first co_await.
QCoro::Task<> showInstallFailedDialog(QWidget* context, QString error, AppUpdateInfo info) {
  QPointer<QDialog> dialog =
      new InstallFailedDialog(error, allowedDownloadPage(info).has_value() || hasWebsite(), dialogParent(context));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  auto ending = waitDialogEnd(dialog);
  const int result = co_await std::move(ending);
  if (result != QDialog::Accepted) co_return;
  // The release's own page is tried first. The web site follows when that returns false: no
  // allowed page, no URL opener, or an opener that reports failure.
  if (!openUpdateDownloadPage(info)) openWebsite();
}

}  // namespace

// Tells only whether the build carries an address. openWebsite additionally needs the address to
// parse and a URL opener to be present, so it can still return false.
bool hasWebsite() { return !QString::fromUtf8(build::websiteAddress).isEmpty(); }

bool openWebsite() {
  const QUrl site(QString::fromUtf8(build::websiteAddress));
  if (!site.isValid() || site.isEmpty() || !platform::plugins().urls) return false;
  return platform::plugins().urls->openUrl(site);
}

bool openUpdateDownloadPage(const AppUpdateInfo& info) {
  const auto page = allowedDownloadPage(info);
  if (!page || !platform::plugins().urls) return false;
  return platform::plugins().urls->openUrl(*page);
}

// The done flag outranks the numbers, and a missing or non-positive total gives the plain
// receiving text. For 52428800 of 104857600 bytes the line ends in "50.0 / 100.0 MB · 50%".
QString updateProgressLine(std::optional<std::pair<qint64, qint64>> progress, bool done) {
  if (done) return localize("✓ 새 버전을 받았습니다. 타르벤를 닫고 설치합니다…");
  if (!progress || progress->second <= 0) return localize("받는 중");
  const double fraction = std::clamp(double(progress->first) / double(progress->second), 0.0, 1.0);
  // All bytes are in but setDone has not been called yet, so the line says that the download is
  // being checked. Rounding down further below keeps 99.9% at 99%, so 100% is never shown beside
  // the byte counts.
  if (fraction >= 1.0) return localize("확인 중");
  const auto megabytes = [](qint64 bytes) { return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1); };
  return localize("받는 중") + QStringLiteral(" · ") + megabytes(progress->first) + QStringLiteral(" / ") +
         megabytes(progress->second) + QStringLiteral(" MB · ") +
         QString::number(static_cast<int>(std::floor(fraction * 100.0))) + QStringLiteral("%");
}

UpdateProgressDialog::UpdateProgressDialog(const AppUpdateInfo& info, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("app-update-progress-dialog"));
  const QString title = localize("타르벤 {0} 받는 중", {info.version});
  setWindowTitle(title);
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  column->addWidget(wrappedText(title, QStringLiteral("app-update-progress-title"), TextRole::titleLarge));
  bar_ = new QProgressBar;
  bar_->setTextVisible(false);
  column->addWidget(bar_);
  status_ = wrappedText({}, QStringLiteral("app-update-progress"), TextRole::bodyMedium);
  column->addWidget(status_);
  auto* note = wrappedText(localize("받은 뒤 타르벤를 닫고 새 버전을 설치합니다."),
                           QStringLiteral("app-update-progress-note"), TextRole::bodySmall);
  note->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(note);
  setMinimumWidth(380);
  // Has to come last, since refresh writes to bar_ and status_. With no progress reported yet, the
  // dialog opens with the receiving text and a busy bar.
  refresh();
}

// A total of zero or less is accepted and means an unknown size: the bar then stays indeterminate
// and the line shows no figures.
void UpdateProgressDialog::setProgress(qint64 received, qint64 total) {
  progress_ = std::pair{received, total};
  refresh();
}

void UpdateProgressDialog::setDone() {
  done_ = true;
  refresh();
}

// The flag is set first so that a reject() arriving while the dialog closes is let through as
// well. Calling reject() without it would leave the dialog open.
void UpdateProgressDialog::finish() {
  finishing_ = true;
  QDialog::reject();
}

// Qt sends both Escape and the window's close through this virtual. If the dialog is still visible
// afterwards, QDialog ignores the close event, so WA_DeleteOnClose does not delete it in
// mid-download.
void UpdateProgressDialog::reject() {
  if (finishing_) QDialog::reject();  // Escape and the window's close do nothing while it runs
}

void UpdateProgressDialog::refresh() {
  status_->setText(updateProgressLine(progress_, done_));
  const bool known = progress_ && progress_->second > 0;
  // done_ fills the bar even if the total was never known. Otherwise the fraction is scaled to
  // 1000 steps, so one third of the bytes gives 333.
  if (done_ || known) {
    bar_->setRange(0, 1000);
    const double fraction =
        done_ ? 1.0 : std::clamp(double(progress_->first) / double(progress_->second), 0.0, 1.0);
    bar_->setValue(static_cast<int>(fraction * 1000));
  } else {
    bar_->setRange(0, 0);  // indeterminate
  }
}

void scheduleUpdatePrompt(QWidget* context, AppController& controller) {
  const auto release = latestAppRelease(controller);
  if (!release || appUpdateStatus(controller) != AppUpdateStatus::available || controller.updatePromptShown) return;
  // Set before the dialog is even queued, so a second call, from this view or another on the same
  // controller, returns above instead of queuing another prompt.
  controller.updatePromptShown = true;
  QPointer<QWidget> view(context);
  AppUpdateInfo info = *release;
  // A zero timer runs once control is back in the event loop, after the caller has finished its
  // current work. With context as its receiver, the call is dropped if that widget is destroyed
  // first. info is a copy because the local release is gone by then.
  QTimer::singleShot(0, context, guarded([view, info] {
                       if (view) spawn(showUpdateDialog(view, info));
                     }));
}

QCoro::Task<> showUpdateDialog(QWidget* context, AppUpdateInfo info) {
  QPointer<QWidget> view(context);
  // Decided once, before the dialog is shown, so the button's label and the switch below agree on
  // what accepting does.
  const UpdateAction action = updateActionFor(info);
  QPointer<QDialog> dialog = new UpdateDialog(info, action, dialogParent(context));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  auto ending = waitDialogEnd(dialog);
  const int result = co_await std::move(ending);
  if (result != QDialog::Accepted) co_return;
  switch (action) {
    case UpdateAction::install: {
      // If the context widget was destroyed during the wait, view is null here. The download then
      // still runs, with a progress dialog that has no parent.
      auto installing = downloadAndInstallUpdate(view, info);
      co_await std::move(installing);
      break;
    }
    case UpdateAction::downloadPage:
      openUpdateDownloadPage(info);
      break;
    case UpdateAction::website:
      openWebsite();
      break;
    case UpdateAction::none:
      break;
  }
}

QCoro::Task<> downloadAndInstallUpdate(QWidget* context, AppUpdateInfo info) {
  QPointer<QWidget> view(context);
  QPointer<UpdateProgressDialog> dialog = new UpdateProgressDialog(info, dialogParent(context));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  QString failure;
  // The try covers the download, the pause and the launch, so a throw from any of them ends in the
  // same failure dialog.
  try {
    // Progress can arrive after the dialog is gone, for instance with its parent window, so the
    // callback holds a QPointer and tests it on each call.
    auto downloading = downloadInstaller(info, {}, [dialog](qint64 received, qint64 total) {
      if (dialog) dialog->setProgress(received, total);
    });
    const DownloadedInstaller installer = co_await std::move(downloading);
    if (dialog) dialog->setDone();
    // Leaves the done line on screen for a second and a half, so the user can read that the
    // application is about to close.
    auto pause = Clock::instance().sleep(1500ms);
    co_await std::move(pause);
    launchInstallerAndExit(installer);
    co_return;
  } catch (...) {
    // Only the text is kept here, because C++ does not allow co_await inside a catch handler. The
    // failure dialog is awaited after the block.
    failure = installerFailureText(std::current_exception());
  }
  // The dialog itself, not whatever happens to be on top by now.
  if (dialog) dialog->finish();
  // Once the widget that started the download is gone, the failure is not shown.
  if (!view) co_return;
  auto failed = showInstallFailedDialog(view, failure, info);
  co_await std::move(failed);
}

// info is moved into info_ before the body runs, so everything below must read info_; the
// parameter is left empty-handed. The page offers an install or download button when the release
// allows one, and the web site only when there is no download page. An in-app install without a
// page can therefore show both buttons, while a release with a page shows one.
ForcedUpdatePage::ForcedUpdatePage(AppUpdateInfo info, QWidget* parent) : QWidget(parent), info_(std::move(info)) {
  setObjectName(QStringLiteral("forced-update"));
  setAutoFillBackground(true);
  const auto& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(32, 32, 32, 32);
  outer->addStretch(1);
  auto* column = new QVBoxLayout;
  column->setSpacing(14);
  auto* icon = new QLabel;
  icon->setPixmap(moduleIcon(ModuleIcon::downloadArrow, theme.scheme.primary).pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  auto* title = wrappedText(localize("새 버전으로 업데이트해 주세요"), QStringLiteral("forced-update-title"),
                            TextRole::headlineSmall);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* text = wrappedText(localize("지금 버전 {0}은 더 이상 쓸 수 없습니다. 최신 버전: {1}", {appVersion(), info_.version}),
                           QStringLiteral("forced-update-text"), TextRole::bodyMedium);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  if (const auto notes = releaseNotes(info_); notes && !notes->isEmpty()) {
    auto* shown = wrappedText(*notes, QStringLiteral("forced-update-notes"), TextRole::bodyMedium);
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
  }
  // The stretches on both sides keep a button at its natural width in the middle, where adding it
  // to the column directly could let it spread across.
  const auto centred = [column](QWidget* w) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(w);
    row->addStretch(1);
    column->addLayout(row);
  };
  const bool page = allowedDownloadPage(info_).has_value();
  if (canInstallInApp(info_) || page) {
    // Captured by the click handler, so the button does what its label said when the page was
    // built.
    const bool install = canInstallInApp(info_);
    auto* go = dialogButton(install ? localize("지금 설치") : localize("새 버전 받기"), "filled",
                            QStringLiteral("forced-update-go"));
    go->setIcon(themedIcon(IconKind::cloudDownload, theme.scheme.onPrimary));
    connect(go, &QPushButton::clicked, this, guarded([this, install] {
              if (install)
                spawn(downloadAndInstallUpdate(this, info_));
              else
                openUpdateDownloadPage(info_);
            }));
    centred(go);
  }
  if (!page && hasWebsite()) {
    auto* web = dialogButton(localize("누리집에서 받기"), "text", QStringLiteral("forced-update-website"));
    connect(web, &QPushButton::clicked, this, guarded([] { openWebsite(); }));
    centred(web);
    auto* address = wrappedText(QString::fromUtf8(build::websiteAddress), QStringLiteral("forced-update-address"),
                                TextRole::bodySmall);
    // Selectable, so the address can be copied by hand when no browser opens.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setAlignment(Qt::AlignCenter);
    column->addWidget(address);
  }
  outer->addLayout(column);
  outer->addStretch(1);
}

}  // namespace tarvene

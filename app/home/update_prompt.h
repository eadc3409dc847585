#pragma once
// What the user sees of a newer release of the program: the update dialog once
// a run, the forced-update page while the running version may no longer run,
// the download with its progress and the failure dialog.
#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>
#include <utility>

#include "core/app_update_info.h"

class QLabel;
class QProgressBar;

namespace tarvene {

class AppController;

// Asked at every build of the frame and the reader: shows the update dialog
// after the next frame, at most once a run, for a newer release that is not required.
void scheduleUpdatePrompt(QWidget* context, AppController& controller);
// The dialog for `info`; completes when it closed and what it started ended.
QCoro::Task<> showUpdateDialog(QWidget* context, AppUpdateInfo info);
// Downloads the installer with a progress dialog that cannot be dismissed, then
// starts it and ends the program; a failure shows the failure dialog.
QCoro::Task<> downloadAndInstallUpdate(QWidget* context, AppUpdateInfo info);
// The release's download page in the browser; false when there is none to trust
// or the browser did not open.
bool openUpdateDownloadPage(const AppUpdateInfo& info);
// The maker's web site in the browser; false when the build names none.
bool openWebsite();
// Whether the build names a web site to send the user to.
bool hasWebsite();

// "받는 중 · 12.3 / 45.6 MB · 26%" and its other states.
QString updateProgressLine(std::optional<std::pair<qint64, qint64>> progress, bool done);

// Shown instead of the home frame while the running version is below the release's minimum.
class ForcedUpdatePage : public QWidget {
 public:
  explicit ForcedUpdatePage(AppUpdateInfo info, QWidget* parent = nullptr);

 private:
  AppUpdateInfo info_;
};

// The download's progress; it closes only when the flow ends it.
class UpdateProgressDialog : public QDialog {
 public:
  explicit UpdateProgressDialog(const AppUpdateInfo& info, QWidget* parent = nullptr);
  void setProgress(qint64 received, qint64 total);
  void setDone();
  // Closes it for good (the back action and Escape do not).
  void finish();

  void reject() override;

 private:
  void refresh();
  std::optional<std::pair<qint64, qint64>> progress_;
  bool done_ = false;
  bool finishing_ = false;
  QProgressBar* bar_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tarvene

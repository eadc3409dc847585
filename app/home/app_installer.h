#pragma once
// Downloading a release's installer and handing over to it: the file is
// streamed into a private folder of its own, its size and SHA-256 checked on
// the way, and the installer started only from a file whose digest still holds.
#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "core/app_update_info.h"
#include "core/l10n/localize.h"
#include "modules/module_source.h"

namespace tarvene {

class AppController;

// A failure of the download the user reads as "<kind>: <message>".
class InstallerError : public LocalizedError {
 public:
  InstallerError(QString kind, QString korean, QStringList args = {})
      : LocalizedError(std::move(korean), std::move(args)), kind_(std::move(kind)) {}
  const QString& kind() const { return kind_; }

 private:
  QString kind_;
};

// The text of a failure of the update flow, kind prefix included.
QString installerFailureText(std::exception_ptr error);
// Drops a leading "Exception: ", "HttpException: ", "FormatException: " or "Bad state: ".
QString cleanErrorText(const QString& text);

struct DownloadedInstaller {
  QString path;
  QString sha256;
};

// Where an installer is downloaded: a fresh folder only this user can enter,
// below the system's temporary folder (made when none is given).
struct InstallerDownload {
  QString folder;
  ModuleTimeouts timeouts;  // the head within 20 s, at most 30 s between chunks
};

// Streams the installer of `info` into the download folder, calling onProgress
// (received, expected) after every chunk. Throws InstallerError, or the
// transfer's own error; the partial file is gone after any failure.
QCoro::Task<DownloadedInstaller> downloadInstaller(AppUpdateInfo info, InstallerDownload where,
                                                   std::function<void(qint64, qint64)> onProgress);

// Starts a program detached with the installer's switches; false when it could not start.
using InstallerStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// The platform's way to start an installer; none where installers are not run.
InstallerStarter& installerStarter();
// Whether this build can install a release in place: a newer version with an
// installer, on a platform that runs installers.
bool canInstallInApp(const AppUpdateInfo& info);

// Hashes the file again, starts it and ends the program the ordinary way, so
// that settings, open editors and the databases are saved and closed. Throws
// when the file changed or could not be started.
void launchInstallerAndExit(const DownloadedInstaller& installer);

// Removes installer files of earlier runs (and their private folders) from the
// temporary folder; never fails.
void deleteStaleInstallers(const QString& tempFolder);

}  // namespace tarvene

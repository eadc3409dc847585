#pragma once
// Dot-separated versions written by people ("1.4", "2.0.1", "0.3.26+5") and the
// application's own update status.
#include <QList>
#include <QString>
#include <optional>

#include "core/app_update_info.h"

namespace tarvene {

class AppController;

enum class AppUpdateStatus { upToDate, available, required };

// The running version without its build suffix ("0.3.26").
QString appVersion();

QList<qint64> parseVersion(const QString& text);
// Below 0 when a is lower, 0 when equal, above 0 when higher; callers use the sign only.
int compareVersions(const QString& a, const QString& b);

// Status of a release against the running version (or the given one).
AppUpdateStatus releaseStatus(const AppUpdateInfo& release);
AppUpdateStatus releaseStatus(const AppUpdateInfo& release, const QString& runningVersion);
// The newer of the catalogue's release and the update feed's; the feed wins a tie.
std::optional<AppUpdateInfo> latestAppRelease(const std::optional<AppUpdateInfo>& catalogueRelease,
                                              const std::optional<AppUpdateInfo>& feedRelease);
std::optional<AppUpdateInfo> latestAppRelease(AppController& controller);
AppUpdateStatus appUpdateStatus(AppController& controller);

}  // namespace tarvene

/*
 * Compares dotted versions number by number and derives from that whether the running application
 * is due an update. appUpdateStatus() first has latestAppRelease() choose between the catalogue's
 * release and the feed's, then has releaseStatus() set the choice against appVersion(). With no
 * release from either source the answer is upToDate.
 */
#include "core/versions.h"

#include <QRegularExpression>

#include "core/app_controller.h"
#include "core/build_config.h"
#include "core/startup_release.h"

namespace tarvene {

QString appVersion() {
  const QString full = QString::fromUtf8(build::appVersion);
  // Cuts at the first "+", then at the first "-": "1.2.0-rc+5" becomes "1.2.0".
  return full.section(QLatin1Char('+'), 0, 0).section(QLatin1Char('-'), 0, 0).trimmed();
}

QList<qint64> parseVersion(const QString& text) {
  QString t = text.trimmed();
  const qsizetype cut = t.indexOf(QRegularExpression(QStringLiteral("[+-]")));
  if (cut >= 0) t.truncate(cut);
  QList<qint64> out;
  for (const QString& raw : t.split(QLatin1Char('.'))) {
    const QString segment = raw.trimmed();
    qsizetype digits = 0;
    while (digits < segment.size() && segment.at(digits).unicode() >= '0' && segment.at(digits).unicode() <= '9')
      ++digits;
    bool ok = false;
    // Only the leading digits count, so "3rc1" reads as 3. A segment with none, or with a number
    // too large for qint64, fails to convert and becomes 0; an empty text therefore parses to a
    // single 0.
    const qint64 value = QStringView(segment).left(digits).toLongLong(&ok);
    out << (ok ? value : 0);
  }
  return out;
}

int compareVersions(const QString& a, const QString& b) {
  const auto pa = parseVersion(a), pb = parseVersion(b);
  const qsizetype n = std::max(pa.size(), pb.size());
  for (qsizetype i = 0; i < n; ++i) {
    // A missing segment counts as 0, so "1.4" equals "1.4.0"; numbers are compared, not text, so
    // "1.10" is above "1.9".
    const qint64 x = i < pa.size() ? pa[i] : 0;
    const qint64 y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;  // only the sign matters; a difference could overflow int
  }
  return 0;
}

AppUpdateStatus releaseStatus(const AppUpdateInfo& release, const QString& runningVersion) {
  // The minimum is tested first: with 1.0 running, a minVersion of 1.2 and a version of 1.4 give
  // required, not available.
  if (release.minVersion && compareVersions(runningVersion, *release.minVersion) < 0) return AppUpdateStatus::required;
  if (compareVersions(release.version, runningVersion) > 0) return AppUpdateStatus::available;
  return AppUpdateStatus::upToDate;
}

AppUpdateStatus releaseStatus(const AppUpdateInfo& release) { return releaseStatus(release, appVersion()); }

std::optional<AppUpdateInfo> latestAppRelease(const std::optional<AppUpdateInfo>& catalogueRelease,
                                              const std::optional<AppUpdateInfo>& feedRelease) {
  if (!catalogueRelease) return feedRelease;
  if (!feedRelease) return catalogueRelease;
  return compareVersions(feedRelease->version, catalogueRelease->version) < 0 ? catalogueRelease : feedRelease;
}

std::optional<AppUpdateInfo> latestAppRelease(AppController& controller) {
  std::optional<AppUpdateInfo> catalogue;
  // The hook may be unset; then the feed's release alone decides.
  if (const auto& hook = catalogueReleaseHook()) catalogue = hook(controller);
  return latestAppRelease(catalogue, controller.appUpdateFeedRelease);
}

AppUpdateStatus appUpdateStatus(AppController& controller) {
  const auto release = latestAppRelease(controller);
  return release ? releaseStatus(*release) : AppUpdateStatus::upToDate;
}

}  // namespace tarvene

#pragma once
// One release of the application, read from the "app" object of a signed manifest.
#include <QString>
#include <QUrl>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tarvene {

// The Windows installer of a release.
struct InstallerAsset {
  QUrl url;        // https only
  QString sha256;  // 64 lower-case hexadecimal digits
  qint64 size = 0;
  bool operator==(const InstallerAsset&) const = default;
};

struct AppUpdateInfo {
  QString version;
  std::optional<QString> minVersion;     // "min_version": a text, or an object whose "windows" is a text
  std::map<QString, QString> notes;      // language → release notes
  std::map<QString, QString> downloads;  // platform → address of a download page
  std::optional<InstallerAsset> windowsInstaller;
  // The whole "app" object, for fields read elsewhere (shared: copies of the
  // release need not parse or copy JSON).
  std::shared_ptr<const nlohmann::json> raw;

  bool operator==(const AppUpdateInfo& o) const {
    return version == o.version && minVersion == o.minVersion && notes == o.notes && downloads == o.downloads &&
           windowsInstaller == o.windowsInstaller;
  }
};

// A release from an "app" object; none when it is not an object or has no text "version".
// Throws nlohmann::json's type error when the installer's "url" is there but not a text.
std::optional<AppUpdateInfo> parseAppUpdateInfo(const nlohmann::json& value);
// The "windows" object; none when any of its rules fails (see the cpp). Throws as above.
std::optional<InstallerAsset> parseInstallerAsset(const nlohmann::json& value);
// The member "app" of a decoded manifest; none when it is missing or unreadable. Never throws.
std::optional<AppUpdateInfo> appUpdateInfoFromManifest(const nlohmann::json& manifest);

// Notes in Korean, else in English; the UI language plays no part.
std::optional<QString> releaseNotes(const AppUpdateInfo& info);
// The "windows" download page when its host is one the program trusts.
std::optional<QUrl> allowedDownloadPage(const AppUpdateInfo& info);
// https on the maker's site (with and without "www."), the hosts the build adds
// (its project pages and their code host) and the two app stores.
bool isAllowedDownloadHost(const std::optional<QUrl>& address);
// The build's update feed address (its "manifest.json" and ".sig" are signed like the module server's).
QString defaultUpdateFeedBase();
// "Tarvene-Setup-<version>.exe", the version's unusual characters as "_".
QString installerFileName(const QString& version);

}  // namespace tarvene

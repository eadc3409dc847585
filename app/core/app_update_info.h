#pragma once
// One release of the application, read from the "app" object of a signed manifest.
#include <QString>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tarvene {

struct AppUpdateInfo {
  QString version;
  std::optional<QString> minVersion;  // "min_version": a text, or an object whose "windows" is a text
  std::map<QString, QString> notes;   // "notes": language → text
  std::map<QString, QString> pages;   // "download_pages": platform → address
  QString installerUrl;               // "windows": {"url", "sha256", "size"}
  QString installerSha256;
  qint64 installerSize = 0;
  // The whole "app" object, for fields read elsewhere (shared: copies of the
  // release need not parse or copy JSON).
  std::shared_ptr<const nlohmann::json> raw;

  bool operator==(const AppUpdateInfo& o) const {
    return version == o.version && minVersion == o.minVersion && notes == o.notes && pages == o.pages &&
           installerUrl == o.installerUrl && installerSha256 == o.installerSha256 && installerSize == o.installerSize;
  }
};

// The member "app" of a decoded manifest; none when it is missing or malformed. Never throws.
std::optional<AppUpdateInfo> appUpdateInfoFromManifest(const nlohmann::json& manifest);

}  // namespace tarvene

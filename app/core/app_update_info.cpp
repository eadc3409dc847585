/*
 * Turns the "app" entry of an update manifest into an AppUpdateInfo and derives from it the
 * release notes and the download page to offer. An entry without a text version is rejected whole,
 * while optional parts of the wrong shape are mostly just left out. Some wrong types throw
 * instead; the parse functions let that through, and appUpdateInfoFromManifest turns it into no
 * value.
 */
#include "core/app_update_info.h"

#include <QRegularExpression>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "core/build_config.h"
#include "core/startup_release.h"

namespace tarvene {

namespace {
// Throws a type error unless the value is a string, so callers test is_string() first where a
// wrong type should be tolerated.
QString text(const nlohmann::json& v) { return QString::fromStdString(v.get<std::string>()); }

// Exactly the members whose value is a text; anything but an object gives none.
std::map<QString, QString> textMap(const nlohmann::json& obj, const char* member) {
  std::map<QString, QString> out;
  auto it = obj.find(member);
  if (it == obj.end() || !it->is_object()) return out;
  for (auto m = it->begin(); m != it->end(); ++m)
    if (m->is_string()) out[QString::fromStdString(m.key())] = text(*m);
  return out;
}

QStringList allowedDownloadHosts() {
  QStringList hosts;
  const QString site = QUrl(QString::fromUtf8(build::websiteAddress)).host().toLower();
  if (!site.isEmpty()) {
    const QString bare = site.startsWith(QLatin1String("www.")) ? site.mid(4) : site;
    hosts << bare << QStringLiteral("www.") + bare;
  }
  for (const QString& host : QString::fromUtf8(build::downloadHosts).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    hosts << host.trimmed().toLower();
  hosts << QStringLiteral("play.google.com") << QStringLiteral("apps.apple.com");
  return hosts;
}
}  // namespace

std::optional<InstallerAsset> parseInstallerAsset(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  InstallerAsset asset;
  // A url of another type is a broken object, not a missing installer: the
  // type error goes to the caller.
  const auto url = value.find("url");
  // A missing url becomes an empty QUrl, which is not valid, so the next check returns no
  // installer.
  asset.url = QUrl(url == value.end() ? QString() : text(*url), QUrl::StrictMode);
  if (!asset.url.isValid() || asset.url.scheme() != QLatin1String("https")) return std::nullopt;
  const auto sha = value.find("sha256");
  if (sha == value.end() || !sha->is_string()) return std::nullopt;
  asset.sha256 = text(*sha);
  // The pattern is anchored, so the hash must be exactly 64 lower-case hex digits; an upper-case
  // digit rejects the installer.
  static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
  if (!hex.match(asset.sha256).hasMatch()) return std::nullopt;
  const auto size = value.find("size");
  if (size == value.end() || !size->is_number_integer()) return std::nullopt;
  asset.size = size->get<qint64>();
  // Zero and negative sizes pass the integer test above and are refused here.
  if (asset.size <= 0) return std::nullopt;
  return asset;
}

std::optional<AppUpdateInfo> parseAppUpdateInfo(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto version = value.find("version");
  if (version == value.end() || !version->is_string()) return std::nullopt;
  AppUpdateInfo info;
  info.version = text(*version);
  // The minimum version may be one text for all platforms or an object with a "windows" text; any
  // other shape leaves it unset without rejecting the entry.
  if (auto min = value.find("min_version"); min != value.end()) {
    if (min->is_string()) {
      info.minVersion = text(*min);
    } else if (min->is_object()) {
      if (auto win = min->find("windows"); win != min->end() && win->is_string()) info.minVersion = text(*win);
    }
  }
  info.notes = textMap(value, "notes");
  info.downloads = textMap(value, "downloads");
  // An installer that fails its checks leaves the field empty and the rest of the entry usable,
  // but a url that is not a text throws out of this function.
  if (auto win = value.find("windows"); win != value.end()) info.windowsInstaller = parseInstallerAsset(*win);
  info.raw = std::make_shared<const nlohmann::json>(value);
  return info;
}

std::optional<AppUpdateInfo> appUpdateInfoFromManifest(const nlohmann::json& manifest) {
  try {
    if (!manifest.is_object()) return std::nullopt;
    auto app = manifest.find("app");
    if (app == manifest.end()) return std::nullopt;
    return parseAppUpdateInfo(*app);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<QString> releaseNotes(const AppUpdateInfo& info) {
  // Korean comes before English, and a Korean entry that is present but empty still wins.
  for (const char* lang : {"ko", "en"})
    if (auto it = info.notes.find(QString::fromLatin1(lang)); it != info.notes.end()) return it->second;
  return std::nullopt;
}

bool isAllowedDownloadHost(const std::optional<QUrl>& address) {
  if (!address || !address->isValid() || address->scheme() != QLatin1String("https")) return false;
  // Hosts must match whole entries of the list, so a subdomain such as files.example.org needs an
  // entry of its own.
  return allowedDownloadHosts().contains(address->host().toLower());
}

std::optional<QUrl> allowedDownloadPage(const AppUpdateInfo& info) {
  auto it = info.downloads.find(QStringLiteral("windows"));
  if (it == info.downloads.end()) return std::nullopt;
  // Strict parsing makes a malformed address invalid instead of repairing it, and the host check
  // then refuses it.
  const QUrl page(it->second, QUrl::StrictMode);
  if (!isAllowedDownloadHost(page)) return std::nullopt;
  return page;
}

QString defaultUpdateFeedBase() { return QString::fromUtf8(build::updateFeedUrl); }

QString installerFileName(const QString& version) {
  // Characters outside this set, path separators included, become underscores: version "1.2
  // beta/3" gives Tarvene-Setup-1.2_beta_3.exe.
  static const QRegularExpression unusual(QStringLiteral("[^0-9A-Za-z.+-]"));
  return QStringLiteral("Tarvene-Setup-") + QString(version).replace(unusual, QStringLiteral("_")) +
         QStringLiteral(".exe");
}

// Returned by reference so that a hook assigned through one call is seen by later callers.
CatalogueReleaseHook& catalogueReleaseHook() {
  static CatalogueReleaseHook hook;
  return hook;
}

}  // namespace tarvene

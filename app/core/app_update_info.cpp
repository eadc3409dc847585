#include "core/app_update_info.h"

#include <nlohmann/json.hpp>

#include "core/startup_release.h"

namespace tarvene {

namespace {
QString text(const nlohmann::json& v) { return QString::fromStdString(v.get<std::string>()); }

std::map<QString, QString> textMap(const nlohmann::json& obj, const char* member) {
  std::map<QString, QString> out;
  auto it = obj.find(member);
  if (it == obj.end() || !it->is_object()) return out;
  for (auto m = it->begin(); m != it->end(); ++m)
    if (m->is_string()) out[QString::fromStdString(m.key())] = text(*m);
  return out;
}
}  // namespace

std::optional<AppUpdateInfo> appUpdateInfoFromManifest(const nlohmann::json& manifest) {
  try {
    if (!manifest.is_object()) return std::nullopt;
    auto app = manifest.find("app");
    if (app == manifest.end() || !app->is_object()) return std::nullopt;
    auto version = app->find("version");
    if (version == app->end() || !version->is_string()) return std::nullopt;
    AppUpdateInfo info;
    info.version = text(*version);
    if (auto min = app->find("min_version"); min != app->end()) {
      if (min->is_string()) {
        info.minVersion = text(*min);
      } else if (min->is_object()) {
        if (auto win = min->find("windows"); win != min->end() && win->is_string()) info.minVersion = text(*win);
      }
    }
    info.notes = textMap(*app, "notes");
    info.pages = textMap(*app, "download_pages");
    if (auto win = app->find("windows"); win != app->end() && win->is_object()) {
      if (auto u = win->find("url"); u != win->end() && u->is_string()) info.installerUrl = text(*u);
      if (auto h = win->find("sha256"); h != win->end() && h->is_string()) info.installerSha256 = text(*h);
      if (auto s = win->find("size"); s != win->end() && s->is_number_integer()) info.installerSize = s->get<qint64>();
    }
    info.raw = std::make_shared<const nlohmann::json>(*app);
    return info;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

CatalogueReleaseHook& catalogueReleaseHook() {
  static CatalogueReleaseHook hook;
  return hook;
}

}  // namespace tarvene

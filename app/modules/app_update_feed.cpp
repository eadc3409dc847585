#include "modules/app_update_feed.h"

#include <QDebug>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/catalogue_json.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

struct AppUpdateFeedState {
  std::optional<QString> failure;
};

QString withoutTrailingSlashes(QString address) {
  while (address.endsWith(QLatin1Char('/'))) address.chop(1);
  return address;
}
}  // namespace

std::optional<QString> appUpdateFeedFailure(AppController& controller) {
  return controller.state<AppUpdateFeedState>().failure;
}

QCoro::Task<> fetchAppUpdateFeed(AppController& controller) {
  std::optional<QString>& failure = controller.state<AppUpdateFeedState>().failure;
  failure.reset();
  const QUrl feed(controller.updateFeedBase, QUrl::StrictMode);
  if (!feed.isValid() || feed.scheme() != QLatin1String("https") || !controller.moduleManager) co_return;
  ModuleManager& modules = *controller.moduleManager;
  // The catalogue already carries the same "app" object.
  if (withoutTrailingSlashes(feed.toString()) == withoutTrailingSlashes(modules.baseUrl().toString())) co_return;
  try {
    auto fetching = fetchSignedManifest(modules.serverClient(), feed, modules.cataloguePublicKey());
    const SignedManifest manifest = co_await std::move(fetching);
    // Only a signed feed may name a release: an unsigned one could send the
    // user to any page or block the program with a made-up minimum.
    if (!manifest.verified) {
      controller.state<AppUpdateFeedState>().failure = localize("업데이트 정보의 서명을 확인하지 못했습니다.");
      co_return;
    }
    controller.appUpdateFeedRelease = appUpdateInfoFromManifest(nlohmann::json(manifest.json));
  } catch (const std::exception& e) {
    qInfo("update feed not read: %s", e.what());
    controller.state<AppUpdateFeedState>().failure = moduleErrorText(std::current_exception());
  }
}

}  // namespace tarvene

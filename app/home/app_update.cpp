#include "home/app_update.h"

#include <QApplication>
#include <QEvent>

#include "core/app_controller.h"
#include "core/build_config.h"
#include "core/error_hooks.h"
#include "core/settings_store.h"
#include "core/versions.h"
#include "reader/data/book_list.h"

namespace tarvene {

using namespace std::chrono_literals;

namespace {
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

QString withoutTrailingSlash(QString url) {
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  return url;
}
}  // namespace

QCoro::Task<> fetchAppUpdateFeed(AppController& controller) {
  const QString feed = withoutTrailingSlash(QString::fromUtf8(build::updateFeedUrl));
  const QString modules = withoutTrailingSlash(
      controller.settings().text(QStringLiteral("modulesUrl"), QString::fromUtf8(build::defaultModulesUrl)));
  if (!feed.startsWith(QLatin1String("https://")) || feed == modules) co_return;
  co_return;  // the signed-manifest fetch belongs to the module client
}

QCoro::Task<> runAutomaticUpdateCheck(AppController& controller) {
  auto& settings = controller.settings();
  if (settings.flag(QStringLiteral("autoUpdateCheck"), true) && !controller.updateCheckTimer) {
    controller.updateCheckTimer =
        controller.clock().periodic(3600s, [&controller] { spawn(runAutomaticUpdateCheck(controller)); });
  }
  if (controller.updateCheckRunning) co_return;
  const qint64 now = controller.clock().nowMs();
  const auto last = settings.getInt(QStringLiteral("lastAutomaticUpdateCheckMs"));
  if (last && now - *last < kDayMs) co_return;
  controller.updateCheckRunning = true;
  co_await fetchAppUpdateFeed(controller);
  controller.updateCheckRunning = false;
  settings.setInt(QStringLiteral("lastAutomaticUpdateCheckMs"), now);
  controller.notifyListeners();
}

bool hasPendingUpdates(AppController& controller) { return appUpdateStatus(controller) != AppUpdateStatus::upToDate; }

bool autoUpdateCheckEnabled(AppController& controller) {
  return controller.settings().flag(QStringLiteral("autoUpdateCheck"), true);
}

void setAutoUpdateCheck(AppController& controller, bool on) {
  controller.settings().setBool(QStringLiteral("autoUpdateCheck"), on);
  if (on) {
    spawn(runAutomaticUpdateCheck(controller));
  } else {
    controller.updateCheckTimer.reset();
  }
  controller.notifyListeners();
}

void setUiLanguage(AppController& controller, UiLang lang) {
  if (uiLang() == lang) return;
  setUiLang(lang);
  controller.settings().setString(QStringLiteral("uiLang"), uiLangCode(lang));
  // Book names and typed references follow the new content language at once.
  reloadBookList(controller);
  // Pages that build their texts once retranslate them on this notice; the
  // others rebuild on the controller's.
  QEvent changed(QEvent::LanguageChange);
  for (QWidget* window : QApplication::topLevelWidgets()) QCoreApplication::sendEvent(window, &changed);
  controller.notifyListeners();
}

double fontScaleFor(const AppController& controller, const QString& fontModuleId) {
  auto it = controller.fontScales.find(fontModuleId);
  return it == controller.fontScales.end() ? 1.0 : it->second;
}

}  // namespace tarvene

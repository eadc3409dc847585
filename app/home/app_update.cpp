#include "home/app_update.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include "core/app_controller.h"
#include "core/build_config.h"
#include "core/error_hooks.h"
#include "core/settings_store.h"
#include "core/versions.h"
#include "home/app_installer.h"
#include "modules/app_update_feed.h"
#include "modules/module_manager.h"
#include "reader/data/reader_versions.h"
#include "reader/data/book_list.h"

namespace tarvene {

using namespace std::chrono_literals;

namespace {
constexpr qint64 kDayMs = 24LL * 3600 * 1000;
}  // namespace

QCoro::Task<> runAutomaticUpdateCheck(AppController& controller) {
  // A module library in a local folder (the bundled one) is read at every start,
  // at no network cost: the screens that offer modules know at once what there is.
  if (controller.moduleManager && !controller.moduleManager->catalogue() &&
      controller.moduleManager->baseUrl().isLocalFile()) {
    try {
      auto reading = controller.moduleManager->refreshCatalogue();
      co_await std::move(reading);
      controller.notifyListeners();
    } catch (const std::exception& e) {
      qInfo("local module catalogue not read: %s", e.what());
    }
  }
  if (!autoUpdateCheckEnabled(controller)) co_return;
  if (!controller.updateCheckTimer) {
    controller.updateCheckTimer =
        controller.clock().periodic(3600s, [&controller] {
          deleteStaleInstallers(QDir::tempPath());
          spawn(runAutomaticUpdateCheck(controller));
        });
  }
  if (controller.updateCheckRunning) co_return;
  auto& settings = controller.settings();
  const qint64 now = controller.clock().nowMs();
  const auto last = settings.getInt(QStringLiteral("lastAutomaticUpdateCheckMs"));
  if (last && now - *last < kDayMs) co_return;
  controller.updateCheckRunning = true;
  bool catalogueRead = false;
  try {
    if (controller.moduleManager) {
      auto refreshing = controller.moduleManager->refreshCatalogue();
      co_await std::move(refreshing);
      catalogueRead = true;
      refreshInstalledBibles(controller);
    }
  } catch (const std::exception& e) {
    // Silent: the next hourly tick tries again.
    qInfo("automatic update check: %s", e.what());
  }
  try {
    auto feed = fetchAppUpdateFeed(controller);
    co_await std::move(feed);
    if (catalogueRead) settings.setInt(QStringLiteral("lastAutomaticUpdateCheckMs"), now);
    controller.notifyListeners();
  } catch (...) {
    controller.updateCheckRunning = false;
    throw;
  }
  controller.updateCheckRunning = false;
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
  // A window may close another as it retranslates (a page made again drops its
  // popups): each is held by a guard and skipped once gone.
  QList<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) windows << window;
  QEvent changed(QEvent::LanguageChange);
  for (const QPointer<QWidget>& window : windows)
    if (window) QCoreApplication::sendEvent(window.data(), &changed);
  controller.notifyListeners();
}

double fontScaleFor(const AppController& controller, const QString& fontModuleId) {
  auto it = controller.fontScales.find(fontModuleId);
  return it == controller.fontScales.end() ? 1.0 : it->second;
}

}  // namespace tarvene

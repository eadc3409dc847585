#include "sync/sync_service.h"

#include "core/app_controller.h"
#include "core/crypto/crypto.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "sync/secret_store.h"

namespace tarvene {

using namespace std::chrono_literals;

QString syncModeName(SyncMode mode) {
  switch (mode) {
    case SyncMode::google: return QStringLiteral("google");
    case SyncMode::folder: return QStringLiteral("folder");
    case SyncMode::off: break;
  }
  return QStringLiteral("off");
}

SyncMode currentSyncMode(AppController& controller) {
  if (!controller.settingsStore) return SyncMode::off;
  const auto& settings = controller.settings();
  if (const auto mode = settings.getString(QStringLiteral("syncMode"))) {
    if (*mode == QLatin1String("google")) return SyncMode::google;
    if (*mode == QLatin1String("folder")) return SyncMode::folder;
    return SyncMode::off;
  }
  const auto folder = settings.getString(QStringLiteral("syncFolder"));
  return folder && !folder->isEmpty() ? SyncMode::folder : SyncMode::off;
}

QCoro::Task<std::optional<int>> syncNow(AppController& controller) {
  if (currentSyncMode(controller) == SyncMode::off || controller.syncRunning) co_return std::nullopt;
  if (controller.notSavedFlag) {
    controller.syncMessage = localize("내 기록 파일을 열지 못해 이번 실행에서는 동기화하지 않습니다.");
    controller.notifyListeners();
    co_return std::nullopt;
  }
  co_return std::nullopt;  // no transport yet
}

void restartSyncTimer(AppController& controller) {
  controller.periodicSyncTimer.reset();
  if (currentSyncMode(controller) == SyncMode::off) return;
  controller.periodicSyncTimer = controller.clock().periodic(300s, [&controller] { controller.syncNow(); });
}

QString newDeviceId() { return crypto::randomHex(8); }

}  // namespace tarvene

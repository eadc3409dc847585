#include "core/app_controller.h"

#include "core/crypto/crypto.h"
#include "core/error_hooks.h"
#include "core/settings_store.h"
#include "core/sync_links.h"

namespace tarvene {

using namespace std::chrono_literals;

namespace {
constexpr auto kSyncDebounce = 8s;
}

AppController::AppController(QObject* parent) : QObject(parent) {}
AppController::~AppController() = default;

Clock& AppController::clock() const { return clock_ ? *clock_ : Clock::instance(); }

void AppController::notifyListeners() { Q_EMIT changed(); }

bool AppController::syncEnabled() {
  const auto& hook = syncLinks().syncEnabled;
  return hook && hook(*this);
}

void AppController::syncNow() {
  if (const auto& hook = syncLinks().syncNow) hook(*this);
}

void AppController::restartSyncTimer() {
  if (const auto& hook = syncLinks().restartSyncTimer) {
    hook(*this);
  } else {
    periodicSyncTimer.reset();
  }
}

void AppController::scheduleSync() {
  if (!syncEnabled()) return;
  syncDebounceTimer = clock().singleShot(kSyncDebounce, [this] {
    // A run in progress would miss this edit: wait another full period instead.
    if (syncRunning) {
      scheduleSync();
      return;
    }
    syncNow();
  });
}

void AppController::onAppPaused() {
  periodicSyncTimer.reset();
  if (syncDebounceTimer && syncDebounceTimer->isActive()) {
    syncDebounceTimer.reset();
    syncNow();  // flush the pending edit instead of waiting
  }
}

void AppController::onAppResumed(bool newDay) {
  if (newDay) {
    scheduleSync();
    notifyListeners();
  }
  restartSyncTimer();
  syncNow();
}

QCoro::Task<> AppController::loadDeviceId() {
  const auto& hooks = syncLinks();
  std::optional<QString> value;
  if (secretStore && hooks.readSecret) {
    try {
      value = co_await hooks.readSecret(*secretStore, QStringLiteral("device.id"));
    } catch (...) {
      value.reset();  // an unreadable vault gives no value
    }
  }
  if (!value || value->isEmpty()) {
    value = settingsStore ? settingsStore->getString(QStringLiteral("deviceId")) : std::nullopt;
    if (!value || value->isEmpty()) {
      try {
        value = crypto::randomHex(8);
      } catch (const std::exception&) {
        co_return;  // no secure random source: the sync makes one when it needs it
      }
    }
    if (secretStore && hooks.writeSecret) {
      try {
        co_await hooks.writeSecret(*secretStore, QStringLiteral("device.id"), *value);
      } catch (...) {
        // The id stays in memory; the next start makes or finds one again.
      }
    }
  }
  deviceId = value;
}

int AppController::addModuleListener(std::function<void(const QString&)> listener) {
  const int handle = nextModuleListener_++;
  moduleListeners_[handle] = std::move(listener);
  return handle;
}

void AppController::removeModuleListener(int handle) { moduleListeners_.erase(handle); }

void AppController::notifyModuleChanged(const QString& moduleId) {
  // A listener may remove itself while it is called.
  const auto listeners = moduleListeners_;
  for (const auto& entry : listeners) runGuarded([&] { entry.second(moduleId); });
}

void addPendingNotice(AppController& controller, const QString& text) {
  if (controller.pendingNotice && !controller.pendingNotice->isEmpty()) {
    controller.pendingNotice = *controller.pendingNotice + QLatin1Char('\n') + text;
  } else {
    controller.pendingNotice = text;
  }
}

}  // namespace tarvene

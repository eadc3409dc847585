#include "core/app_controller.h"

namespace tarvene {

AppController::AppController(QObject* parent) : QObject(parent) {}
AppController::~AppController() = default;

void AppController::notifyListeners() { Q_EMIT changed(); }
void AppController::scheduleSync() {}
void AppController::onAppResumed() {}
void AppController::onAppPaused() {}

}  // namespace tarvene

/*
 * Thin access to the module manager that tolerates a controller without one: lookups then come
 * back empty, and asking for a file throws. Callers fetch a record first and pass it on to get its
 * path.
 */
#include "reader/data/reader_modules.h"

#include "core/app_controller.h"
#include "core/l10n/localize.h"

namespace tarvene {

std::optional<InstalledModule> installedModule(AppController& controller, const QString& id) {
  if (!controller.moduleManager) return std::nullopt;
  const InstalledModule* record = controller.moduleManager->installedRecord(id);
  // The record is copied, so the caller holds no pointer into the registry.
  return record ? std::optional<InstalledModule>(*record) : std::nullopt;
}

std::vector<InstalledModule> installedModulesOfKind(AppController& controller, const QString& kind) {
  if (!controller.moduleManager) return {};
  return controller.moduleManager->installedModulesOfKind(kind);
}

QString installedModuleFile(AppController& controller, const InstalledModule& record) {
  if (!controller.moduleManager || !ModuleManager::isSafeModuleFile(record.file)) {
    throw LocalizedError("모듈 파일 경로가 모듈 폴더 밖을 가리킵니다: {0}", {record.id});
  }
  return controller.moduleManager->moduleFilePath(record);
}

}  // namespace tarvene

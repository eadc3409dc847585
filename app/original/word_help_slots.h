#pragma once
// The controller's two word-help slots and how they open: the installed
// "wordhelp-<language>" on first use, closed before a module job changes
// module files (the next use opens what is installed then), and closed when
// the module is no longer installed.
#include <QString>
#include <memory>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"

namespace tarvene {

class EnglishWordHelp;
class ChineseWordHelp;

struct WordHelpSlots {
  std::shared_ptr<EnglishWordHelp> en;
  std::shared_ptr<ChineseWordHelp> zh;
  bool registered = false;
};

inline QString wordHelpModuleId(const QString& language) { return QStringLiteral("wordhelp-") + language; }

template <typename Help>
std::shared_ptr<Help> openWordHelpSlot(AppController& controller, const QString& language,
                                       std::shared_ptr<Help>& slot) {
  auto& held = controller.state<WordHelpSlots>();
  if (!held.registered) {
    AppController* c = &controller;
    controller.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("word help"),
                                                        .close =
                                                            [c] {
                                                              auto& s = c->state<WordHelpSlots>();
                                                              s.en.reset();
                                                              s.zh.reset();
                                                            },
                                                        .afterChange = {}});
    held.registered = true;
  }
  const InstalledModule* record = nullptr;
  std::vector<InstalledModule> installed;
  if (controller.moduleManager) installed = controller.moduleManager->installedModulesOfKind(QStringLiteral("wordhelp"));
  const QString id = wordHelpModuleId(language);
  for (const InstalledModule& m : installed)
    if (m.id == id) record = &m;
  if (!record) {
    slot.reset();
    return nullptr;
  }
  if (slot) return slot;
  if (!ModuleManager::isSafeModuleFile(record->file))
    throw LocalizedError("모듈 파일 경로가 모듈 폴더 밖을 가리킵니다: {0}", {record->id});
  slot = Help::open(controller.moduleManager->moduleFilePath(*record));
  return slot;
}

}  // namespace tarvene

/*
 * Looks for a Bible in a language among the reader's open versions first, then among the installed
 * modules, opening these one at a time until one fits. An installed Bible meets the caller's test
 * twice: on its listed language, so that files of other languages stay closed, and again on the
 * language the opened file gives.
 */
#include "learning_ui/bible_for_language.h"

#include <exception>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "modules/module_manager.h"
#include "reader/data/bible_choices.h"
#include "reader/data/bible_version.h"
#include "reader/reader_state.h"

namespace tarvene {

std::shared_ptr<BibleVersion> findBibleForLanguage(AppController& controller,
                                                   const std::function<bool(const QString& language)>& test,
                                                   std::vector<std::shared_ptr<BibleVersion>>& opened) {
  const ReaderState& reader = controller.state<ReaderState>();
  if (reader.currentVersion && test(reader.currentVersion->language)) return reader.currentVersion;
  for (const auto& parallel : reader.parallels)
    if (parallel && test(parallel->language)) return parallel;
  if (!controller.moduleManager) return nullptr;
  // The installed Bibles' languages are kept per module change: only those of the language are opened.
  for (const BibleChoice& choice : installedBibleChoices(controller)) {
    if (!test(choice.language)) continue;
    const InstalledModule* module = controller.moduleManager->installedRecord(choice.id);
    if (!module || !ModuleManager::isSafeModuleFile(module->file)) continue;
    try {
      auto version = BibleVersion::open(controller.moduleManager->moduleFilePath(*module));
      if (test(version->language) && !version->hasWords) {
        opened.push_back(version);
        return version;
      }
      // A file that fails the second test or carries word data never gets into `opened`, so the
      // caller would not close it; it is closed here before the next one is tried.
      version->close();
    } catch (const std::exception& error) {
      debugLog(
          QStringLiteral("성경 %1을(를) 열지 못해 건너뜁니다: %2").arg(choice.id, QString::fromUtf8(error.what())));
    }
  }
  return nullptr;
}

}  // namespace tarvene

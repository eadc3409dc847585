#include "reader/reader_setup.h"

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/settings_store.h"
#include "home/startup_links.h"
#include "modules/actions/module_actions.h"
#include "reader/data/book_list.h"
#include "reader/data/book_name_index.h"
#include "reader/data/core_module.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "userdb/backup_actions.h"

namespace tarvene {

void linkReader(AppComposition&) {
  auto& services = startupLinks();
  services.setReadingPosition = [](AppController& controller, int book, int chapter) {
    attachReader(controller);
    auto& state = controller.state<ReaderState>();
    state.book = book;
    state.chapter = chapter;
    // The verse read last is focused again and scrolled into view.
    if (const auto verse = static_cast<int>(controller.settings().integer(QStringLiteral("verse"), 0)); verse > 0) {
      state.flashVerse = verse;
      state.targetVerse = verse;
    }
  };
  services.openCoreModule = [](AppController& controller) {
    attachReader(controller);
    openCoreModule(controller);
  };
  services.installedBibleIds = [](AppController& controller) { return installedBibleIds(controller); };
  services.openBibleVersion = [](AppController& controller, QString id) {
    attachReader(controller);
    openBibleVersion(controller, id);
  };
  services.setParallelVersions = [](AppController& controller, QStringList ids) {
    attachReader(controller);
    setParallelVersions(controller, ids);
  };

  ModuleActionLinks& modules = moduleActionLinks();
  modules.refreshInstalledBibles = [](AppController& controller) { refreshInstalledBibles(controller); };
  modules.bookNames = [](AppController& controller) {
    bibleimport::ExtraBookNames names;
    const auto core = controller.state<ReaderState>().coreModule;
    if (!core) return names;
    BookNameIndex merged;
    for (const char* lang : {"en", "zh", "ko"}) merged.merge(core->bookNamesForLanguage(QString::fromLatin1(lang)));
    for (const auto& [name, book] : merged.entries()) names.append({name, book});
    return names;
  };
  modules.openBibleVersion = [](AppController& controller, const QString& id) {
    if (!controller.state<ReaderState>().coreModule) return;
    openBibleVersion(controller, id);
    controller.changeHook();
  };

  // A merged backup may add annotations to the chapter on screen.
  backupLinks().reloadChapterAnnotations = [](AppController& controller) { loadChapterAnnotations(controller); };
}

}  // namespace tarvene

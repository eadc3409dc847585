// Wires the first-run, settings, about and Bible-font pages into the frame:
// the reader's welcome page, the settings destination and the pages it opens,
// and the restore's repaint of the open chapter. The pages themselves take what
// they need in their constructors; only this file knows where it comes from.
#if defined(TARVENE_HOME_HAS_READER) && defined(TARVENE_HOME_HAS_MODULES_MANAGER)
#include "core/app_controller.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/settings_links.h"
#include "home/welcome_page.h"
#include "modules/manager/module_manager_page.h"
#include "reader/ui/reader_host.h"
#include "userdb/backup_actions.h"

namespace tarvene {

namespace {
std::shared_ptr<AppController> sharedController() {
  HomeFrame* frame = HomeFrame::instance();
  return frame ? frame->sharedController() : nullptr;
}
}  // namespace

void linkSettingsPages() {
  WelcomeLinks welcome;
  welcome.openModuleManager = [](QWidget* context) {
    if (auto c = sharedController()) openModuleManagerPage(context, c);
  };
  readerHost().welcomePage = [welcome](AppController& c) -> QWidget* { return new WelcomePage(c, welcome); };

  backupHooks().reloadChapterAnnotations = [](AppController& c) {
    if (const auto& reload = homeReaderLink().reloadChapterAnnotations) reload(c);
  };
}

namespace {
const bool linked = (linkSettingsPages(), true);
}

}  // namespace tarvene
#endif

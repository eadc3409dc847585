#include "home/home_setup.h"

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/startup.h"
#include "core/ui/home_dashboard.h"
#include "core/ui/root_view.h"
#include "core/ui/snackbar.h"
#include "home/app_update.h"
#include "home/home_cards.h"
#include "home/home_frame.h"
#include "home/home_header.h"
#include "home/home_links.h"
#include "home/root_view_links.h"
#include "home/settings_links.h"
#include "home/study_tools.h"
#include "home/version_switching_links.h"
#include "modules/actions/module_actions.h"
#include "modules/manager/version_finder_dialog.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/module_job_dialog.h"
#include "reader/ui/version_switching.h"
#include "speech/speech_controller.h"
#include "userdb/backup_actions.h"

namespace tarvene {

void linkHome(AppComposition&) {
  rootViewLinks().makeHomeFrame = [](std::shared_ptr<AppController> c, QWidget* parent) -> QWidget* {
    return new HomeFrame(std::move(c), parent);
  };
  sectionPageFactories()[Section::home] = [](std::shared_ptr<AppController> c) -> QWidget* {
    return new HomeDashboard(std::move(c));
  };
  registerHomeCards();

  // The application's own update check: at start, and with the module catalogue.
  startupLinks().runAutomaticUpdateCheck = [](AppController& c) { return runAutomaticUpdateCheck(c); };
  moduleActionLinks().fetchAppUpdateFeed = [](AppController& controller) { return fetchAppUpdateFeed(controller); };

  // The frame's messenger reports on the backup.
  backupLinks().showSnackbar = [](const QString& text) { appMessenger().show(text); };

  // The module manager's version finder behind the reader's version menus.
  versionSwitchingLinks().findVersion = [](QWidget* context, AppController&,
                                           std::function<void(const QString&)> picked) {
    if (HomeFrame* frame = HomeFrame::of(context)) showVersionFinder(context, frame->sharedController(), picked);
  };

  linkReaderScreens();
  linkHomeToSearch();
  linkHomeToNotes();
  linkModuleScreens();
  linkHomeToPlans();
  linkSettingsPages();
  linkStudyTools();
}

}  // namespace tarvene

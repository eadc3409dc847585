#include "home/home_setup.h"

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/routes.h"
#include "core/ui/snackbar.h"
#include "home/about_page.h"
#include "home/app_update.h"
#include "home/home_dashboard.h"
#include "home/home_frame.h"
#include "home/home_header.h"
#include "home/home_links.h"
#include "home/settings_links.h"
#include "home/study_tools.h"
#include "modules/actions/module_actions.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/module_job_dialog.h"
#include "notes/sermons/sermon_archive_page.h"
#include "reader/ui/version_switching.h"
#include "speech/speech_controller.h"
#include "userdb/backup_actions.h"

namespace tarvene {

void linkHome(AppComposition&) {
  // The sync section lives on the About page (settings → "백업·동기화"); the
  // welcome tips name it through this route.
  routeTable().add({QStringLiteral("sync/settings"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new AboutPage(*c, nullptr, true);
                    },
                    {}});
  routeTable().add({sectionRoute(Section::home),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new HomeDashboard(c);
                    },
                    {}});
  // Search, go to, text size, help: the frame's own actions.
  registerFrameActions();

  // The frame's messenger reports on the backup.
  backupLinks().showSnackbar = [](const QString& text) { appMessenger().show(text); };

  linkReaderScreens();
  linkHomeToSearch();
  linkModuleScreens();
  linkSettingsPages();
  linkStudyTools();
}

}  // namespace tarvene

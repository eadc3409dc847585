// Registers the first-run, settings, about and Bible-font pages as routes and
// gives the settings page the program's screens it opens.
#include "home/settings_links.h"

#include "core/app_controller.h"
#include "core/routes.h"
#include "home/about_page.h"
#include "core/error_hooks.h"
#include "core/ui/page_stack.h"
#include "home/bible_fonts_page.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/reader_host_links.h"
#include "home/screen_sets_sheet.h"
#include "home/settings_page.h"
#include "home/welcome_page.h"
#include "modules/manager/module_manager_page.h"
#include "reader/data/screen_sets.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_host.h"
#include "userdb/backup_actions.h"

namespace tarvene {

namespace {
std::shared_ptr<AppController> sharedController(const QWidget* context) {
  HomeFrame* frame = HomeFrame::of(context);
  return frame ? frame->sharedController() : nullptr;
}

void openModuleManager(QWidget* context) {
  if (auto c = sharedController(context)) openModuleManagerPage(context, c);
}
}  // namespace

SettingsActions programSettingsActions() {
  SettingsActions links;
  links.openModuleManager = openModuleManager;
  links.openDisplaySettings = [](QWidget* context) {
    auto c = sharedController(context);
    if (!c) return;
    showDisplaySettingsSheet(context, *c,
                             [c](QWidget* host) { routeTable().open(host, QString::fromLatin1(kBibleFontsRoute), c); });
  };
  links.openScreenSets = [](QWidget* context) {
    if (auto c = sharedController(context)) spawn(showScreenSetsSheet(context, *c));
  };
  links.screenSetCount = [](AppController& c) { return static_cast<int>(savedScreenSets(c).size()); };
  links.openHelp = [](QWidget* context) { pushRoute(context, QString::fromLatin1(kHelpRoute)); };
  return links;
}

void linkSettingsPages() {
  RouteTable& routes = routeTable();
  // The first-run page the reader shows in its place while no Bible is open.
  routes.add({QString::fromLatin1(kWelcomeRoute),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                WelcomeLinks welcome;
                welcome.openModuleManager = openModuleManager;
                return new WelcomePage(*c, welcome);
              },
              {}});
  routes.add({QString::fromLatin1(kBibleFontsRoute),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new BibleFontsPage(*c);
              },
              {}});
  routes.add({QString::fromLatin1(kAboutRoute),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new AboutPage(*c);
              },
              {}});
  routes.add({QString::fromLatin1(kSettingsRoute),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new SettingsPage(*c, programSettingsActions());
              },
              {}});
  readerHostLinks().screenSetsSheet = [](QWidget* context, AppController& c) { spawn(showScreenSetsSheet(context, c)); };
}

}  // namespace tarvene

// Fills the module screens' seam from the home frame and the reader, and makes
// the module manager the page of the library section.
#include "core/app_controller.h"
#include "core/routes.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/module_manager_links.h"
#include "modules/manager/module_manager_page.h"
#include "reader/data/reader_versions.h"
#include "speech/speech_controller.h"

namespace tarvene {

void linkModuleScreens() {
  routeTable().add({sectionRoute(Section::library),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new ModuleManagerPage(c);
                    },
                    {}});
  auto& links = moduleManagerLinks();
  links.languageName = [](const QString& code) { return languageDisplayName(code); };
  links.openVersion = [](AppController& c, const QString& id) {
    openBibleVersion(c, id);
    loadChapter(c);
    setSection(c, Section::bible);
    c.notifyListeners();
    c.changeHook();
  };
}

}  // namespace tarvene

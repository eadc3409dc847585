/*
 * Adds the route whose builder makes a new sermon archive page on each call, then registers the
 * sermon store.
 */
#include "notes/sermons/sermons_setup.h"

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/routes.h"
#include "notes/sermons/sermon_archive_page.h"
#include "notes/sermons/sermon_store.h"

namespace tarvene {

void linkSermons(AppComposition&) {
  // The archive is the page of the sermons section.
  routeTable().add({sectionRoute(Section::sermons),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new SermonArchivePage(c);
                    },
                    {}});
  // Has to run before the user database opens, since that is when the store gets attached.
  attachSermonStore();
}

}  // namespace tarvene

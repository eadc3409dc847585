// What the reader's host asks of the shell: the update prompt and the About
// page's title (the About page itself is the route "home/about").
#include "home/home_links.h"

#include "core/app_controller.h"
#include "home/about_page.h"
#include "home/app_update.h"
#include "home/reader_host_links.h"
#include "home/settings_page.h"
#include "home/update_prompt.h"

namespace tarvene {

void linkReaderScreens() {
  auto& host = readerHostLinks();
  host.scheduleUpdatePrompt = [](QWidget* context, AppController& c) { scheduleUpdatePrompt(context, c); };
  host.aboutPageTitle = [] { return aboutPageTitle(); };
}

}  // namespace tarvene

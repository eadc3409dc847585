// The reader's screens in the frame: its section pages and destinations, and
// what the reader's host asks of the shell.
#include "home/home_links.h"

#include "core/app_controller.h"
#include "home/about_page.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/reader_host_links.h"
#include "home/settings_links.h"
#include "home/settings_page.h"
#include "reader/ui/go_to_panel.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/stickies_page.h"
#include "reader/views/bookmarks_page.h"

namespace tarvene {

// The reader's page for the Bible section, its stickies page for that section,
// its go-to panel, and the frame's page stack for the pages the reader opens.
void linkReaderScreens() {
  sectionPageFactories()[Section::bible] = [](std::shared_ptr<AppController> c) -> QWidget* {
    return new ReaderPage(std::move(c));
  };
  sectionPageFactories()[Section::stickies] = [](std::shared_ptr<AppController> c) -> QWidget* {
    return new StickiesPage(*c, StickiesPage::Placement::section);
  };
  // Ctrl+B and the home frame's entries open the book-page view.
  destinationFactories()[HomeDestination::bookPage] = [](std::shared_ptr<AppController> c, const QString&) -> QWidget* {
    return makeBookPageView(*c);
  };
  auto& host = readerHostLinks();
  host.scheduleUpdatePrompt = [](QWidget* context, AppController& c) {
    if (const auto& prompt = appUpdateLinks().scheduleUpdatePrompt) prompt(context, c);
  };
  // The bookmarks list, pushed from the home frame as from the reader.
  destinationFactories()[HomeDestination::bookmarks] = [](std::shared_ptr<AppController> c,
                                                          const QString&) -> QWidget* { return new BookmarksPage(*c); };
  host.aboutPage = [](AppController& c) -> QWidget* { return new AboutPage(c, settingsPageLinks()); };
  host.aboutPageTitle = [] { return aboutPageTitle(); };
}

}  // namespace tarvene

// Wires the study tools and the help page into the frame.
//
// Study tools whose screens are still missing stay out of the list until the
// library that builds the screen registers its route (atlas, article library,
// chapter vocabulary, grammar search, lexicon, dictionary, the plan and
// language sections) or its action (reading aloud).
#include <QPointer>
#include <memory>

#include "core/app_controller.h"
#include "core/routes.h"
#include "core/error_hooks.h"
#include "home/help_page.h"
#include "home/home_cards.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/study_tools.h"
#include "search/search_host.h"
#include "search/search_links.h"

#include "core/ui/page_stack.h"

namespace tarvene {

void linkStudyTools() {
  routeTable().add({QString::fromLatin1(kHelpRoute),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      // The page is pushed, so its back button pops it.
                      auto self = std::make_shared<QPointer<QWidget>>();
                      auto* page = new HelpPage(*c, [self] {
                        if (*self) popPage(*self);
                      });
                      *self = page;
                      return page;
                    },
                    {}});
  // The search page's start panel offers the first six entries.
  searchLinks().studyTools = [](AppController& c) {
    std::vector<StudyTool> tools;
    for (StudyToolEntry& entry : studyToolEntries(c))
      tools.push_back({entry.key, entry.title, entry.subtitle, std::move(entry.action)});
    return tools;
  };
}

}  // namespace tarvene

// Opens the module manager for the topic views' missing-index notice (the
// manager's page takes the frame's shared controller, which only the frame
// holds). The search screens register their own routes (linkSearch).
#include <QObject>
#include <QString>
#include <memory>

#include "core/app_controller.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/topic_screen_links.h"
#include "modules/manager/module_manager_page.h"

namespace tarvene {

void linkHomeToSearch() {
  topicScreenLinks().openModuleManager = [](QWidget* context, AppController&) {
    if (HomeFrame* frame = HomeFrame::of(context)) openModuleManagerPage(context, frame->sharedController());
  };
}

}  // namespace tarvene

#include "home/home_links.h"

#include "core/ui/home_dashboard.h"
#include "core/ui/root_view.h"
#include "home/home_frame.h"

namespace tarvene {

HomeReaderLink& homeReaderLink() {
  static HomeReaderLink link;
  return link;
}

std::map<HomeDestination, DestinationFactory>& destinationFactories() {
  static std::map<HomeDestination, DestinationFactory> factories;
  return factories;
}

std::map<Section, SectionPageFactory>& sectionPageFactories() {
  static std::map<Section, SectionPageFactory> factories{
      {Section::home, [](std::shared_ptr<AppController> c) -> QWidget* { return new HomeDashboard(std::move(c)); }},
  };
  return factories;
}

HomeFrameHooks& homeFrameHooks() {
  static HomeFrameHooks hooks;
  return hooks;
}

namespace {
// The root view shows this frame as the application's home.
const bool registered = [] {
  rootViewHooks().makeHomeFrame = [](std::shared_ptr<AppController> c) -> QWidget* {
    return new HomeFrame(std::move(c));
  };
  return true;
}();
}  // namespace

}  // namespace tarvene

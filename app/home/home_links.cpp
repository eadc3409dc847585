#include "home/home_links.h"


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
  static std::map<Section, SectionPageFactory> factories;
  return factories;
}

HomeFrameHooks& homeFrameHooks() {
  static HomeFrameHooks hooks;
  return hooks;
}

}  // namespace tarvene

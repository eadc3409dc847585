#include "home/home_links.h"

namespace tarvene {

std::map<HomeDestination, DestinationFactory>& destinationFactories() {
  static std::map<HomeDestination, DestinationFactory> factories;
  return factories;
}

std::map<Section, SectionPageFactory>& sectionPageFactories() {
  static std::map<Section, SectionPageFactory> factories;
  return factories;
}

}  // namespace tarvene

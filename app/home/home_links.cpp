/*
 * Holds the two shared tables of factories; each is built empty on first use, and an entry holding
 * an empty function counts as not linked.
 */
#include "home/home_links.h"

namespace tarvene {

std::map<HomeDestination, DestinationFactory>& destinationFactories() {
  static std::map<HomeDestination, DestinationFactory> factories;
  return factories;
}

bool destinationLinked(HomeDestination destination) {
  const auto& factories = destinationFactories();
  const auto it = factories.find(destination);
  return it != factories.end() && bool(it->second);
}

std::map<Section, SectionPageFactory>& sectionPageFactories() {
  static std::map<Section, SectionPageFactory> factories;
  return factories;
}

}  // namespace tarvene

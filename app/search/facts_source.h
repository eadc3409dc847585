#pragma once
// The facts module as the related search kinds read it: people, places and
// events by name and the verses that mention each.
#include <QString>
#include <memory>

#include "search/search_sources.h"

namespace tarvene {

class AppController;
class FactsModule;

// None for no module. A list the module cannot give is empty: the search
// then finds what its other sources find.
std::unique_ptr<SearchFacts> searchFactsOf(std::shared_ptr<FactsModule> module);

// The file of the facts module the program reads (the first installed one);
// empty when none is installed or it cannot be opened.
QString factsModuleFile(AppController& controller);

}  // namespace tarvene

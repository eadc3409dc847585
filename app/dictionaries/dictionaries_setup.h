#pragma once
#include "core/composition.h"

namespace tarvene {

// The dictionaries section's page and the dictionary screens' routes.
void linkDictionaries(AppComposition& app);

}  // namespace tarvene

#pragma once
#include "core/composition.h"

namespace tarvene {

// The reader's word card (the compact word popup) and the word help it answers for.
void linkWordHelp(AppComposition& app);

}  // namespace tarvene

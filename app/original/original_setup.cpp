#include "original/original_setup.h"

#include "core/composition.h"

namespace tarvene {

// Nothing to fill; the library's routes and actions go here.
void linkOriginal(AppComposition&) {}

}  // namespace tarvene

#include "atlas/atlas_setup.h"

#include "core/composition.h"

namespace tarvene {

// Nothing to fill; the facts module opens on first use and registers its own handle.
void linkAtlas(AppComposition&) {}

}  // namespace tarvene

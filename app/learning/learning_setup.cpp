#include "learning/learning_setup.h"

#include "core/composition.h"

namespace tarvene {

// Nothing to fill; the library's routes and actions go here.
void linkLearning(AppComposition&) {}

}  // namespace tarvene

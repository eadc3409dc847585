#include "notes/sermons/sermons_setup.h"

#include "core/composition.h"
#include "notes/sermons/sermon_store.h"

namespace tarvene {

void linkSermons(AppComposition&) { attachSermonStore(); }

}  // namespace tarvene

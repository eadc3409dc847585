#pragma once
// The module handles the original-language and dictionary features keep on the
// controller, each opened on first use; installs and removals close them.
#include <QString>
#include <memory>

namespace tarvene {

class AppController;

struct OriginalState {
  bool wordDataBibleLookedUp = false;  // the Bible with word data is searched for once
};

// Closes the cross-reference module; the next use opens it again.
void closeCrossReferenceModule(AppController& controller);
// Closes and forgets every feature module, the looked-up mark and the lookup cache.
void closeFeatureModules(AppController& controller);

}  // namespace tarvene

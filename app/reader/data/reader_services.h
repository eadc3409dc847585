#pragma once
// Wires the reader into a controller: its handles join the module-handle
// registry (so module jobs can close and reopen them) and the module jobs get
// the reader's content language and version switch. The start sequence's
// reader steps do this by themselves; call it for a controller made otherwise.
namespace tarvene {

class AppController;

void attachReader(AppController& controller);

}  // namespace tarvene

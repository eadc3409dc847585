#pragma once
// The reader's set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// What the module actions need of the reader, and the backup import's reload
// of the chapter's annotations.
void linkReader(AppComposition& app);

}  // namespace tarvene

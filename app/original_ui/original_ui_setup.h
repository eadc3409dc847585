#pragma once
// The original-language screens' set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// Fills the original-language seam the reader and the study pane use: cross
// references, the original-text Bible, the word buttons and the word sheet.
void linkOriginalUi(AppComposition& app);

}  // namespace tarvene

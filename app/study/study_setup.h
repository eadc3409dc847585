#pragma once
// The study library's set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// Fills the study seam the reader uses: the verse study pane.
void linkStudy(AppComposition& app);

}  // namespace tarvene

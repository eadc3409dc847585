#pragma once
// The study library's set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// Fills the study seam the reader uses: the verse study pane and whether a
// facts module is installed.
void linkStudy(AppComposition& app);

}  // namespace tarvene

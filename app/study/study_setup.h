#pragma once
// The study library's set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// Registers the verse study pane: beside the reader's text ("study/side-pane")
// and on a page of its own ("study/pane"); the commentary pane
// ("commentary/pane"), a book's chapter summaries ("study/chapter-summaries")
// and the article library ("articles/library"); fills the chapter-summary tile
// and whether a facts module is installed.
void linkStudy(AppComposition& app);

}  // namespace tarvene

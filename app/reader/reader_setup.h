#pragma once
// The reader's set-up, called by the composition root.
namespace tarvene {

class AppComposition;

// What the module actions need of the reader, and the backup import's reload
// of the chapter's annotations.
void linkReader(AppComposition& app);
// The reader's routes (the Bible and stickies sections, the book-page view,
// the bookmarks, the stickies list, the version comparison) and its actions
// (the previous and next chapter, the book-page view); linkReader calls both.
void registerReaderScreens();
void registerReaderActions();

}  // namespace tarvene

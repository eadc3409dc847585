#pragma once
// Moving the reader: the one way every feature opens a place, the next and
// previous chapter, and the reading history (setting "history").
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tarvene {

class AppController;

// Switches to the reader at the place, loads it, records the history and
// notifies once. Errors of loading reach the caller before the history is
// written and before anyone is notified.
void goToChapter(AppController& controller, int book, int chapter, std::optional<int> verse = std::nullopt);
// Stores the focused verse (setting "verse", 0 for none), so the next start opens the chapter there.
void storeFocusedVerse(AppController& controller);
void recordReadingHistory(AppController& controller, int book, int chapter);
void goToNextChapter(AppController& controller);
bool hasNextChapter(AppController& controller);
// The first chapter after the current one that the current version holds
// verses of; none after its last (or with no version open).
std::optional<std::pair<int, int>> nextChapterOfVersion(AppController& controller);
void goToPreviousChapter(AppController& controller);
// The (book, chapter) places of the history, newest first.
std::vector<std::pair<int, int>> recentPlaces(AppController& controller);

}  // namespace tarvene

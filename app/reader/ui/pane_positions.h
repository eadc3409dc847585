#pragma once
// Where the parallel panes stand while they move separately, and how they move:
// one (book, chapter) per parallel slot on the reader state.
#include <QString>
#include <utility>
#include <vector>

#include "reader/data/bible_version.h"

namespace tarvene {

class AppController;

using PanePosition = std::pair<int, int>;  // (book, chapter)

// Setting "parallelLinked": true or missing means every pane follows the chapter.
bool isParallelLinked(AppController& controller);
// One position per parallel: the stored one at that slot, else the current place.
std::vector<PanePosition> currentPanePositions(AppController& controller);

// "<abbreviation> <chapter>장", the book number standing in for a book the list lacks.
QString paneLabel(AppController& controller, int book, int chapter);
// Puts the slot at the book and chapter (clamped to the book's chapters) and
// notifies; a slot that is not a parallel does nothing.
void setPanePosition(AppController& controller, int slot, int book, int chapter);
// One chapter on (+1) or back (-1), across book boundaries; nothing at either end.
void movePaneChapter(AppController& controller, int slot, int step);
// The verses at the slot's position, from a same-language stand-in when the
// parallel lacks the book; empty for a slot that does not exist.
std::vector<VerseRow> paneRows(AppController& controller, int slot);

}  // namespace tarvene

#pragma once
// The annotation store: the one road of every mark, sticky and ink change. It
// writes the user database, updates the reader's chapter cache (ReaderState's
// marks, stickies and ink) for what it touched, emits one annotationsChanged
// notice naming the chapter and verses, and schedules a sync. Database errors
// reach the caller before any of the later steps.
#include <QString>

#include "userdb/annotation_records.h"

namespace tarvene {

class AppController;

// The verse's mark in the current chapter, else an empty one stamped now.
VerseMark verseMarkOrEmpty(AppController& controller, int verse);
// An empty mark deletes the verse's row (with a tombstone only when one went).
void saveVerseMark(AppController& controller, const VerseMark& mark);
// A blank text deletes the sticky instead.
void saveSticky(AppController& controller, const Sticky& sticky);
void removeSticky(AppController& controller, const Sticky& sticky);
// A stroke without points is not stored; the same uid twice is stored once.
void addInkStroke(AppController& controller, const InkStroke& stroke);
void removeInkStroke(AppController& controller, const InkStroke& stroke);

}  // namespace tarvene

#pragma once
// The one road of every annotation change: write the user database, reload the
// chapter's annotations, notify once, schedule a sync. Database errors reach
// the caller before any of the later steps.
#include <QString>

#include "userdb/annotation_records.h"

namespace tarvene {

class AppController;
class UserDatabase;

// The verse's mark in the current chapter, else an empty one stamped now.
VerseMark verseMarkOrEmpty(AppController& controller, int verse);
// An empty mark deletes the verse's row (with a tombstone only when one went).
// Only a mark of the current chapter reloads the annotations.
void saveVerseMark(AppController& controller, const VerseMark& mark);
// A blank text deletes the sticky instead.
void saveSticky(AppController& controller, const Sticky& sticky);
void removeSticky(AppController& controller, const Sticky& sticky);
// A stroke without points is not stored; the same uid twice is stored once.
void addInkStroke(AppController& controller, const InkStroke& stroke);
void removeInkStroke(AppController& controller, const InkStroke& stroke);
// The statement behind removeInkStroke: a tombstone only when a row went.
void deleteInkStroke(UserDatabase& userDb, const QString& uid);

}  // namespace tarvene

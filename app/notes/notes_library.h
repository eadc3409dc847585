#pragma once
// The notes library's set-up: fills what it provides to the subsystems below it
// (the reader reaches notes through the entries of note_links.h).
namespace tarvene {

void setUpNotes();
// Ctrl+N, a new note; setUpNotes calls it.
void registerNoteActions();

}  // namespace tarvene

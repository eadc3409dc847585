#pragma once
// The notes library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// Putting verses into a note from the reader and the home cards, the note
// pages the reader pushes, and the prayer store the user database attaches.
void linkNotes(AppComposition& app);
// Ctrl+N, a new note; linkNotes calls it.
void registerNoteActions();

}  // namespace tarvene

#pragma once
// What the reader and home use of the notes. The reader sits below the notes
// library, so it reaches the insert-into-note flow and the note editor through
// entries that setUpNotes (notes_library.h) fills; the notes that link a verse
// are read straight from the user database. An empty entry means the screen is
// not part of this build.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/l10n/localize.h"
#include "userdb/note_records.h"
#include "userdb/user_database.h"

namespace tarvene {

class AppController;

struct NoteLinks {
  // Lets the user pick a recent or a new note, appends the passage and opens it.
  std::function<void(QWidget* context, AppController& controller, const QString& passage)> appendToChosenNote;
  // The full-page editor on one note.
  std::function<QWidget*(AppController& controller, const Note& note)> noteEditorPage;
};

inline NoteLinks& noteLinks() {
  static NoteLinks links;
  return links;
}

// The title trimmed, else the trimmed body's first line, else the untitled text.
inline QString noteDisplayTitle(const Note& note) {
  const QString title = note.title.trimmed();
  if (!title.isEmpty()) return title;
  const QString line = note.body.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
  if (!line.isEmpty()) return line;
  return localize("제목 없는 노트");
}

// Notes with a verse link covering the verse, most recently updated first.
inline std::vector<Note> notesForVerse(UserDatabase& userDb, int book, int chapter, int verse) {
  return userDb.notesForVerse(book, chapter, verse);
}

}  // namespace tarvene

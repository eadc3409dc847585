#pragma once
// What the reader and home use of the notes. The reader sits below the notes
// library, so it reaches the insert-into-note flow through the entry that
// linkNotes (notes_setup.h) fills, and the notes' pages through their
// routes ("notes/editor", "notes/list"); the notes that link a verse
// are read straight from the user database. An empty entry means the screen is
// not part of this build.
#include <QString>
#include <QStringView>
#include <algorithm>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/l10n/localize.h"
#include "core/text_excerpt.h"
#include "userdb/note_records.h"
#include "userdb/user_database.h"

namespace tarvene {

class AppController;

struct NoteLinks {
  // Lets the user pick a recent or a new note, appends the passage and opens it.
  std::function<void(QWidget* context, AppController& controller, const QString& passage)> appendToChosenNote;
};

inline NoteLinks& noteLinks() {
  static NoteLinks links;
  return links;
}

// The title trimmed, else the trimmed body's first line, else the untitled
// text; at most kExcerptChars long, read from the start of the body only.
inline QString noteDisplayTitle(QStringView title, QStringView body) {
  if (const QString t = textExcerpt(title.trimmed()); !t.isEmpty()) return t;
  QStringView start = body.trimmed();
  const qsizetype newline = start.first(std::min(start.size(), kExcerptChars)).indexOf(QLatin1Char('\n'));
  if (newline >= 0) start = start.first(newline);
  if (const QString line = textExcerpt(start); !line.isEmpty()) return line;
  return localize("제목 없는 노트");
}
inline QString noteDisplayTitle(const Note& note) { return noteDisplayTitle(note.title, note.body); }
inline QString noteDisplayTitle(const NoteSummary& note) { return noteDisplayTitle(note.title, note.bodyStart); }

// Notes with a verse link covering the verse, most recently updated first.
inline std::vector<Note> notesForVerse(UserDatabase& userDb, int book, int chapter, int verse) {
  return userDb.notesForVerse(book, chapter, verse);
}

}  // namespace tarvene

#pragma once
// What the notes page shows, worked out from the user database at every
// rebuild: the #tags of the notes, the chips with their counts over all notes
// and the notes the search and the chosen tag leave.
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "userdb/note_records.h"

namespace tarvene {

class UserDatabase;

// The tags written in the text, each once, in order of first appearance: a "#"
// not right after a letter, digit, "_", "#" or "&", followed by letters, digits
// or "_"; a "#" followed by digits only (a number) is no tag.
QStringList extractNoteTags(const QString& text);
// The same over UTF-8 text where it lies (a note's body in SQLite), copying
// only the tags.
QStringList extractNoteTagsUtf8(std::string_view text);
QStringList noteTags(const Note& note);

struct NotesListing {
  // Tag and number of notes carrying it, most used first.
  std::vector<std::pair<QString, int>> tags;
  // The chosen tag, cleared when no note carries it any more.
  std::optional<QString> selectedTag;
  std::vector<NoteSummary> shown;
};

// Tags over all notes; the shown notes are those holding the trimmed search
// text (newest first) and, when a tag is chosen, carrying it.
NotesListing buildNotesListing(UserDatabase& db, const QString& search, const std::optional<QString>& selectedTag);

// The card's preview: the body after the title (or after its first line when
// the note has no title) on one line, at most kExcerptChars long; empty when
// there is nothing more.
QString notePreview(const Note& note);
QString notePreview(const NoteSummary& note);

}  // namespace tarvene

#pragma once
// How Bible text gets into notes: appended to a chosen note from the reader,
// the verse sheets and the home card, and inserted at the editor's cursor by a
// typed reference or from the Bible side panel. Passages are plain text; the
// links come from the next save, since each passage begins with its reference.
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "reader/data/bible_version.h"
#include "reader/data/verse_ref.h"
#include "userdb/note_records.h"

class QWidget;

namespace tarvene {

class AppController;

// The note with the passage appended to its rich and plain bodies, a blank line
// before it when the note has text; unsaved, updated = `now`. A rich body that
// does not decode is rebuilt from the plain body.
Note appendPassageToNote(const Note& note, const QString& passage, const QDateTime& now);

// Picks one of the 8 latest notes or a new one, appends the passage, stores it
// and opens the editor on it; completes when the editor has closed, or at once
// when nothing was chosen or the calling screen has gone.
QCoro::Task<> appendToChosenNote(QWidget* context, AppController& controller, QString passage);
// The picker sheet: "새 노트" first (a fresh unsaved note), then the given notes.
QCoro::Task<std::optional<Note>> notePickerDialog(QWidget* context, std::vector<Note> notes);

// A typed reference as the insert-verse dialog reads it, or none.
std::optional<VerseRef> parseInsertReference(AppController& controller, const QString& text);
// The error the insert-verse dialog shows for a reference it cannot read.
QString insertReferenceError();
// The verses of the reference (the whole chapter, up to verse 200, without a
// verse) that the current version has, as the reader copies them plus a line
// break; none when it has none of them.
std::optional<QString> passageForReference(AppController& controller, const VerseRef& ref);

// What the Bible side panel inserts: "<book> <chapter>:<runs> (<title>)\n" and
// "<verse>. <text>" per verse, runs like "1-3, 5"; every row when none is ticked.
QString sidePanelPassageText(const QString& bookName, int chapter, const std::vector<VerseRow>& rows,
                             const std::set<int>& ticked, const QString& versionTitle);

}  // namespace tarvene

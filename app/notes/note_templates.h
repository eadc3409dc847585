#pragma once
// The templates a new note can start from, and the new note they make.
#include <QDate>
#include <QString>

#include "userdb/note_records.h"

namespace tarvene {

enum class NoteTemplate { blank, sermon, devotion, study };
inline constexpr NoteTemplate kAllTemplates[] = {NoteTemplate::blank, NoteTemplate::sermon, NoteTemplate::devotion,
                                                 NoteTemplate::study};
QString noteTemplateKey(NoteTemplate kind);
// The chip label, before `localize`.
QString noteTemplateLabelSource(NoteTemplate kind);

// The template's headings in the interface language; the sermon's date line carries `today`.
QString noteTemplateBody(NoteTemplate kind, const QDate& today);

// A fresh note with the title as typed, the template's body, the chosen paper,
// size 17 and line spacing 1.7; today is the clock's local date.
Note createNoteFromTemplate(const QString& title, NoteTemplate kind, NotePaper paper);

}  // namespace tarvene

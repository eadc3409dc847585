/*
 * Gives each note template its key, its label and its starting text, and builds a new note from
 * them. The label is returned as source text for the caller to translate, while the body is
 * translated here as it is put together, so a note keeps the language it was created in.
 */
#include "notes/note_templates.h"

#include "core/clock.h"
#include "core/l10n/localize.h"

namespace tarvene {

QString noteTemplateKey(NoteTemplate kind) {
  switch (kind) {
    case NoteTemplate::blank: return QStringLiteral("blank");
    case NoteTemplate::sermon: return QStringLiteral("sermon");
    case NoteTemplate::devotion: return QStringLiteral("devotion");
    case NoteTemplate::study: return QStringLiteral("study");
  }
  // Reached only by a value outside the enum, which then counts as blank.
  return QStringLiteral("blank");
}

QString noteTemplateLabelSource(NoteTemplate kind) {
  switch (kind) {
    case NoteTemplate::blank: return QStringLiteral("빈 노트");
    case NoteTemplate::sermon: return QStringLiteral("설교안");
    case NoteTemplate::devotion: return QStringLiteral("묵상");
    case NoteTemplate::study: return QStringLiteral("학습 노트");
  }
  return {};
}

QString noteTemplateBody(NoteTemplate kind, const QDate& today) {
  const QString n = QStringLiteral("\n");
  const QString nn = QStringLiteral("\n\n");
  switch (kind) {
    case NoteTemplate::sermon:
      return localize("설교 제목") + n + localize("날짜") + QStringLiteral(" : ") + today.toString(Qt::ISODate) + nn +
             localize("본문 말씀") + nn + localize("서론") + nn + localize("본론") +
             QStringLiteral("\n1. \n2. \n3. \n\n") + localize("적용과 결론") + nn + localize("기도") + n;
    case NoteTemplate::devotion:
      // The middle heading is the same word as this template's label, so it is looked up under a
      // context of its own and can be translated differently.
      return localize("본문 말씀") + nn + localize("관찰") + nn +
             localizeIn(QStringLiteral("note-template"), QStringLiteral("묵상")) + nn + localize("적용과 결론") + nn +
             localize("기도") + n;
    case NoteTemplate::study:
      return localize("학습 목표") + nn + localize("핵심 내용") + nn + localize("새 단어") + nn + localize("복습") + n;
    case NoteTemplate::blank: break;
  }
  return {};
}

Note createNoteFromTemplate(const QString& title, NoteTemplate kind, NotePaper paper) {
  Note note = initNote();
  note.title = title;
  // Converted to local time before the date is taken; near midnight the UTC day could be another
  // one.
  note.body = noteTemplateBody(kind, Clock::instance().now().toLocalTime().date());
  note.look = NoteLook{};
  note.look.paper = paper;
  note.look.size = 17;
  note.look.lineSpacing = 1.7;
  return note;
}

}  // namespace tarvene

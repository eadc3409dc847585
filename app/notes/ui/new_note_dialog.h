#pragma once
// The dialog a new note starts in: a title, a template and a paper. It only
// makes the note; storing and opening it are the caller's.
#include <QCoroTask>
#include <QDialog>
#include <optional>

#include "notes/note_templates.h"

class QLineEdit;

namespace tarvene {

class NewNoteDialog : public QDialog {
  Q_OBJECT
 public:
  explicit NewNoteDialog(QWidget* parent = nullptr);
  NoteTemplate chosenTemplate() const { return template_; }
  NotePaper chosenPaper() const { return paper_; }
  void setTemplate(NoteTemplate kind);
  void setPaper(NotePaper paper);
  // Set when the dialog closed with "만들기".
  const std::optional<Note>& note() const { return note_; }

 private:
  void create();
  QLineEdit* title_ = nullptr;
  NoteTemplate template_ = NoteTemplate::blank;
  NotePaper paper_ = NotePaper::lined;
  std::optional<Note> note_;
};

// Opens the dialog over `context` and completes with its note, none when cancelled.
QCoro::Task<std::optional<Note>> showNewNoteDialog(QWidget* context);

}  // namespace tarvene

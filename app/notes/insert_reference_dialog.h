#pragma once
// "구절 넣기": the editor's dialog for a typed reference, and the insert-verse
// action built on it (verses of the current version at the editor's cursor).
#include <QCoroTask>
#include <QDialog>
#include <optional>

#include "notes/note_document.h"
#include "reader/data/verse_ref.h"

class QLabel;
class QLineEdit;
class QTextDocument;

namespace tarvene {

class AppController;

class InsertReferenceDialog : public QDialog {
  Q_OBJECT
 public:
  InsertReferenceDialog(AppController& controller, QWidget* parent = nullptr);
  // The reference of an accepted dialog.
  const std::optional<VerseRef>& reference() const { return reference_; }
  QLineEdit* field() const { return field_; }
  QLabel* errorLabel() const { return error_; }

  // Shows the dialog modally over `context` and completes with its reference, or none.
  static QCoro::Task<std::optional<VerseRef>> ask(QWidget* context, AppController& controller);

 private:
  void submit();
  AppController& controller_;
  QLineEdit* field_ = nullptr;
  QLabel* error_ = nullptr;
  std::optional<VerseRef> reference_;
};

// Asks for a reference and inserts its verses at the selection; without any of
// them in the current version shows "이 역본에는 그 구절이 없습니다". Completes
// with the cursor position after the inserted text, or none.
QCoro::Task<std::optional<int>> insertPassage(QWidget* context, AppController& controller, QTextDocument* document,
                                              NoteSelection selection);

}  // namespace tarvene

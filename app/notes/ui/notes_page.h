#pragma once
// The list of all notes: search, #tag chips, a card per note and the ways to
// start one. Rebuilt from the user database at every note notice and
// notification of the controller, and at every keystroke or tag pick.
#include <QCoroTask>
#include <QWidget>
#include <optional>
#include <vector>

#include "userdb/note_records.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;

class NotesPage : public QWidget {
  Q_OBJECT
 public:
  // `withBack` when the page is pushed over another page.
  explicit NotesPage(AppController& controller, bool withBack = false, QWidget* parent = nullptr);
  // `keepPlace`: the list keeps its scroll position and the card in focus.
  void rebuild(bool keepPlace = false);
  QLineEdit* searchField() const { return search_; }
  const std::optional<QString>& selectedTag() const { return selectedTag_; }
  void selectTag(const std::optional<QString>& tag);

  // The new-note flow: the dialog, then the stored note (or the blank one) in the editor.
  QCoro::Task<> createNewNote();

 protected:
  // A change of the UI language puts the page's own texts in the new language.
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  // Cards are made a screenful at a time as the list scrolls, so a keystroke
  // over a thousand notes builds only what can be seen.
  void appendCards();
  void openNote(const QString& uid);
  AppController& controller_;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QWidget* tagRow_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::vector<NoteSummary> shown_;
  size_t built_ = 0;
  QLabel* count_ = nullptr;
  QLabel* title_ = nullptr;
  QPushButton* newNote_ = nullptr;
  QPushButton* newNoteBottom_ = nullptr;
  std::optional<QString> selectedTag_;
};

}  // namespace tarvene

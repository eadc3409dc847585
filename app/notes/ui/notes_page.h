#pragma once
// The list of all notes: search, #tag chips, a card per note and the ways to
// start one. The cards are a view of NotesListModel: a note notice changes,
// moves, adds or removes one card; a keystroke or a tag pick filters the
// model and makes the cards of the first screenful.
#include <QCoroTask>
#include <QWidget>
#include <unordered_map>
#include <optional>
#include <vector>

#include "notes/notes_list.h"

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
  // Reads every note afresh (after a restore), keeping the search and the tag.
  void rebuild();
  const NotesListModel& model() const { return model_; }
  QLineEdit* searchField() const { return search_; }
  const std::optional<QString>& selectedTag() const { return model_.selectedTag(); }
  void selectTag(const std::optional<QString>& tag);

  // The new-note flow: the dialog, then the stored note (or the blank one) in the editor.
  QCoro::Task<> createNewNote();

 protected:
  // A change of the UI language puts the page's own texts in the new language.
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void rebuildChips();
  void updateCount();
  // Every card made again; `keepPlace` keeps the scroll position and as many cards.
  // `reuse`: cards of notes still shown, unchanged, stay as they are (a new
  // search or tag); a theme or language change makes every card anew.
  void resetCards(bool keepPlace = false, bool reuse = false);
  void showEmpty();
  // Cards are made a screenful at a time as the list scrolls, so a keystroke
  // over ten thousand notes builds only what can be seen.
  void appendCards();
  QWidget* makeCard(int row);
  void placeCard(int at, QWidget* card);
  void insertCards(int first, int last);
  void removeCards(int first, int last);
  void replaceCards(int first, int last);
  void openNote(const QString& uid);
  AppController& controller_;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QWidget* tagRow_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  NotesListModel model_;
  size_t built_ = 0;  // the first rows of the model have cards
  // True while cards are taken away: a focused card that goes moves the focus and
  // scrolls the list, which must not make cards into the layout being emptied.
  bool clearing_ = false;
  QWidget* empty_ = nullptr;
  QString refocus_;  // the note whose card lost the focus to a move
  std::unordered_map<QString, QWidget*> spareCards_;  // by uid, while the list is rebuilt
  std::vector<QWidget*> freeCards_;  // cards of notes no longer shown, to be refilled
  QLabel* count_ = nullptr;
  QLabel* title_ = nullptr;
  QPushButton* newNote_ = nullptr;
  QPushButton* newNoteBottom_ = nullptr;
};

}  // namespace tarvene

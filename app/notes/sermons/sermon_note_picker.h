#pragma once
// "노트에서 가져오기": picks a note that no sermon uses yet, with a search over
// titles and bodies.
#include <QCoroTask>
#include <QDialog>
#include <QSet>
#include <optional>
#include <vector>

#include "userdb/note_records.h"

class QLineEdit;
class QVBoxLayout;

namespace tarvene {

class SermonNotePicker : public QDialog {
  Q_OBJECT
 public:
  SermonNotePicker(std::vector<Note> notes, QSet<QString> linked, QWidget* parent = nullptr);
  const std::optional<Note>& picked() const { return picked_; }
  void setSearch(const QString& text);

 private:
  void rebuild();

  std::vector<Note> notes_;
  QSet<QString> linked_;
  QString search_;
  QLineEdit* box_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::optional<Note> picked_;
};

// Completes with the chosen note, none when cancelled or dismissed.
QCoro::Task<std::optional<Note>> pickNoteForSermon(QWidget* context, std::vector<Note> notes, QSet<QString> linked);

}  // namespace tarvene

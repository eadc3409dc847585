#pragma once
// The chapter picker: a book list, then the chosen book's chapters as a grid,
// each cell tinted by the chapter's best vocabulary-quiz score. The sheet
// closes with the chosen (book, chapter), or with nothing when dismissed.
#include <QCoroTask>
#include <QWidget>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace tarvene {

class AppController;

// The cell colour of a score: the side-panel colour without one, the green at
// 14 % below 80, at 28 % from 80.
QColor chapterScoreColor(std::optional<int> score);

class ChapterPickerSheet : public QWidget {
  Q_OBJECT
 public:
  ChapterPickerSheet(AppController& controller, QString vocabModuleId, std::optional<int> book,
                     QWidget* parent = nullptr);
  std::optional<int> selectedBook() const { return selectedBook_; }
  void setSelectedBook(std::optional<int> book);
  const std::optional<std::pair<int, int>>& chosen() const { return chosen_; }

 Q_SIGNALS:
  // A chapter was tapped; the sheet holding the picker closes.
  void picked(int book, int chapter);

 private:
  void rebuild();
  AppController& controller_;
  QString moduleId_;
  std::optional<int> selectedBook_;
  std::optional<std::pair<int, int>> chosen_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
};

// Opens the picker in a sheet 75 % of the window's height over `context`;
// completes with the chosen chapter, none when the sheet was dismissed.
QCoro::Task<std::optional<std::pair<int, int>>> pickChapter(QWidget* context, AppController& controller,
                                                           QString vocabModuleId, std::optional<int> book);

}  // namespace tarvene

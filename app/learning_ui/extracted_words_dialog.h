#pragma once
// The word extraction of the chapter vocabulary page: the shown words with a
// tick each, collected into the vocabulary book or printed as a table through
// the browser, with or without pronunciation and meaning.
#include <QWidget>
#include <vector>

#include "learning/vocab_module.h"
#include "learning_ui/chapter_vocab_model.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvene {

class AppController;

struct ExtractionContext {
  QString moduleTitle;  // in the content language, else the module id
  std::optional<QString> attribution;
  int book = 0;
  int chapter = 0;
  StarLevels levels;
};

class ExtractedWordsDialog : public QWidget {
  Q_OBJECT
 public:
  ExtractedWordsDialog(AppController& controller, std::vector<ChapterVocabItem> words, ExtractionContext context,
                       QWidget* parent = nullptr);

  // Ticks or unticks the word at that place of the list.
  void setPicked(int index, bool picked);
  std::vector<ChapterVocabItem> pickedWords() const;
  void setPrintMeaning(bool on);
  PrintTable printedTable() const;
  // Stores the picked words the book does not hold yet; returns how many.
  int collect();

 Q_SIGNALS:
  // The words went into the book; the dialog closes.
  void collected(int added);

 private:
  void refresh();

  AppController& controller_;
  std::vector<ChapterVocabItem> words_;
  ExtractionContext context_;
  std::vector<bool> picked_;
  bool printMeaning_ = true;
  QLabel* title_ = nullptr;
  QCheckBox* meaning_ = nullptr;
  std::vector<QCheckBox*> boxes_;
  QPushButton* collect_ = nullptr;
  QPushButton* print_ = nullptr;
};

// Opens the dialog over the page for the shown words.
void showExtractedWordsDialog(QWidget* context, AppController& controller, std::vector<ChapterVocabItem> words,
                              ExtractionContext extraction);

}  // namespace tarvene

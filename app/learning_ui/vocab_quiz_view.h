#pragma once
// The chapter quiz as the chapter vocabulary page shows it on its third tab:
// a question at a time with four options, then the score, the wrong answers
// and the way into the vocabulary book. The best score is kept per module
// chapter.
#include <QRandomGenerator>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "learning/vocab_module.h"
#include "learning/vocab_quiz.h"

class QVBoxLayout;

namespace tarvene {

class AppController;

class VocabQuizView : public QWidget {
  Q_OBJECT
 public:
  VocabQuizView(AppController& controller, std::function<VocabModule*()> module, QString moduleId, int book,
                int chapter, std::vector<ChapterVocabItem> items, std::function<void()> onNextChapter,
                QWidget* parent = nullptr);

  const QuizRun& run() const { return *run_; }
  // What the buttons do, for the tests as for the taps.
  void answer(int option);
  void next();
  void restart();
  // Puts the wrong answers not yet in the vocabulary book there; returns how many.
  int addWrongToVocabulary();
  // The wrong answers the vocabulary book does not hold yet.
  int wrongMissingFromVocabulary() const;

  // Shows the run as it stands, in the current UI language.
  void rebuild();

 private:
  void buildQuestion(QVBoxLayout* column, const QuizQuestion& question);
  void buildScore(QVBoxLayout* column);
  std::vector<QuizQuestion> newQuestions();

  AppController& controller_;
  std::function<VocabModule*()> module_;
  QString moduleId_;
  int book_, chapter_;
  std::vector<ChapterVocabItem> items_;
  std::function<void()> onNextChapter_;
  QRandomGenerator random_;
  std::unique_ptr<QuizRun> run_;
  QWidget* body_ = nullptr;
};

}  // namespace tarvene

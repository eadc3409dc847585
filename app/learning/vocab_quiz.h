#pragma once
// The questions of a chapter quiz: up to ten of the chapter's items, each a
// fill-the-blank question on its example or a pick-the-meaning question on
// its term, with the answer among three wrong ones from the same module.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "learning/vocab_module.h"

namespace tarvene {

struct QuizQuestion {
  ChapterVocabItem item;
  bool isBlank = false;
  QString prompt;       // blank: the example with "_____" for the term; else the term
  QStringList options;  // four texts, the answer among them once
  int correctIndex = 0;
};

inline constexpr int kQuizQuestions = 10;

// Shuffles the items and asks at most ten of them; an item with fewer than
// three wrong answers to offer is left out, so a quiz may ask fewer.
std::vector<QuizQuestion> buildQuizQuestions(VocabModule& module, const std::vector<ChapterVocabItem>& items,
                                             QRandomGenerator& random);

// correct × 100 ÷ asked, rounded to the nearest whole number (halves up); 0 when nothing was asked.
int quizPercent(int correct, int asked);

// One run of a chapter quiz: its questions, the current one, the answer
// chosen for it, the right answers and the items answered wrongly. The screen
// shows it; the run has no window of its own.
class QuizRun {
 public:
  explicit QuizRun(std::vector<QuizQuestion> questions) : questions_(std::move(questions)) {}

  const std::vector<QuizQuestion>& questions() const { return questions_; }
  int index() const { return index_; }
  bool finished() const { return index_ >= static_cast<int>(questions_.size()); }
  const QuizQuestion* current() const { return finished() ? nullptr : &questions_[static_cast<size_t>(index_)]; }
  const std::optional<int>& selected() const { return selected_; }
  int correct() const { return correct_; }
  const std::vector<ChapterVocabItem>& wrong() const { return wrong_; }

  // Takes the first answer to the current question; later taps are ignored
  // (false).
  bool answer(int option);
  // Moves on once the current question is answered. When that finishes a run
  // of at least one question, returns its percentage, once.
  std::optional<int> next();
  int percent() const { return quizPercent(correct_, static_cast<int>(questions_.size())); }

 private:
  std::vector<QuizQuestion> questions_;
  int index_ = 0;
  std::optional<int> selected_;
  int correct_ = 0;
  std::vector<ChapterVocabItem> wrong_;
};

}  // namespace tarvene

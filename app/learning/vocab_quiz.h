#pragma once
// The questions of a chapter quiz: up to ten of the chapter's items, each a
// fill-the-blank question on its example or a pick-the-meaning question on
// its term, with the answer among three wrong ones from the same module.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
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

}  // namespace tarvene

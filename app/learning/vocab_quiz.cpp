/*
 * Draws a random set of questions from a chapter's items and steps a run through them. Each
 * question's answer is mixed with the texts pickQuizDistractors returns. In a run, answer() must
 * accept an option before next() moves on, and both consult current() or finished() first.
 */
#include "learning/vocab_quiz.h"

#include <algorithm>

#include "learning/vocab_item_text.h"

namespace tarvene {

std::vector<QuizQuestion> buildQuizQuestions(VocabModule& module, const std::vector<ChapterVocabItem>& items,
                                             QRandomGenerator& random) {
  std::vector<ChapterVocabItem> shuffled = items;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  if (shuffled.size() > static_cast<size_t>(kQuizQuestions)) shuffled.resize(kQuizQuestions);
  std::vector<QuizQuestion> questions;
  for (const ChapterVocabItem& item : shuffled) {
    const auto range = itemHighlightRange(item);
    QuizQuestion q;
    q.item = item;
    q.isBlank = range && random.bounded(2) == 0;
    std::vector<int> excluded;
    // Items that are not asked count too, so no meaning or form from this chapter's list turns up
    // as a wrong option.
    for (const ChapterVocabItem& other : items)
      if (other.kind == item.kind) excluded.push_back(other.item);
    const QString answer = q.isBlank ? item.text.mid(range->first, range->second - range->first) : item.ko;
    const std::vector<QString> distractors =
        pickQuizDistractors(module, item.kind, excluded, q.isBlank, answer, random);
    if (distractors.size() < 3) continue;
    q.options << answer;
    for (const QString& d : distractors) q.options << d;
    std::shuffle(q.options.begin(), q.options.end(), random);
    q.prompt =
        q.isBlank ? item.text.left(range->first) + QStringLiteral("_____") + item.text.mid(range->second) : item.term;
    q.correctIndex = static_cast<int>(q.options.indexOf(answer));
    questions.push_back(std::move(q));
  }
  return questions;
}

int quizPercent(int correct, int asked) {
  if (asked <= 0) return 0;
  // Adding half the divisor rounds in whole numbers: 2 of 3 gives 403 / 6 = 67, 1 of 8 gives 208 /
  // 16 = 13.
  return (correct * 200 + asked) / (2 * asked);
}

bool QuizRun::answer(int option) {
  const QuizQuestion* question = current();
  if (!question || selected_ || option < 0 || option >= question->options.size()) return false;
  // A set selected_ blocks a second answer, so no question is counted twice.
  selected_ = option;
  if (option == question->correctIndex)
    ++correct_;
  else
    wrong_.push_back(question->item);
  return true;
}

std::optional<int> QuizRun::next() {
  if (finished() || !selected_) return std::nullopt;
  ++index_;
  selected_.reset();
  if (finished()) return percent();
  return std::nullopt;
}

}  // namespace tarvene

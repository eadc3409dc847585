#pragma once
// The best vocabulary-quiz score of a chapter, as the quiz stores it in the settings.
#include <QString>
#include <optional>

namespace tarvene {

class AppController;

// The integer setting "vocabQuiz:<module>:<book>:<chapter>"; for "vocab-bsb"
// also the older "vocabQuiz:<book>:<chapter>"; none when no score is stored.
std::optional<int> vocabQuizBestScore(AppController& controller, const QString& moduleId, int book, int chapter);

}  // namespace tarvene

/*
 * Looks up a chapter's stored quiz score in the settings, and finds none when there is no settings
 * store.
 */
#include "learning/vocab_quiz_score.h"

#include "core/app_controller.h"
#include "core/settings_store.h"

namespace tarvene {

std::optional<int> vocabQuizBestScore(AppController& controller, const QString& moduleId, int book, int chapter) {
  if (!controller.settingsStore) return std::nullopt;
  const SettingsStore& settings = controller.settings();
  const QString place = QString::number(book) + QLatin1Char(':') + QString::number(chapter);
  if (const auto score = settings.getInt(QStringLiteral("vocabQuiz:") + moduleId + QLatin1Char(':') + place))
    return static_cast<int>(*score);
  // Reached only when the key with the module id holds nothing, so a score stored there wins over
  // the older one.
  if (moduleId == QLatin1String("vocab-bsb"))
    if (const auto older = settings.getInt(QStringLiteral("vocabQuiz:") + place)) return static_cast<int>(*older);
  return std::nullopt;
}

}  // namespace tarvene

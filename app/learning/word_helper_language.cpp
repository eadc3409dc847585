/*
 * Reduces a language code to the word help it can use: "zh-Hant" and "ZH" both give "zh", while
 * the exact test refuses them.
 */
#include "learning/word_helper_language.h"

namespace tarvene {

std::optional<QString> wordHelperLanguage(const QString& languageCode) {
  const QString base = languageCode.section(QLatin1Char('-'), 0, 0).toLower();
  if (base == QLatin1String("en") || base == QLatin1String("zh")) return base;
  return std::nullopt;
}

bool isWordHelperLanguage(const QString& languageCode) {
  return languageCode == QLatin1String("en") || languageCode == QLatin1String("zh");
}

}  // namespace tarvene

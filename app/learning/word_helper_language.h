#pragma once
// Which word help (English or Chinese) a text in a given language can use.
#include <QString>
#include <optional>

namespace tarvene {

// "en" or "zh" when the code's part before the first "-", in lower case, is
// that code; none for every other language.
std::optional<QString> wordHelperLanguage(const QString& languageCode);
// True only for the exact codes "en" and "zh".
bool isWordHelperLanguage(const QString& languageCode);

}  // namespace tarvene

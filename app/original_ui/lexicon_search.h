#pragma once
// The search of the Strong's lexicon page: by number ("h430", "H 430", "H0430";
// "25" gives H25 then G25), else by the original word, its transliteration
// (Korean, or the Latin one without its accents where there is no Korean one:
// "agapao" finds G25) or a word of its definitions.
#include <QString>
#include <vector>

#include "original/original_modules.h"

namespace tarvene {

inline constexpr int kMaxLexiconResults = 200;

std::vector<StrongEntry> searchLexicon(LexiconModule& lexicon, const QString& text);
// Lower case without accents, breathings or the transliteration's apostrophes ("ʼĕlôhîym" → "elohiym").
QString foldTransliteration(const QString& text);

}  // namespace tarvene

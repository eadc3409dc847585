#pragma once
// Greek and Hebrew in one canonical form, so that two ways of typing the same
// word compare equal: precomposed Greek letters split into letter and marks,
// marks in canonical order and, in the loose form, lower case without accents,
// breathings, points or cantillation. The concise lexicons search with the
// loose form; letter practice compares either way.
#include <QString>
#include <map>

namespace tarvene {

// The full canonical decomposition of every character of the Greek and Coptic
// and the Greek Extended blocks that has one (255 characters), read from the
// toolkit's Unicode data; nothing outside those blocks is decomposed.
const std::map<char16_t, QString>& greekDecompositions();

// The non-zero canonical combining classes of the combining diacritical marks
// (U+0300–U+036F), the Cyrillic combining marks (U+0483–U+0487) and the Hebrew
// accents and points (U+0591–U+05C7): 167 code points. Others count as class 0.
const std::map<char32_t, int>& combiningClasses();

// keepMarks: only decomposition, mark order and white space change; without,
// the text is also lower-cased letter by letter (Σ → σ, never ς) and its marks
// dropped (maqaf, paseq, sof pasuq and nun hafukha stay). White space runs
// become one blank, trimmed at both ends.
QString normalizeOriginalText(const QString& text, bool keepMarks);

// What forms of one word written with other accents, breathings or
// cantillation share (θεὸς and θεός, אֱלֹהִ֑ים and אֱלֹהִים): the canonical form
// without them, Greek in lower case with σ for ς. Hebrew vowel points and
// the Greek iota subscript stay, as they tell forms apart.
QString originalFormKey(const QString& text);

// The loose form with every final sigma made σ: how the concise lexicons store
// their search keys and fold what is typed.
QString conciseSearchForm(const QString& text);

}  // namespace tarvene

#pragma once
// Morphology codes of the original-language Bibles as short Korean grammatical
// descriptions. Hebrew and Aramaic codes follow the OSHB scheme (a language
// letter, then "/"-separated segments of a part-of-speech letter and feature
// letters); Greek codes the MorphGNT one (a two-letter part of speech, a blank,
// an eight-letter parse code). The tables are ordered: the grammar selectors
// list them as options in this order.
#include <QString>
#include <utility>
#include <vector>

namespace tarvene {

using MorphologyTable = std::vector<std::pair<QString, QString>>;  // code → Korean label

namespace morphology {
const MorphologyTable& personNames();
const MorphologyTable& hebrewNumberNames();
const MorphologyTable& hebrewGenderNames();
const MorphologyTable& hebrewStateNames();
const MorphologyTable& hebrewVerbForms();
const MorphologyTable& hebrewStems();
const MorphologyTable& aramaicStems();
const MorphologyTable& greekPartsOfSpeech();
const MorphologyTable& greekTenses();
const MorphologyTable& greekVoices();
const MorphologyTable& greekMoods();
const MorphologyTable& greekCases();
const MorphologyTable& greekNumbers();
const MorphologyTable& greekGenders();
const MorphologyTable& greekDegrees();
const MorphologyTable& hebrewSearchPartsOfSpeech();
const MorphologyTable& hebrewSearchGenders();
}  // namespace morphology

// The Korean description of a code; empty for an empty code.
QString decodeMorphology(const QString& code);
// The description in the UI language: every word but "+" translated on its own.
QString morphologyLabel(const QString& code);
// One word of a description in the UI language (as morphologyLabel takes it).
QString morphologyWord(const QString& koreanWord);
// "hbo" for a number beginning "H" (case-sensitive), else "grc".
QString strongLanguage(const QString& strong);

}  // namespace tarvene

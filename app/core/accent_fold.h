#pragma once
// Greek and Hebrew compared without their marks: the search folds queries and
// its index this way, the learning screens find a lemma's forms in a verse.
#include <QHash>
#include <QString>

namespace tarvene {

// Greek letters to the lower case of the first character of their full
// canonical decomposition (ἂ → α, Ά → α, ῥ → ρ), plus ς → σ.
const QHash<char32_t, char32_t>& greekFoldTable();

// Lower-cases, drops combining marks and Hebrew points and cantillation
// (maqaf, paseq, sof pasuq and nun hafukha stay), folds Greek letters and
// final sigma.
QString foldAccents(const QString& text);

}  // namespace tarvene

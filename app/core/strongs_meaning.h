#pragma once
// The one-line meaning of a Strong's dictionary entry. Strong's writes an
// entry as clauses apart by ";": where the word comes from and how else it is
// spelled ("or אָהֵב; a primitive root; to have affection for …", "plural of
// H433; gods in the ordinary sense; …"), then what it means, then a line
// "KJV: " with the renderings. A list or card wants the first clause that says
// what the word means; where the entry says only where the word comes from,
// the first rendering. Shared by the program's cards and by the tools that
// write the lexicons, so both show the same line.
#include <QString>

namespace tarvene {

// True for a clause that says where a word comes from or how it is spelled
// or inflected ("a primitive root", "from H1", "or …", "plural of …",
// "(Aramaic) corresponding to …", "of foreign origin"), not what it means.
bool isStrongsDerivationClause(const QString& clause);

// The first clause of a definition line that says what the word means, cut
// to one sentence and at most 80 characters (then "…"); empty when every
// clause is a derivation.
QString strongsMeaningOfLine(const QString& line);

// The first rendering of a "KJV: …" line, without Strong's marks for idiom
// and addition (×, +); at most 80 characters.
QString strongsFirstRendering(const QString& kjvLine);

// The meaning of a whole definition ("derivation; meaning …\nKJV: …"): the
// meaning of its lines before the renderings, else the first rendering.
QString strongsShortMeaning(const QString& definition);

}  // namespace tarvene

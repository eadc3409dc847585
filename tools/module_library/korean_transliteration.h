#pragma once
// How the Strong's lexicon spells its Hebrew and Greek words in Hangul: a
// written rule from the pointed or accented lemma, as Korean Bible study
// usually writes them (אֱלֹהִים 엘로힘, שָׁלוֹם 샬롬, ἀγάπη 아가페,
// εὐαγγέλιον 유앙겔리온).
//
// Letters become sounds: Greek π τ κ θ φ χ as ㅍ ㅌ ㅋ ㅌ ㅍ ㅋ, η and ω as
// ㅔ and ㅗ, υ as ㅟ, ου as ㅜ, ευ as ㅠ, a rough breathing as ㅎ, γ before
// γ κ ξ χ as ㅇ, a doubled letter once (but νν, μμ twice); Hebrew by its
// points (qamets and patah ㅏ, segol and tsere ㅔ, holem ㅗ, qubuts and
// shureq ㅜ, hireq ㅣ, a shva sounded only under the first letter), with
// the silent letters (א without a vowel, a final ה, י and ו as vowel letters)
// left out and a furtive patah before its letter (רוּחַ 루아흐).
// Sounds become syllables: a consonant before a vowel starts its syllable;
// one that stands before another consonant or at the end closes the syllable
// before it when it is ㄴ, ㅁ, ㅇ or l, and otherwise stands with ㅡ (ㅅ of
// sh with ㅟ); an l that starts a syllable also closes the one before
// (παῦλος 파울로스, ἐκκλησία 에클레시아).
#include <QString>

namespace tarvene::library {

QString koreanTransliterationOfHebrew(const QString& lemma);
QString koreanTransliterationOfGreek(const QString& lemma);

}  // namespace tarvene::library

/*
 * Spells Greek and Hebrew words in Hangul. Each language's function splits accents and points from
 * their letters by canonical decomposition, keeps the ones it needs as marks on the letter before
 * them, and reads the letters in order into a list of sounds by its script's own rules. hangul()
 * then packs either list into syllable blocks, deciding whether a consonant opens a syllable,
 * closes one or stands with a filler vowel. A spelling rule for one language belongs in its letter
 * loop; a change in hangul() touches both.
 */
#include "module_library/korean_transliteration.h"

#include <vector>

namespace tarvene::library {
namespace {

// Jamo by their place in the Hangul syllable block.
enum Onset { G = 0, N = 2, D = 3, L = 5, M = 6, B = 7, S = 9, Ieung = 11, J = 12, Ch = 14, K = 15, T = 16, P = 17, H = 18 };
enum Vowel { A = 0, Ya = 2, E = 5, Ye = 7, O = 8, Yo = 12, U = 13, Wi = 16, Yu = 17, Eu = 18, I = 20 };
enum Coda { NoCoda = 0, CodaN = 4, CodaL = 8, CodaM = 16, CodaNg = 21 };

// How a consonant colours the vowel after it: both y and sh turn a into ㅑ and o into ㅛ, but only
// sh turns i into ㅟ (쉬).
enum class Glide { none, y, sh };

struct Sound {
  enum Kind { consonant, vowel, space } kind = consonant;
  int onset = Ieung;
  int coda = NoCoda;  // the coda it may close a syllable with; none: it stands with ㅡ
  Glide glide = Glide::none;
  // Between vowels it also closes the open syllable before it: a, l, a gives 알라, where a plain ㄹ
  // gives 아라.
  bool lateral = false;
  bool silentAlone = false;  // א, ע: nothing when no vowel follows
  char v = 0;                // a e i o u, y (ü), w (ευ)
};

Sound consonant(int onset, int coda = NoCoda) { return {Sound::consonant, onset, coda}; }
Sound vowel(char v) {
  Sound s;
  s.kind = Sound::vowel;
  s.v = v;
  return s;
}
Sound lateral() {
  Sound s = consonant(L, CodaL);
  s.lateral = true;
  return s;
}

int vowelJamo(char v, Glide glide) {
  const bool y = glide != Glide::none;
  switch (v) {
    case 'a': return y ? Ya : A;
    case 'e': return y ? Ye : E;
    case 'i': return glide == Glide::sh ? Wi : I;
    case 'o': return y ? Yo : O;
    case 'u': return y ? Yu : U;
    case 'y': return y ? Yu : Wi;
    default: return Yu;  // 'w': ευ
  }
}

// The default vowel ㅡ carries a consonant that has no vowel of its own.
struct Syllable {
  int onset = Ieung;
  int vowel = Eu;
  int coda = NoCoda;
};

// Looks one sound ahead: a consonant before a vowel takes it as its syllable, otherwise it closes
// the open syllable before it if it has a coda, and failing that stands alone. The syllables of a
// word are held back until a space or the end, because a later consonant may still add a coda to
// the last one.
QString hangul(const std::vector<Sound>& sounds) {
  QString out;
  std::vector<Syllable> word;
  auto flush = [&] {
    // Blocks run by onset, then 21 vowels, then 28 codas: ㅎ 18, ㅏ 0, ㄴ 4 give (18 * 21 + 0) * 28 +
    // 4 = 10588, which is 한.
    for (const Syllable& s : word) out += QChar(char16_t(0xAC00 + (s.onset * 21 + s.vowel) * 28 + s.coda));
    word.clear();
  };
  for (size_t i = 0; i < sounds.size(); ++i) {
    const Sound& s = sounds[i];
    if (s.kind == Sound::space) {
      // Emptying the word here also keeps the next word's first consonant from closing this word's
      // last syllable.
      flush();
      if (!out.isEmpty() && !out.endsWith(QLatin1Char(' '))) out += QLatin1Char(' ');
      continue;
    }
    if (s.kind == Sound::vowel) {
      word.push_back({Ieung, vowelJamo(s.v, Glide::none), NoCoda});
      continue;
    }
    const bool open = !word.empty() && word.back().coda == NoCoda;
    if (i + 1 < sounds.size() && sounds[i + 1].kind == Sound::vowel) {
      if (s.lateral && open) word.back().coda = CodaL;
      word.push_back({s.onset, vowelJamo(sounds[i + 1].v, s.glide), NoCoda});
      ++i;
      continue;
    }
    if (s.coda != NoCoda && open) {
      word.back().coda = s.coda;
    } else if (!s.silentAlone) {
      // With no vowel to follow, sh is written 쉬, y is written 이 and the rest take ㅡ, as a final s
      // gives 스.
      word.push_back({s.onset, s.glide == Glide::sh ? Wi : s.glide == Glide::y ? I : Eu, NoCoda});
    }
  }
  flush();
  return out.trimmed();
}

// Greek ----------------------------------------------------------------------

struct GreekLetter {
  QChar c;
  bool rough = false;
  bool diaeresis = false;
};

bool isGreekVowel(QChar c) { return QStringLiteral("αεηιουω").contains(c); }

}  // namespace

QString koreanTransliterationOfGreek(const QString& lemma) {
  std::vector<GreekLetter> letters;
  for (const QChar c : lemma.normalized(QString::NormalizationForm_D).toLower()) {
    const char16_t u = c.unicode();
    if (u == 0x0314 && !letters.empty()) letters.back().rough = true;
    if (u == 0x0308 && !letters.empty()) letters.back().diaeresis = true;
    if ((u >= 0x03B1 && u <= 0x03C9) || u == 0x03C2) letters.push_back({c});
    else if (c.isSpace() || c == QLatin1Char('-')) letters.push_back({QLatin1Char(' ')});
  }
  std::vector<Sound> sounds;
  bool wordStart = true;
  for (size_t i = 0; i < letters.size(); ++i) {
    const QChar c = letters[i].c;
    const QChar next = i + 1 < letters.size() ? letters[i + 1].c : QChar();
    if (c == QLatin1Char(' ')) {
      sounds.push_back({Sound::space});
      wordStart = true;
      continue;
    }
    if (isGreekVowel(c)) {
      static const std::pair<const char*, const char*> diphthongs[] = {
          {"αι", "ai"}, {"ει", "ei"}, {"οι", "oi"}, {"υι", "y"}, {"αυ", "au"},
          {"ευ", "w"},  {"ηυ", "eu"}, {"ου", "u"},  {"ωυ", "ou"}};
      QString group(c);
      QByteArray sound;
      // A diaeresis keeps two vowels apart: Μωϋσῆς reads ο and υ separately and gives 모위세스, not
      // 모우세스.
      if (i + 1 < letters.size() && (next == QChar(0x03B9) || next == QChar(0x03C5)) && !letters[i + 1].diaeresis) {
        for (const auto& [pair, value] : diphthongs)
          if (QString::fromUtf8(pair) == QString(c) + next) sound = value;
      }
      // A diphthong carries its breathing on the second letter, so both are looked at: υἱός gives
      // 휘오스.
      const bool rough = letters[i].rough || (!sound.isEmpty() && letters[i + 1].rough);
      if (sound.isEmpty()) {
        static const QString singles = QStringLiteral("αεηιουω");
        // The string runs parallel to singles, so the two must keep the same order; ε and η share
        // e, ο and ω share o.
        sound = QByteArray(1, "aeeioyo"[singles.indexOf(c)]);
      } else {
        ++i;
      }
      if (rough && wordStart) sounds.push_back(consonant(H));
      for (const char v : sound) sounds.push_back(vowel(v));
      wordStart = false;
      continue;
    }
    wordStart = false;
    // A doubled letter is said once; ν, μ and γ close the syllable and start the next.
    if (c == next && c != QChar(0x03BD) && c != QChar(0x03BC) && c != QChar(0x03B3)) continue;
    switch (c.unicode()) {
      case 0x03B2: sounds.push_back(consonant(B)); break;
      case 0x03B3:
        // Before a velar the γ is nasal and closes the syllable with ㅇ: ἄγγελος gives 앙겔로스. At the
        // end of the word next is a null character and does not match.
        if (QStringLiteral("γκξχ").contains(next)) sounds.push_back(consonant(G, CodaNg));
        else sounds.push_back(consonant(G));
        break;
      case 0x03B4: sounds.push_back(consonant(D)); break;
      case 0x03B6: sounds.push_back(consonant(J)); break;
      case 0x03B8: case 0x03C4: sounds.push_back(consonant(T)); break;
      case 0x03BA: case 0x03C7: sounds.push_back(consonant(K)); break;
      case 0x03BB: sounds.push_back(lateral()); break;
      case 0x03BC: sounds.push_back(consonant(M, CodaM)); break;
      case 0x03BD: sounds.push_back(consonant(N, CodaN)); break;
      case 0x03BE: sounds.push_back(consonant(K)); sounds.push_back(consonant(S)); break;
      case 0x03C0: case 0x03C6: sounds.push_back(consonant(P)); break;
      // Not lateral, so unlike λ it never doubles into the syllable before.
      case 0x03C1: sounds.push_back(consonant(L)); break;
      case 0x03C3: case 0x03C2: sounds.push_back(consonant(S)); break;
      case 0x03C8: sounds.push_back(consonant(P)); sounds.push_back(consonant(S)); break;
      default: break;
    }
  }
  return hangul(sounds);
}

// Hebrew ---------------------------------------------------------------------

namespace {

struct HebrewLetter {
  QChar c;
  char v = 0;  // its vowel point: a e i o u, '0' a shva; 0 none
  bool hataf = false;
  // Read only on a vav, as the vowel u, and on a final ה, which it keeps sounded; other letters
  // sound the same with or without it.
  bool dagesh = false;
  bool sin = false;
  bool holamOn = false;  // a holam over it (a vav with it is a vowel letter)
};

// A shva returns the character '0', which is not zero, so the caller still records it; marks that
// are no vowel return 0.
char hebrewVowel(char16_t u, bool& hataf) {
  hataf = u >= 0x05B1 && u <= 0x05B3;
  switch (u) {
    case 0x05B0: return '0';
    case 0x05B1: case 0x05B5: case 0x05B6: return 'e';
    case 0x05B2: case 0x05B7: case 0x05B8: return 'a';
    case 0x05B3: case 0x05B9: case 0x05BA: case 0x05C7: return 'o';
    case 0x05B4: return 'i';
    case 0x05BB: return 'u';
    default: return 0;
  }
}

Sound hebrewConsonant(const HebrewLetter& l) {
  switch (l.c.unicode()) {
    case 0x05D0: case 0x05E2: {  // א ע
      Sound s = consonant(Ieung);
      s.silentAlone = true;
      return s;
    }
    case 0x05D1: case 0x05D5: return consonant(B);
    case 0x05D2: return consonant(G);
    case 0x05D3: return consonant(D);
    case 0x05D4: case 0x05D7: return consonant(H);
    case 0x05D6: return consonant(J);
    case 0x05D8: case 0x05EA: return consonant(T);
    case 0x05D9: {
      Sound s = consonant(Ieung);
      s.glide = Glide::y;
      return s;
    }
    case 0x05DB: case 0x05DA: case 0x05E7: return consonant(K);
    case 0x05DC: return lateral();
    case 0x05DE: case 0x05DD: return consonant(M, CodaM);
    case 0x05E0: case 0x05DF: return consonant(N, CodaN);
    case 0x05E1: return consonant(S);
    case 0x05E4: case 0x05E3: return consonant(P);
    case 0x05E6: case 0x05E5: return consonant(Ch);
    case 0x05E8: return consonant(L);
    case 0x05E9: {
      Sound s = consonant(S);
      if (!l.sin) s.glide = Glide::sh;
      return s;
    }
    default: return consonant(Ieung);
  }
}

}  // namespace

QString koreanTransliterationOfHebrew(const QString& lemma) {
  std::vector<HebrewLetter> letters;
  for (const QChar c : lemma.normalized(QString::NormalizationForm_D)) {
    const char16_t u = c.unicode();
    if (u >= 0x05D0 && u <= 0x05EA) {
      letters.push_back({c});
      continue;
    }
    if (c.isSpace() || u == 0x05BE || c == QLatin1Char('-')) {
      letters.push_back({QLatin1Char(' ')});
      continue;
    }
    if (letters.empty()) continue;
    HebrewLetter& l = letters.back();
    bool hataf = false;
    if (const char v = hebrewVowel(u, hataf)) {
      // A holam written over a vav is the vowel letter o, whatever the letter before.
      if (u == 0x05B9 || u == 0x05BA) l.holamOn = true;
      // The first full vowel on a letter stays; a later one replaces only a shva.
      if (!l.v || l.v == '0') {
        l.v = v;
        l.hataf = hataf;
      }
    }
    if (u == 0x05BC) l.dagesh = true;
    if (u == 0x05C2) l.sin = true;
  }
  std::vector<Sound> sounds;
  auto wordEnd = [&](size_t i) { return i + 1 >= letters.size() || letters[i + 1].c == QLatin1Char(' '); };
  bool first = true;
  // A consonant without a vowel leaves it unchanged; only a space clears it.
  char before = 0;  // the vowel last sounded in this word
  for (size_t i = 0; i < letters.size(); ++i) {
    const HebrewLetter& l = letters[i];
    const char16_t u = l.c.unicode();
    if (l.c == QLatin1Char(' ')) {
      sounds.push_back({Sound::space});
      first = true;
      before = 0;
      continue;
    }
    const bool isFirst = first;
    first = false;
    const bool bare = !l.v || l.v == '0';
    // Vowel letters: וֹ o, וּ u, a yod after i or e, an א or final ה without a vowel.
    if (u == 0x05D5 && l.holamOn && (l.v == 'o' || !l.v) && !isFirst) {
      // The consonant before was pushed without a vowel, so hangul() joins the two: שָׁלוֹם gives
      // 샬롬.
      sounds.push_back(vowel('o'));
      before = 'o';
      continue;
    }
    // A vav after a letter that has its own vowel stays a consonant. Not being first in the word
    // guarantees that letters[i - 1] exists.
    if (u == 0x05D5 && l.dagesh && !l.v && !isFirst && (!letters[i - 1].v || letters[i - 1].v == '0')) {
      sounds.push_back(vowel('u'));
      before = 'u';
      continue;
    }
    // The yod only lengthens the vowel, so דָּוִיד gives 다비드; after a, o or u at the word's end it
    // is heard, as in סִינַי, 시나이.
    if (u == 0x05D9 && !l.v && (before == 'i' || before == 'e')) continue;
    if (u == 0x05D9 && !l.v && (before == 'a' || before == 'o' || before == 'u') && wordEnd(i)) {
      sounds.push_back(vowel('i'));
      continue;
    }
    if (u == 0x05D0 && bare) continue;
    // שָׂרָה gives 사라; a dagesh in the ה keeps it as a consonant.
    if (u == 0x05D4 && bare && !l.dagesh && wordEnd(i)) continue;
    Sound c = hebrewConsonant(l);
    // A furtive patah sounds before its guttural.
    if (l.v == 'a' && wordEnd(i) && !isFirst && before && (u == 0x05D7 || u == 0x05E2 || (u == 0x05D4 && l.dagesh))) {
      // The vowel goes before the consonant, the reverse of the usual order: נֹחַ gives 노아흐. An ע
      // adds the vowel alone, as at the end of יְהוֹשֻׁעַ, 예호슈아.
      sounds.push_back(vowel('a'));
      if (u != 0x05E2) sounds.push_back(c);
      continue;
    }
    sounds.push_back(c);
    if (l.v && l.v != '0') {
      sounds.push_back(vowel(l.v));
      before = l.v;
    } else if (l.v == '0' && (isFirst || l.hataf)) {
      // A shva is heard as e under a word's first letter; inside a word the consonant is left bare
      // for hangul() to place, so אַבְרָהָם gives 아브라함.
      sounds.push_back(vowel('e'));
      before = 'e';
    }
  }
  return hangul(sounds);
}

}  // namespace tarvene::library

/*
 * Turns compact grammar codes into Korean labels by table lookup, then translates them for other
 * interface languages. A blank in the code selects the Greek path, which reads one letter per
 * fixed position; other codes take the Hebrew and Aramaic path, which splits at "/" and decodes
 * each segment by its first letter. Both paths look letters up with find and assemble the labels
 * with joined, so an unknown letter or a "-" placeholder simply drops out of the text.
 */
#include "original/morphology.h"

#include <QStringList>

#include "core/l10n/localize.h"

namespace tarvene {

namespace morphology {

// Each table is built on the first call and then lives until the program ends, so references to it
// can be kept. The macro is variadic because the tables differ in length.
#define TABLE(name, ...)                                \
  const MorphologyTable& name() {                       \
    static const MorphologyTable table = {__VA_ARGS__}; \
    return table;                                       \
  }
#define E(code, label) \
  { QStringLiteral(code), QString::fromUtf8(label) }

// Codes are case-sensitive, and the same letter means different things in different tables: "p" is
// a plural, a perfect or a stem. The caller must therefore pick the table from the letter's place
// in the code.
TABLE(personNames, E("1", "1인칭"), E("2", "2인칭"), E("3", "3인칭"))
TABLE(hebrewNumberNames, E("s", "단수"), E("p", "복수"), E("d", "쌍수"))
TABLE(hebrewGenderNames, E("m", "남성"), E("f", "여성"), E("b", "남녀"), E("c", "공성"))
TABLE(hebrewStateNames, E("a", "절대형"), E("c", "연계형"), E("d", "한정형"))
TABLE(hebrewVerbForms, E("p", "완료"), E("q", "연속 완료"), E("i", "미완료"), E("w", "연속 미완료"), E("h", "권유형"),
      E("j", "지시형"), E("v", "명령형"), E("r", "능동 분사"), E("s", "수동 분사"), E("a", "부정사 절대형"),
      E("c", "부정사 연계형"))
TABLE(hebrewStems, E("q", "칼"), E("N", "니팔"), E("p", "피엘"), E("P", "푸알"), E("h", "히필"), E("H", "호팔"),
      E("t", "히트파엘"), E("o", "폴렐"), E("O", "폴랄"), E("r", "히트폴렐"), E("m", "포엘"), E("M", "포알"),
      E("k", "팔렐"), E("K", "풀랄"), E("Q", "칼 수동"), E("l", "필펠"), E("L", "폴팔"), E("f", "히트팔펠"),
      E("D", "니트파엘"), E("j", "페알랄"), E("i", "필렐"), E("u", "호트파알"), E("c", "티필"), E("v", "히쉬타펠"),
      E("w", "니트팔렐"), E("y", "니트포엘"), E("z", "히트포엘"))
TABLE(aramaicStems, E("q", "페알"), E("Q", "페일"), E("u", "히트페엘"), E("p", "파엘"), E("P", "이트파알"),
      E("M", "히트파알"), E("a", "아펠"), E("h", "하펠"), E("s", "사펠"), E("e", "샤펠"), E("H", "호팔"),
      E("i", "이트페엘"), E("t", "히쉬타펠"), E("v", "이쉬타펠"), E("w", "히트아펠"), E("o", "폴렐"),
      E("z", "이트포엘"), E("r", "히트폴렐"), E("f", "히트팔펠"), E("b", "헤팔"), E("c", "티펠"), E("m", "포엘"),
      E("l", "팔펠"), E("L", "이트팔펠"), E("O", "이트폴렐"), E("G", "이타팔"))
TABLE(greekPartsOfSpeech, E("A-", "형용사"), E("C-", "접속사"), E("D-", "부사"), E("I-", "감탄사"), E("N-", "명사"),
      E("P-", "전치사"), E("RA", "관사"), E("RD", "지시 대명사"), E("RI", "의문·부정 대명사"), E("RP", "인칭 대명사"),
      E("RR", "관계 대명사"), E("V-", "동사"), E("X-", "불변사"))
TABLE(greekTenses, E("P", "현재"), E("I", "미완료"), E("F", "미래"), E("A", "부정과거"), E("X", "현재완료"),
      E("Y", "과거완료"))
TABLE(greekVoices, E("A", "능동"), E("M", "중간"), E("P", "수동"))
TABLE(greekMoods, E("I", "직설법"), E("D", "명령법"), E("S", "가정법"), E("O", "희구법"), E("N", "부정사"),
      E("P", "분사"))
TABLE(greekCases, E("N", "주격"), E("G", "속격"), E("D", "여격"), E("A", "대격"), E("V", "호격"))
TABLE(greekNumbers, E("S", "단수"), E("P", "복수"))
TABLE(greekGenders, E("M", "남성"), E("F", "여성"), E("N", "중성"))
TABLE(greekDegrees, E("C", "비교급"), E("S", "최상급"))
TABLE(hebrewSearchPartsOfSpeech, E("V", "동사"), E("N", "명사"), E("A", "형용사"), E("R", "전치사"), E("C", "접속사"),
      E("D", "부사"), E("P", "대명사"), E("T", "불변사"), E("S", "접미사"))
TABLE(hebrewSearchGenders, E("m", "남성"), E("f", "여성"), E("c", "공성"))

#undef E
#undef TABLE

}  // namespace morphology

namespace {

using namespace morphology;

// An unknown code gives an empty string, which joined leaves out and personGenderNumberText takes
// as the sign to try its next table.
QString find(const MorphologyTable& table, QStringView code) {
  for (const auto& [key, label] : table)
    if (key == code) return label;
  return {};
}

// Drops the empty labels and joins the rest with one blank.
QString joined(const QStringList& labels) {
  QStringList kept;
  for (const QString& label : labels)
    if (!label.isEmpty()) kept << label;
  return kept.join(QLatin1Char(' '));
}

// The three tables share no letter, so each letter is recognized wherever it stands and a missing
// one does not shift the others: "3ms" gives "3인칭 남성 단수", and "ms" just loses the person.
QString personGenderNumberText(QStringView letters) {
  QStringList labels;
  for (qsizetype i = 0; i < letters.size(); ++i) {
    const QStringView letter = letters.mid(i, 1);
    QString label = find(personNames(), letter);
    if (label.isEmpty()) label = find(hebrewGenderNames(), letter);
    if (label.isEmpty()) label = find(hebrewNumberNames(), letter);
    labels << label;
  }
  return joined(labels);
}

// Here the place decides, since "c" is both a gender and a state and "d" both a number and a
// state. "msc" gives "남성 단수 연계형". An unknown letter adds no label but still holds its place.
QString genderNumberStateText(QStringView letters) {
  QStringList labels;
  if (letters.size() > 0) labels << find(hebrewGenderNames(), letters.mid(0, 1));
  if (letters.size() > 1) labels << find(hebrewNumberNames(), letters.mid(1, 1));
  if (letters.size() > 2) labels << find(hebrewStateNames(), letters.mid(2, 1));
  return joined(labels);
}

// A null sub, from a segment of one letter, matches no choice and gets the general label.
QString labelFor(QChar sub, std::initializer_list<std::pair<char, const char*>> choices, const char* other) {
  for (const auto& [letter, label] : choices)
    if (sub == QLatin1Char(letter)) return QString::fromUtf8(label);
  return QString::fromUtf8(other);
}

// The segment must not be empty, because front() is read at once; decodeMorphology skips empty
// ones. The letters are the part of speech, a subtype, then features: "Ncmsc" splits into N, c and
// "msc", and as "c" has no label of its own under N the result is "명사 남성 단수 연계형".
QString decodeHebrewSegment(QStringView segment, bool aramaic) {
  const QChar pos = segment.front();
  const QStringView rest = segment.mid(1);
  const QChar sub = rest.isEmpty() ? QChar() : rest.front();
  const QStringView features = rest.size() >= 2 ? rest.mid(1) : QStringView();
  switch (pos.unicode()) {
    case 'A':
      return joined({labelFor(sub, {{'c', "기수"}, {'o', "서수"}, {'g', "족속 형용사"}}, "형용사"),
                     genderNumberStateText(features)});
    case 'C': return QString::fromUtf8("접속사");
    case 'D': return QString::fromUtf8("부사");
    case 'N':
      if (sub == QLatin1Char('p')) return QString::fromUtf8("고유 명사");
      return joined({labelFor(sub, {{'g', "족속 명사"}}, "명사"), genderNumberStateText(features)});
    case 'P':
      return joined(
          {labelFor(sub, {{'d', "지시 대명사"}, {'f', "부정 대명사"}, {'i', "의문 대명사"}, {'r', "관계 대명사"}},
                    "인칭 대명사"),
           personGenderNumberText(features)});
    case 'R': return QString::fromUtf8(sub == QLatin1Char('d') ? "전치사 + 관사" : "전치사");
    case 'S':
      if (sub == QLatin1Char('d')) return QString::fromUtf8("방향 접미사(헤)");
      if (sub == QLatin1Char('h')) return QString::fromUtf8("첨가 헤");
      if (sub == QLatin1Char('n')) return QString::fromUtf8("첨가 눈");
      return joined({QString::fromUtf8("대명 접미사"), personGenderNumberText(features)});
    case 'T':
      return labelFor(sub,
                      {{'a', "긍정 불변사"},
                       {'d', "관사"},
                       {'e', "권유 불변사"},
                       {'i', "의문 불변사"},
                       {'j', "감탄사"},
                       {'m', "지시 불변사"},
                       {'n', "부정어"},
                       {'o', "목적격 표지"},
                       {'r', "관계사"}},
                      "불변사");
    // A verb has its stem where other words have the subtype, then its form, so the features start
    // one letter later. "Vqp3ms" in Hebrew gives "동사 칼 완료 3인칭 남성 단수".
    case 'V': {
      const QString verb = QString::fromUtf8("동사");
      if (rest.isEmpty()) return verb;
      // The language matters for the stem alone: "q" is "칼" in Hebrew but "페알" in Aramaic.
      const QString stem = find(aramaic ? aramaicStems() : hebrewStems(), rest.mid(0, 1));
      const QChar form = rest.size() >= 2 ? rest[1] : QChar();
      const QString formLabel = rest.size() >= 2 ? find(hebrewVerbForms(), rest.mid(1, 1)) : QString();
      const QStringView tail = rest.size() >= 3 ? rest.mid(2) : QStringView();
      // Participles are inflected like nouns, with a state and no person. Read by the person rule,
      // the last letter of "msc" would come out as the gender "공성" instead of the state "연계형".
      const bool participle = form == QLatin1Char('r') || form == QLatin1Char('s');
      return joined({verb, stem, formLabel, participle ? genderNumberStateText(tail) : personGenderNumberText(tail)});
    }
    // An unknown part of speech is shown as its raw code, so the segment does not vanish from the
    // description.
    default: return segment.toString();
  }
}

// Position matters because letters repeat: "P" is present at 1, passive at 2, participle at 3 and
// plural at 5. The caller stops before 8, so the default stands for position 7.
const MorphologyTable& greekPositionTable(int position) {
  switch (position) {
    case 0: return personNames();
    case 1: return greekTenses();
    case 2: return greekVoices();
    case 3: return greekMoods();
    case 4: return greekCases();
    case 5: return greekNumbers();
    case 6: return greekGenders();
    default: return greekDegrees();
  }
}

// "V- 3PAI-S--". A code with more blanks than one (none in the bundled texts)
// is read as its first two parts, so it still says what it can.
QString decodeGreekMorphology(const QString& code) {
  const QStringList parts = code.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return {};
  const QString& pos = parts[0];
  QString posLabel = find(greekPartsOfSpeech(), pos);
  // An unknown part of speech stays visible as its code. For "V- 3PAI-S--" the list ends up as "동사
  // 3인칭 현재 능동 직설법 단수", the three dashes having added nothing.
  QStringList labels{posLabel.isEmpty() ? pos : posLabel};
  if (parts.size() > 1) {
    const QString& parse = parts[1];
    for (int i = 0; i < 8 && i < parse.size(); ++i) labels << find(greekPositionTable(i), QStringView(parse).mid(i, 1));
  }
  return joined(labels);
}

}  // namespace

// The language letter is removed before the split, so it counts for all segments: "HC/Ncmsa" gives
// "접속사 + 명사 남성 단수 절대형". A code that starts with neither A nor H is decoded whole, with the Hebrew
// stems.
QString decodeMorphology(const QString& code) {
  if (code.isEmpty()) return {};
  if (code.contains(QLatin1Char(' '))) return decodeGreekMorphology(code);
  const bool aramaic = code.startsWith(QLatin1Char('A'));
  const QStringView rest = aramaic || code.startsWith(QLatin1Char('H')) ? QStringView(code).mid(1) : QStringView(code);
  QStringList segments;
  for (const QStringView segment : rest.split(QLatin1Char('/')))
    if (!segment.isEmpty()) segments << decodeHebrewSegment(segment, aramaic);
  const QString text = segments.join(QStringLiteral(" + "));
  return aramaic ? QString::fromUtf8("아람어 ") + text : text;
}

QString morphologyWord(const QString& koreanWord) {
  // The words are looked up under their own context: several (완료, 현재 …)
  // mean something else as interface texts.
  return localizeIn(QStringLiteral("morph"), koreanWord);
}

QString morphologyLabel(const QString& code) {
  const QString korean = decodeMorphology(code);
  if (uiLang() == UiLang::ko) return korean;
  // Splitting and rejoining at single blanks keeps the layout, and each "+" passes through,
  // whether it joins two segments or belongs to the label "전치사 + 관사".
  QStringList words = korean.split(QLatin1Char(' '));
  for (QString& word : words)
    if (word != QLatin1String("+")) word = morphologyWord(word);
  return words.join(QLatin1Char(' '));
}

QString strongLanguage(const QString& strong) {
  return strong.startsWith(QLatin1Char('H')) ? QStringLiteral("hbo") : QStringLiteral("grc");
}

}  // namespace tarvene

/*
 * Picks a short meaning out of a dictionary entry of several lines. strongsShortMeaning() goes
 * through the lines in order; each is parted into clauses, those that only tell where a word comes
 * from are passed over, and the first one left is cut to its first sentence, tidied and shortened.
 * A line beginning "KJV:" supplies its first rendering instead when no line before it gave a
 * meaning. The bracket depth counted in several helpers keeps punctuation inside an aside from
 * ending a clause, sentence or rendering.
 */
#include "core/strongs_meaning.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <vector>

namespace tarvene {

namespace {

// Top-level clauses: ";" inside parentheses or brackets does not part them.
QStringList clauses(const QString& line) {
  QStringList out;
  // "from H1 (a; b); father" gives "from H1 (a; b)" and " father". A stray closing bracket cannot
  // take the depth below zero, while one never closed keeps the rest of the line in a single
  // clause.
  int depth = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
    if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
    if (c == QLatin1Char(';') && depth == 0) {
      out << line.mid(start, i - start);
      start = i + 1;
    }
  }
  out << line.mid(start);
  return out;
}

bool hasLatinLetter(const QString& text) {
  for (const QChar c : text)
    if (c.isLetter() && c.unicode() < 0x0250) return true;
  return false;
}

// Where a sentence ends: a full stop that is no abbreviation ("i.e.", "comp.").
qsizetype sentenceEnd(const QString& text) {
  static const QSet<QString> abbreviations{
      QStringLiteral("e"),      QStringLiteral("i"),      QStringLiteral("etc"),    QStringLiteral("comp"),
      QStringLiteral("lit"),    QStringLiteral("fig"),    QStringLiteral("esp"),    QStringLiteral("prop"),
      QStringLiteral("caus"),   QStringLiteral("intens"), QStringLiteral("insep"),  QStringLiteral("denom"),
      QStringLiteral("abbrev"), QStringLiteral("fem"),    QStringLiteral("masc"),   QStringLiteral("pl"),
      QStringLiteral("prob"),   QStringLiteral("coll"),   QStringLiteral("redupl"), QStringLiteral("Chald"),
      QStringLiteral("Gr"),     QStringLiteral("Heb"),    QStringLiteral("ver"),    QStringLiteral("ch")};
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
    if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
    if (depth > 0 || c != QLatin1Char('.')) continue;
    // A stop with no space after it, as in the middle of "i.e.", ends nothing.
    if (i + 1 < text.size() && !text[i + 1].isSpace()) continue;
    // Walks back to the start of the word before the stop. "i.e." yields "i.e", passed over for
    // its inner stop, and "comp." yields "comp", found in the set, which is case-sensitive. In "a
    // chief. Also" the word is "chief", so the index of that stop is returned, and the caller's
    // left() drops the stop itself.
    qsizetype start = i;
    while (start > 0 && !text[start - 1].isSpace() && text[start - 1] != QLatin1Char('(')) --start;
    const QString word = text.mid(start, i - start);
    if (word.contains(QLatin1Char('.')) || abbreviations.contains(word)) continue;
    return i;
  }
  return -1;
}

// The ellipsis comes on top of the 80, so a cut text has 81 characters.
QString upTo80(const QString& text) {
  if (text.size() <= 80) return text;
  return text.left(80) + QString::fromUtf8("…");
}

QString tidy(QString text) {
  text = text.simplified();
  text.replace(QStringLiteral(" ,"), QStringLiteral(","));
  // One removal can bare the next, hence the loop: "father, i.e.:" loses the colon, then " i.e.",
  // then the comma, and ends as "father".
  for (bool again = true; again && !text.isEmpty();) {
    again = false;
    if (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(':'))) {
      text.chop(1);
      again = true;
    } else if (text.endsWith(QLatin1String(" i.e.")) || text.endsWith(QLatin1String(" e.g."))) {
      text.chop(5);
      again = true;
    }
    text = text.trimmed();
  }
  return text;
}

QString outsideParentheses(const QString& text) {
  QString out;
  int depth = 0;
  for (const QChar c : text) {
    // Opening brackets count before the character is copied and closing ones after, so both are
    // left out along with what they enclose: "a (b) c" gives "a c".
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
    if (depth == 0) out += c;
    if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
  }
  return out.simplified();
}

// An aside the source never closes ends the meaning: "new (especially in
// freshness; while G3501 is …" reads "new".
QString withoutUnclosedAside(const QString& text) {
  // Positions of the round brackets still open. In "a (b (c) d" the inner one is popped and the
  // outer one remains, so the text is cut there to "a".
  std::vector<qsizetype> open;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('(')) open.push_back(i);
    if (text[i] == QLatin1Char(')') && !open.empty()) open.pop_back();
  }
  return open.empty() ? text : tidy(text.left(open.front()));
}

// A long meaning loses its asides before it is cut: "the sky (as aloft; the
// dual perhaps alluding to …)" reads "the sky".
QString withoutLongAsides(const QString& text) {
  if (text.size() <= 80) return text;
  const QString out = tidy(outsideParentheses(text));
  // A text that is all asides would come out empty; it is kept whole, and upTo80() cuts it later.
  return out.isEmpty() ? text : out;
}

// "(Aramaic)" before a clause tells the language, not the meaning.
const QRegularExpression& languageTag() {
  static const QRegularExpression tag(QStringLiteral(R"(^\((?:aramaic|chaldee|hebrew|greek|latin)\),?\s*)"),
                                      QRegularExpression::CaseInsensitiveOption);
  return tag;
}

}  // namespace

// True means the clause has no meaning to offer, and strongsMeaningOfLine() goes on to the next.
bool isStrongsDerivationClause(const QString& clause) {
  static const QRegularExpression derivation(
      QStringLiteral(
          R"(^(?:(?:a|an|the|another)\s+)?(?:primitive|prim\.|primary|prolonged|contracted|contraction|collateral|)"
          R"(variation|variant|orthographical|form|shortened|abbreviated|abbreviation|reduplicated|reduplication|)"
          R"(intensive|causative|denominative|presumed|derivative|modification|transcription|unused|incorrect|)"
          R"(defective|fuller|apocopated|elided|same\s+as|compound)\b|)"
          R"(^(?:from|or|also|and|plural|plur\.|dual|feminine|fem\.|masculine|masc\.|neuter|corresponding|)"
          R"(probably|perhaps|apparently|possibly|patrial|patronymic|patronymically|diminutive|ultimately|)"
          R"(formed|identical|original|partial|(?:a\s+)?root\s+of|but\s+the\s+text|akin|apparent|appar|compare|comp\.|see|for\s+[^\sA-Za-z]|of\s+(?:\w+\s+){0,2}(?:origin|derivation|derivative|affinity)|)"
          R"(by\s+(?:permutation|contraction|transposition|reduplication|variation|elision)|)"
          R"((?:active|passive|middle)(?:\s+voice)?\s+(?:of|from)|(?:\w+\s+)?participle|infinitive|imperative|)"
          R"((?:genitive|dative|accusative|nominative)\s+(?:case\s+)?(?:of|from)|comparative|superlative)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression reference(QStringLiteral(R"(\b[HG]\d+\b)"));
  QString text = clause.simplified();
  text.remove(languageTag());
  // What the clause says outside its asides: nothing there (a spelling in the
  // original script, an aside alone), or another entry named ("the same as
  // H504", "for H46"), is no meaning of its own.
  const QString main = outsideParentheses(text);
  if (!hasLatinLetter(main) || reference.match(main).hasMatch()) return true;
  // Both forms are tried because an aside can hide the opening word from the anchored pattern:
  // "(perhaps) from an unused root" matches only as "from an unused root".
  return derivation.match(text).hasMatch() || derivation.match(main).hasMatch();
}

// In "from H2; (Aramaic) father, i.e.; chief" the first clause names another entry and is skipped;
// the second loses its language tag and the dangling "i.e.", and "father" is returned without
// looking at "chief".
QString strongsMeaningOfLine(const QString& line) {
  for (const QString& clause : clauses(line)) {
    if (isStrongsDerivationClause(clause)) continue;
    QString meaning = withoutUnclosedAside(tidy(clause.simplified().remove(languageTag())));
    const qsizetype end = sentenceEnd(meaning);
    if (end >= 0) meaning = tidy(meaning.left(end));
    // Tidying or cutting can leave nothing of a clause; the next one then gets its turn.
    if (meaning.isEmpty()) continue;
    return upTo80(withoutLongAsides(meaning));
  }
  return {};
}

QString strongsFirstRendering(const QString& kjvLine) {
  QString renderings = kjvLine.trimmed();
  if (renderings.startsWith(QLatin1String("KJV:"))) renderings = renderings.mid(4).trimmed();
  int depth = 0;
  // Without a separator outside brackets the whole line is the rendering. "KJV: × exceeding (a,
  // b), great" ends at the second comma and gives "exceeding (a, b)".
  qsizetype end = renderings.size();
  for (qsizetype i = 0; i < renderings.size(); ++i) {
    const QChar c = renderings[i];
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
    if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
    if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('.'))) {
      end = i;
      break;
    }
  }
  QString first = renderings.left(end).trimmed();
  // "× exceeding", "+ abide": Strong's marks for idiom and addition.
  while (first.startsWith(QString::fromUtf8("×")) || first.startsWith(QLatin1Char('+'))) first = first.mid(1).trimmed();
  return upTo80(tidy(first));
}

QString strongsShortMeaning(const QString& definition) {
  QString kjv;
  for (const QString& line : definition.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("KJV:"))) {
      if (kjv.isEmpty()) kjv = strongsFirstRendering(line);
      continue;
    }
    // Once a rendering is found, later lines no longer count: "from H1", "KJV: chief, father", "a
    // ruler" gives "chief". An entry with neither meaning nor rendering gives an empty string.
    if (!kjv.isEmpty()) continue;
    if (const QString meaning = strongsMeaningOfLine(line); !meaning.isEmpty()) return meaning;
  }
  return kjv;
}

}  // namespace tarvene

/*
 * Finds a term inside its example sentence and prepares an item's other texts for display.
 * itemHighlightRange is the entry point for highlighting: it takes the stored range if usable and
 * otherwise searches by language. English is searched with a regular expression built from the
 * stem and the irregular forms, Chinese and Japanese by plain substring, and other languages by
 * comparing folded words. Each search returns offsets into the original sentence, not into a
 * folded or lower-cased copy.
 */
#include "learning/vocab_item_text.h"

#include <QRegularExpression>

#include "core/accent_fold.h"

namespace tarvene {

const std::vector<std::pair<QString, QStringList>>& irregularVerbForms() {
  static const std::vector<std::pair<QString, QStringList>> forms = [] {
    // Eight columns, the base verb first. Shorter rows are filled with null pointers, which end
    // the copying loop below; the row for "be" uses all eight and is ended by the index limit
    // instead. A verb with more than seven forms needs a wider table.
    const char* const table[][8] = {
        {"be", "am", "is", "are", "was", "were", "been", "being"},
        {"go", "went", "gone"},
        {"come", "came"},
        {"give", "gave", "given"},
        {"take", "took", "taken"},
        {"bring", "brought"},
        {"buy", "bought"},
        {"seek", "sought"},
        {"teach", "taught"},
        {"think", "thought"},
        {"fall", "fell", "fallen"},
        {"rise", "rose", "risen"},
        {"see", "saw", "seen"},
        {"eat", "ate", "eaten"},
        {"drink", "drank", "drunk"},
        {"speak", "spoke", "spoken"},
        {"write", "wrote", "written"},
        {"stand", "stood"},
        {"understand", "understood"},
        {"lay", "laid"},
        {"lie", "lay", "lain"},
        {"set", "set"},
        {"put", "put"},
        {"cast", "cast"},
        {"strike", "struck", "stricken"},
        {"flee", "fled"},
        {"lead", "led"},
        {"bear", "bore", "borne", "born"},
        {"hold", "held"},
        {"keep", "kept"},
        {"sleep", "slept"},
        {"weep", "wept"},
        {"send", "sent"},
        {"build", "built"},
        {"tell", "told"},
        {"sell", "sold"},
        {"find", "found"},
        {"hear", "heard"},
        {"make", "made"},
        {"say", "said"},
        {"pay", "paid"},
        {"leave", "left"},
        {"feel", "felt"},
        {"meet", "met"},
        {"sit", "sat"},
        {"win", "won"},
        {"begin", "began", "begun"},
        {"arise", "arose", "arisen"},
        {"forgive", "forgave", "forgiven"},
        {"forsake", "forsook", "forsaken"},
        {"shake", "shook", "shaken"},
        {"choose", "chose", "chosen"},
        {"break", "broke", "broken"},
        {"hide", "hid", "hidden"},
        {"drive", "drove", "driven"},
        {"ride", "rode", "ridden"},
        {"throw", "threw", "thrown"},
        {"grow", "grew", "grown"},
        {"know", "knew", "known"},
        {"blow", "blew", "blown"},
        {"draw", "drew", "drawn"},
        {"swear", "swore", "sworn"},
        {"tear", "tore", "torn"},
        {"wear", "wore", "worn"},
        {"run", "ran"},
        {"sing", "sang", "sung"},
        {"dig", "dug"},
        {"hang", "hung", "hanged"},
        {"shine", "shone"},
        {"bind", "bound"},
        {"grind", "ground"},
        {"feed", "fed"},
    };
    std::vector<std::pair<QString, QStringList>> list;
    for (const auto& row : table) {
      QStringList irregular;
      for (int i = 1; i < 8 && row[i]; ++i) irregular << QString::fromLatin1(row[i]);
      list.emplace_back(QString::fromLatin1(row[0]), irregular);
    }
    return list;
  }();
  return forms;
}

QString trimStemEnding(const QString& word) {
  // Short words stay whole, since a stem of three letters would match too much: "come" is kept,
  // "leave" becomes "leav".
  if (word.size() < 5) return word;
  if (word.endsWith(QLatin1Char('e')) || word.endsWith(QLatin1Char('y'))) return word.left(word.size() - 1);
  return word;
}

std::optional<TextRange> findTermInSentence(const QString& sentence, const QString& term) {
  // Lower-cased because the verb table is compared exactly; the match itself ignores case.
  // Splitting drops repeated blanks, and a term of blanks alone is not found.
  const QStringList words = term.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.isEmpty()) return std::nullopt;
  const QString& first = words.front();
  // The stem takes any run of letters after it, so "mercy" is searched as "merc[a-z]*" and finds
  // "mercies". Terms are escaped, so a character such as "." or "(" stands for itself.
  const QString stem = QRegularExpression::escape(trimStemEnding(first));
  QStringList rest;
  for (qsizetype i = 1; i < words.size(); ++i) rest << QRegularExpression::escape(words[i]);
  QString core = stem + QStringLiteral("[a-z]*");
  // Only the first word of a phrase is inflected; the words after it must stand as written. For
  // "give up" the finished pattern is \b(?:give[a-z]*|gave|given)\s+up\b.
  for (const auto& [base, forms] : irregularVerbForms()) {
    if (base != first) continue;
    QStringList escaped;
    for (const QString& f : forms) escaped << QRegularExpression::escape(f);
    // The group keeps the alternatives together. Without it the rest of the phrase would belong to
    // the last form only, and "gave" alone would count as "give up".
    core = QStringLiteral("(?:") + core + QLatin1Char('|') + escaped.join(QLatin1Char('|')) + QLatin1Char(')');
    break;
  }
  QString pattern = QStringLiteral("\\b") + core;
  if (!rest.isEmpty()) pattern += QStringLiteral("\\s+") + rest.join(QStringLiteral("\\s+"));
  pattern += QStringLiteral("\\b");
  const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(sentence);
  if (!m.hasMatch()) return std::nullopt;
  return TextRange{m.capturedStart(), m.capturedEnd()};
}

namespace {

// Combining marks belong to the word. Otherwise Hebrew vowel points or a separately encoded accent
// would cut a word into pieces.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c.isMark(); }

// A run of word characters of the sentence and its folded form.
struct FoldedWord {
  // The range counts in the original sentence and the folded text serves only for comparing, so
  // folding may change a word's length without shifting the highlight.
  qsizetype start = 0, end = 0;
  QString folded;
};

std::vector<FoldedWord> foldedWords(const QString& sentence) {
  std::vector<FoldedWord> words;
  qsizetype i = 0;
  while (i < sentence.size()) {
    if (!isWordCharacter(sentence[i])) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    while (i < sentence.size() && isWordCharacter(sentence[i])) ++i;
    words.push_back({start, i, foldAccents(sentence.mid(start, i - start))});
  }
  return words;
}

qsizetype commonBeginning(const QString& a, const QString& b) {
  qsizetype n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

bool writtenWithoutSpaces(const QString& language) {
  const QString base = language.section(QLatin1Char('-'), 0, 0).toLower();
  return base == QLatin1String("zh") || base == QLatin1String("ja");
}

}  // namespace

std::optional<TextRange> findTermInSentence(const QString& sentence, const QString& term, const QString& language) {
  const QString base = language.section(QLatin1Char('-'), 0, 0).toLower();
  // A region does not matter here: "en-GB" takes the English search too.
  if (base == QLatin1String("en")) return findTermInSentence(sentence, term);
  if (term.trimmed().isEmpty()) return std::nullopt;
  if (writtenWithoutSpaces(language)) {
    // These texts have no blanks to divide words by, so the first occurrence of the trimmed term
    // is taken, wherever it stands.
    const qsizetype at = sentence.indexOf(term.trimmed(), 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    return TextRange{at, at + term.trimmed().size()};
  }
  const std::vector<FoldedWord> words = foldedWords(sentence);
  const std::vector<FoldedWord> termWords = foldedWords(term);
  // A term made of punctuation alone passes the blank check above but yields no words, and is not
  // found.
  if (termWords.empty() || words.empty()) return std::nullopt;
  // A phrase: its words in a row, the first and last by their beginnings.
  if (termWords.size() > 1) {
    // Written as a sum because the sizes are unsigned: subtracting a longer phrase from a shorter
    // sentence would wrap round to a huge limit.
    for (size_t i = 0; i + termWords.size() <= words.size(); ++i) {
      bool all = true;
      for (size_t k = 0; k < termWords.size() && all; ++k) {
        const QString& want = termWords[k].folded;
        const qsizetype shared = commonBeginning(words[i + k].folded, want);
        // Each word may lose its last two letters but must share at least two, or its whole length
        // if shorter. A word of five letters needs three, one of three needs two, one of a single
        // letter needs that letter.
        all = shared >= std::max<qsizetype>(std::min<qsizetype>(2, want.size()), want.size() - 2);
      }
      if (all) return TextRange{words[i].start, words[i + termWords.size() - 1].end};
    }
    return std::nullopt;
  }
  // One word: the inflected form that keeps most of the lemma's beginning;
  // a lemma loses at most its last two letters (its ending) in a form.
  const QString& lemma = termWords.front().folded;
  // For λόγος, five letters, three must agree; λόγου shares four and passes. A lemma of one or two
  // letters must agree completely, though the form may be longer.
  const qsizetype needed = lemma.size() <= 2 ? lemma.size() : std::max<qsizetype>(2, lemma.size() - 2);
  const FoldedWord* best = nullptr;
  qsizetype bestShared = 0;
  for (const FoldedWord& w : words) {
    const qsizetype shared = commonBeginning(w.folded, lemma);
    // The strict comparison keeps the earliest word when several share equally much.
    if (shared >= needed && shared > bestShared) {
      best = &w;
      bestShared = shared;
    }
  }
  if (!best) return std::nullopt;
  return TextRange{best->start, best->end};
}

std::optional<TextRange> itemHighlightRange(const ChapterVocabItem& item) {
  // Both ends must be present and enclose at least one character within the text; the end may
  // equal the text's length. A range of 3 to 3, or one reaching past the end, is ignored and the
  // term searched for instead.
  if (item.hlStart && item.hlEnd && *item.hlStart >= 0 && *item.hlStart < *item.hlEnd &&
      *item.hlEnd <= item.text.size())
    return TextRange{*item.hlStart, *item.hlEnd};
  return findTermInSentence(item.text, item.term, item.language);
}

std::optional<QString> itemPronunciationText(const ChapterVocabItem& item) {
  if (!item.ipa) return std::nullopt;
  if (item.language == QLatin1String("en")) return QLatin1Char('[') + *item.ipa + QLatin1Char(']');
  return item.ipa;
}

bool isRightToLeftItem(const ChapterVocabItem& item) {
  return item.language == QLatin1String("hbo") || item.language == QLatin1String("he");
}

QString vocabSpeechLanguage(const QString& language) {
  // Codes are compared whole, so a tag that already carries a region or script passes through
  // unchanged.
  if (language == QLatin1String("zh")) return QStringLiteral("zh-Hans");
  if (language == QLatin1String("grc")) return QStringLiteral("el");
  if (language == QLatin1String("hbo")) return QStringLiteral("he");
  return language;
}

QString vocabShortMeaning(const QString& meaning) {
  static const QRegularExpression pieces(QStringLiteral("[;,]"));
  // The blank is part of the mark, so a meaning that merely begins with one of these syllables,
  // such as "대답", stays whole.
  static const QRegularExpression mark(QString::fromUtf8("^[명동형부대감전수] "));
  // Cut and trimmed before the mark is removed, because the mark is recognised only at the very
  // start: "명 집, 가정" becomes "명 집", then "집".
  QString first = meaning.section(pieces, 0, 0).trimmed();
  return first.remove(mark);
}

}  // namespace tarvene

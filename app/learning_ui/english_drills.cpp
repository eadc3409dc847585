/*
 * Splits English verses into word and non-word tokens and builds two drills on them. One picks a
 * random word of a chapter to blank and sets it among other words of that chapter; BlankDrillRun
 * then holds the question, the option picked and the score. The other counts words under their
 * lemma, chapter by chapter, and sorts the totals only when a result is asked for. Both lower-case
 * a word before looking it up and share one stop-word list. Word knowledge and randomness come
 * from the caller, so equal input and an equal seed give equal questions.
 */
#include "learning_ui/english_drills.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "original/english_word_help.h"

namespace tarvene {

namespace {

// Spelled out as ASCII ranges to agree with the tokenizer's pattern; QChar's own letter test would
// also accept Hangul or accented letters.
bool drillIsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Fisher–Yates on the drill's own generator, so a seed gives the same questions.
void drillShuffle(QStringList& list, QRandomGenerator& random) {
  // Walks down from the last place, swapping each with one at or below it: for four items i is 3,
  // 2, 1 and the first draw is from 0 to 3. Lists of none or one skip the loop and draw nothing.
  for (qsizetype i = list.size() - 1; i > 0; --i) {
    const auto j = static_cast<qsizetype>(random.bounded(static_cast<quint32>(i + 1)));
    list.swapItemsAt(i, j);
  }
}

}  // namespace

std::vector<EnglishToken> tokenizeEnglish(const QString& text) {
  // The two alternatives cover every character between them, so nothing of the verse is lost.
  // "don't go" gives "don't", " " and "go"; in "sons' " the apostrophe has no letter after it and
  // falls into the non-word run.
  static const QRegularExpression pattern(QStringLiteral("[A-Za-z]+(?:['\u2019][A-Za-z]+)*|[^A-Za-z]+"));
  std::vector<EnglishToken> tokens;
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const QString part = it.next().captured(0);
    tokens.push_back({part, !part.isEmpty() && drillIsAsciiLetter(part.front())});
  }
  return tokens;
}

const QStringList& drillStopWords() {
  static const QStringList words = {
      "the",     "and",    "of",    "to",   "in",    "that",    "he",   "shall",  "unto",  "for",   "i",      "his",
      "a",       "they",   "be",    "is",   "him",   "not",     "them", "it",     "with",  "all",   "thou",   "thy",
      "was",     "which",  "my",    "me",   "said",  "but",     "ye",   "their",  "have",  "will",  "thee",   "from",
      "as",      "are",    "when",  "this", "out",   "were",    "upon", "by",     "you",   "there", "man",    "hath",
      "then",    "up",     "had",   "into", "on",    "we",      "her",  "she",    "also",  "an",    "so",     "or",
      "if",      "at",     "what",  "your", "no",    "one",     "do",   "did",    "our",   "us",    "these",  "those",
      "who",     "whom",   "has",   "been", "its",   "let",     "went", "come",   "came",  "say",   "saying", "made",
      "make",    "go",     "even",  "now",  "any",   "more",    "than", "should", "would", "may",   "can",    "could",
      "because", "before", "after", "over", "every", "thereof", "yea"};
  return words;
}

bool isDrillStopWord(const QString& lowerCaseWord) {
  // The list is a function-local static returned by reference, so both calls give iterators into
  // the same list.
  static const QSet<QString> set(drillStopWords().begin(), drillStopWords().end());
  return set.contains(lowerCaseWord);
}

// The cheap tests run first, so short words, stop words and capitalised ones never reach `knows`.
// The length test also keeps front() from being called on an empty word.
bool isBlankCandidate(const QString& word, const KnowsEnglishWord& knows) {
  const QString w = word.toLower();
  if (w.size() < 4 || isDrillStopWord(w)) return false;
  const QChar first = word.front();
  if (first == first.toUpper() && first != first.toLower()) return false;
  return knows(w);
}

std::optional<BlankQuestion> makeBlankQuestion(const std::vector<VerseRow>& rows, const KnowsEnglishWord& knows,
                                               QRandomGenerator& random) {
  struct Candidate {
    size_t row;
    int token;
    std::vector<EnglishToken> tokens;
  };
  // Candidates hold one entry per occurrence, while `words` holds each lower-cased word once. A
  // word met three times is therefore three times as likely to be asked, yet can appear only once
  // among the options.
  std::vector<Candidate> candidates;
  QStringList words;
  QSet<QString> seen;
  QHash<QString, bool> known;  // one answer per word of the chapter
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<EnglishToken> tokens = tokenizeEnglish(rows[r].text);
    std::vector<int> hits;
    for (size_t t = 0; t < tokens.size(); ++t) {
      if (!tokens[t].isWord) continue;
      const QString& text = tokens[t].text;
      const QString lower = text.toLower();
      const bool accepted = isBlankCandidate(text, [&](const QString& w) {
        auto it = known.find(w);
        if (it == known.end()) it = known.insert(w, knows(w));
        return it.value();
      });
      if (!accepted) continue;
      hits.push_back(static_cast<int>(t));
      if (!seen.contains(lower)) {
        seen.insert(lower);
        words << lower;
      }
    }
    for (int t : hits) candidates.push_back({r, t, tokens});
  }
  if (candidates.empty()) return std::nullopt;
  // bounded() needs a range above zero, which the empty check before it ensures.
  const Candidate& pick = candidates[random.bounded(static_cast<quint32>(candidates.size()))];
  BlankQuestion q;
  q.tokenIndex = pick.token;
  q.tokens = pick.tokens;
  q.row = rows[pick.row];
  // answer() reads tokens and tokenIndex, so both have to be set by now. Its lower case matches
  // the entries of `words`, which lets removeAll take the answer out of the wrong options.
  const QString answer = q.answer();
  QStringList others = words;
  others.removeAll(answer);
  drillShuffle(others, random);
  // mid() gives what there is when fewer than three remain: a chapter with two distinct candidate
  // words yields two options. The second shuffle is needed because the answer was put in first.
  q.options << answer << others.mid(0, 3);
  drillShuffle(q.options, random);
  return q;
}

// Clearing the choice along with the question is what lets choose() accept an answer again.
void BlankDrillRun::setQuestion(std::optional<BlankQuestion> question) {
  question_ = std::move(question);
  chosen_.reset();
}

bool BlankDrillRun::choose(const QString& option) {
  // Returns before the score is touched, so a second click on the same question or a click with no
  // question counts nothing.
  if (!question_ || chosen_) return false;
  chosen_ = option;
  ++answered_;
  if (option == question_->answer()) ++correct_;
  return true;
}

void FrequentWordCount::addChapter(const std::vector<VerseRow>& rows) {
  for (const VerseRow& row : rows) {
    for (const EnglishToken& token : tokenizeEnglish(row.text)) {
      if (!token.isWord) continue;
      const QChar first = token.text.front();
      if (first != first.toLower()) continue;  // a name, or a word opening a sentence
      const QString w = token.text.toLower();
      auto it = lemmas_.find(w);
      // An unknown word is cached too, as an empty optional, so it is not looked up again in later
      // chapters.
      if (it == lemmas_.end()) it = lemmas_.insert(w, lemmaOf_(w));
      const std::optional<QString>& lemma = it.value();
      if (!lemma || lemma->size() < 3 || isDrillStopWord(*lemma) || isDrillStopWord(w)) continue;
      // slot_ keeps an index and not a pointer, since counts_ may move its elements as it grows.
      // New lemmas go at the end, which keeps counts_ in the order first met.
      auto at = slot_.find(*lemma);
      if (at == slot_.end()) {
        slot_.insert(*lemma, counts_.size());
        counts_.push_back({*lemma, 1});
      } else {
        ++counts_[at.value()].count;
      }
    }
  }
}

std::vector<FrequentWord> FrequentWordCount::result(int limit) const {
  // Sorts a copy, because sorting counts_ itself would make the indexes in slot_ wrong for
  // chapters added later. The stable sort keeps ties in the order first met, and a negative limit
  // counts as zero.
  std::vector<FrequentWord> counts = counts_;
  std::stable_sort(counts.begin(), counts.end(),
                   [](const FrequentWord& a, const FrequentWord& b) { return a.count > b.count; });
  if (counts.size() > static_cast<size_t>(std::max(limit, 0))) counts.resize(static_cast<size_t>(std::max(limit, 0)));
  return counts;
}

std::vector<FrequentWord> countFrequentWords(int chapters, const DrillChapterReader& readChapter,
                                             const EnglishLemmaOf& lemmaOf, int limit) {
  FrequentWordCount count(lemmaOf);
  for (int chapter = 1; chapter <= chapters; ++chapter) count.addChapter(readChapter(chapter));
  return count.result(limit);
}

QString frequentWordMeaning(const EnglishWordInfo& info, const std::vector<QString>& dictionaryBodies) {
  if (info.archaic && !info.archaic->ko.isEmpty()) return info.archaic->ko;
  if (info.koGloss && !info.koGloss->isEmpty()) return *info.koGloss;
  for (const QString& body : dictionaryBodies) {
    QStringList kept;
    for (const QString& line : body.split(QLatin1Char('\n'))) {
      const QString trimmed = line.trimmed();
      // A body "[n]", "gift", "present" on three lines gives "gift present". A body with nothing
      // but bracketed or blank lines keeps nothing, and the next body is tried.
      if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('['))) continue;
      kept << trimmed;
    }
    if (!kept.isEmpty()) return kept.join(QLatin1Char(' '));
  }
  if (!info.senses.empty() && !info.senses.front().gloss.isEmpty()) return info.senses.front().gloss;
  return {};
}

}  // namespace tarvene

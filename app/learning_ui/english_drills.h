#pragma once
// The two English drills of the vocabulary page, without their screens: a
// verse of the reader's chapter with one word worth learning blanked out and
// offered among other words of the chapter, and the most frequent words of the
// reader's book counted by dictionary form. The word help is reached through
// the functions the callers pass, so tests drive both on small tables.
#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "reader/data/bible_version.h"

namespace tarvene {

struct EnglishWordInfo;

// A run of letters (with inner straight or curly apostrophes followed by
// letters), or a run of anything else. Joined again they give the text back.
struct EnglishToken {
  QString text;
  bool isWord = false;
  bool operator==(const EnglishToken&) const = default;
};
std::vector<EnglishToken> tokenizeEnglish(const QString& text);

// The 103 words the drill never blanks and the frequent-word list never counts.
const QStringList& drillStopWords();
bool isDrillStopWord(const QString& lowerCaseWord);

// Whether the word help knows a lower-cased word.
using KnowsEnglishWord = std::function<bool(const QString& lowerCaseWord)>;
// At least four letters, no stop word, not capitalised (names and words that
// open a sentence stay out), and known to the word help.
bool isBlankCandidate(const QString& word, const KnowsEnglishWord& knows);

struct BlankQuestion {
  QStringList options;  // one to four lower-case words, the answer among them once
  int tokenIndex = 0;
  std::vector<EnglishToken> tokens;
  VerseRow row;
  // The blanked word as written in the verse, and in lower case (the right option).
  QString blankedWord() const { return tokens.at(static_cast<size_t>(tokenIndex)).text; }
  QString answer() const { return blankedWord().toLower(); }
};

// One candidate of the chapter at random, with up to three other candidate
// words of the chapter as wrong options, all shuffled by `random`; none when
// the chapter has no candidate.
std::optional<BlankQuestion> makeBlankQuestion(const std::vector<VerseRow>& rows, const KnowsEnglishWord& knows,
                                               QRandomGenerator& random);

// The running drill: the question on screen, the option picked for it and
// the score since the tab opened.
class BlankDrillRun {
 public:
  const std::optional<BlankQuestion>& question() const { return question_; }
  const std::optional<QString>& chosen() const { return chosen_; }
  int correct() const { return correct_; }
  int answered() const { return answered_; }
  // A new question (or none); the score stays.
  void setQuestion(std::optional<BlankQuestion> question);
  // Takes the first answer to a question only; returns whether it was taken.
  bool choose(const QString& option);

 private:
  std::optional<BlankQuestion> question_;
  std::optional<QString> chosen_;
  int correct_ = 0;
  int answered_ = 0;
};

struct FrequentWord {
  QString lemma;
  int count = 0;
  bool operator==(const FrequentWord&) const = default;
};

inline constexpr int kFrequentWordLimit = 60;

// The dictionary form of a lower-cased word; none when the word help does not know it.
using EnglishLemmaOf = std::function<std::optional<QString>(const QString& lowerCaseWord)>;
using DrillChapterReader = std::function<std::vector<VerseRow>(int chapter)>;
// Every lower-case word token of chapters 1…chapters counted under its lemma
// (each distinct word looked up once), leaving out unknown words, lemmas
// shorter than three letters and stop words (as the token or as its lemma);
// the most frequent first (ties in the order first met), at most `limit`.
std::vector<FrequentWord> countFrequentWords(int chapters, const DrillChapterReader& readChapter,
                                             const EnglishLemmaOf& lemmaOf, int limit = kFrequentWordLimit);

// The same count a chapter at a time (a screen counts between its frames).
class FrequentWordCount {
 public:
  explicit FrequentWordCount(EnglishLemmaOf lemmaOf) : lemmaOf_(std::move(lemmaOf)) {}
  void addChapter(const std::vector<VerseRow>& rows);
  std::vector<FrequentWord> result(int limit = kFrequentWordLimit) const;

 private:
  EnglishLemmaOf lemmaOf_;
  std::vector<FrequentWord> counts_;
  QHash<QString, size_t> slot_;                    // lemma → its place in counts_
  QHash<QString, std::optional<QString>> lemmas_;  // this count's cache: word → lemma
};

// A frequent word's short Korean meaning: the archaic entry's, the word
// help's gloss, the first English-Korean dictionary line (lines opening with
// "[" dropped, the rest joined), the first sense's gloss, else empty.
QString frequentWordMeaning(const EnglishWordInfo& info, const std::vector<QString>& dictionaryBodies);

}  // namespace tarvene

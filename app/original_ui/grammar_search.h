#pragma once
// The grammar search over the words of an original-language Bible: the
// selectors each testament offers for the chosen part of speech, the GLOB
// pattern over the morphology codes made from the selectors shown, the word
// field's number or lemma, and the query with the full count of matching words
// and the first 500 verses.
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "original/morphology.h"

namespace tarvene {

class BibleVersion;

// Key ("pos", "tense", "stem" …) to the chosen code letter(s).
using GrammarSelection = std::map<QString, QString>;

struct GrammarSelector {
  QString key;
  const char* label;  // Korean; "수" and "태" are looked up with the context "grammar"
  const MorphologyTable* options;
  bool allowsAny = true;  // offers "아무것이나" (every selector but the Hebrew part of speech)
};

// The selectors shown for the selection, in order.
std::vector<GrammarSelector> greekGrammarSelectors(const GrammarSelection& selection);
std::vector<GrammarSelector> hebrewGrammarSelectors(const GrammarSelection& selection);
// The selector's label in the UI language.
QString grammarSelectorLabel(const GrammarSelector& selector);

// The patterns read only the selectors shown: a choice kept under a hidden
// selector (a tense kept after switching to nouns) does not narrow the search.
QString greekGrammarPattern(const GrammarSelection& selection);
QString hebrewGrammarPattern(const GrammarSelection& selection);

// What the word field asks for: a Strong's number, a Greek lemma, or nothing;
// an error when it does not fit the testament.
enum class GrammarWordError { greekNeedsG, hebrewNeedsH, hebrewLemma };
struct GrammarWord {
  std::optional<QString> strong;
  std::optional<QString> lemma;
  std::optional<GrammarWordError> error;
};
GrammarWord parseGrammarWord(const QString& text, bool greek);
// The error in the UI language.
QString grammarWordErrorText(GrammarWordError error);

// The Hebrew part of speech a search for the number starts from: that of most
// of its words (H430 is a noun), else "V".
QString startingHebrewPartOfSpeech(BibleVersion& bible, const QString& strongId);

struct GrammarHit {
  int book = 0, chapter = 0, verse = 0;
  QString forms;  // the matching surface forms of the verse, blank-separated, in word order
  QString text;   // the verse in the original-language Bible
  bool operator==(const GrammarHit&) const = default;
};
struct GrammarResult {
  std::vector<GrammarHit> hits;  // at most kMaxGrammarHits, in book, chapter, verse order
  int wordCount = 0;             // every matching word
};
inline constexpr int kMaxGrammarHits = 500;

GrammarResult searchGrammar(BibleVersion& bible, int firstBook, int lastBook, const QString& pattern,
                            const std::optional<QString>& strong, const std::optional<QString>& lemma);

// One search as plain values, for a worker thread: the Bible's file is opened
// there on a connection of its own.
struct GrammarQuery {
  QString biblePath;
  int firstBook = 0;
  int lastBook = 0;
  QString pattern;
  std::optional<QString> strong;
  std::optional<QString> lemma;
};
struct GrammarOutcome {
  std::optional<GrammarResult> result;
  QString error;  // what failed, when there is no result
};
GrammarOutcome runGrammarQuery(const GrammarQuery& query);

}  // namespace tarvene

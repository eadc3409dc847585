#pragma once
// What the reader's verse sheet and the study pane use of the original-language
// features, filled by the original-language screens' set-up (original_ui): the
// cross references, the original-text Bible and the word screens, which build
// on the reader. Empty entries mean no such feature: those sections stay absent.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "original/cross_reference.h"

namespace tarvene {

class AppController;

// A word of a verse and where it was met, for its card and the vocabulary book.
struct WordCardRequest {
  QString word;
  QString language;  // "en" or "zh"
  int book = 0;
  int chapter = 0;
  std::optional<int> verse;
  std::optional<QString> sentence;
  bool showActions = true;  // false: the hover form, which hints at the tap
};

struct OriginalLinks {
  // The number of cross references from a verse; none without a module. Both
  // throw LocalizedError when the module cannot be opened or read.
  std::function<std::optional<int>(AppController&, int book, int chapter, int verse)> countCrossReferences;
  std::function<std::vector<CrossReference>(AppController&, int book, int chapter, int verse, int limit)>
      crossReferencesForVerse;
  // An original-language Bible with word data holds the book.
  std::function<bool(AppController&, int book)> hasOriginalTextBible;
  // The study pane's row of the verse's original words, one button per word.
  std::function<QWidget*(AppController&, int book, int chapter, int verse)> verseWordButtons;
  // (The word sheet of one verse is the page "original/word-sheet", values
  // "book", "chapter", "verse".)
  // Word help (meanings and readings) answers for a language ("en", "zh").
  // Empty: English and Chinese text answers taps as any other verse, and
  // offers no word card.
  std::function<bool(AppController&, const QString& language)> wordHelp;
  // The word card's content (the compact word popup) for a word the user
  // tapped, selected or rests the pointer on.
  std::function<QWidget*(AppController&, const WordCardRequest&)> wordCard;
};

inline OriginalLinks& originalLinks() {
  static OriginalLinks links;
  return links;
}

// Whether a word of this language gets its card (see OriginalLinks::wordHelp).
inline bool hasWordHelp(AppController& controller, const QString& language) {
  const auto& help = originalLinks().wordHelp;
  return help && help(controller, language);
}

}  // namespace tarvene

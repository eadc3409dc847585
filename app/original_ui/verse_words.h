#pragma once
// What the verse word sheet and the study pane's word buttons show of one
// verse: read once, plain data, no widgets. Failures of the lexicon or of the
// word query become one line of text each; the rest still shows.
#include <QString>
#include <optional>
#include <vector>

#include "original/original_modules.h"

namespace tarvene {

class AppController;

struct VerseWordRow {
  OriginalWord word;
  std::optional<StrongEntry> entry;
  QString language;  // "hbo" or "grc": the original Bible's, for the font
  QString lemma;     // empty without an entry
  QString detail;    // transliteration and number, " · "-joined
  QString title;     // lemma · detail as plain text, or "번호 없음"
  QString morphology;
  QString gloss;
};

struct VerseWords {
  bool hasBible = false;
  QString bibleId;
  QString bibleTitle;  // its title in the interface's language, else the Korean one, else its id
  QString language;
  bool rightToLeft = false;
  std::optional<QString> originalText;
  std::optional<QString> currentVersionText;  // when the reader shows another version
  bool lexiconInstalled = false;
  std::optional<QString> lexiconError;  // the lexicon could not be opened or read
  std::optional<QString> wordsError;    // the words could not be read
  std::vector<VerseWordRow> rows;
};

// The language code the original Bible declares, as the fonts know it.
QString originalBibleLanguage(const QString& declared);
VerseWords loadVerseWordSheet(AppController& controller, int book, int chapter, int verse);

}  // namespace tarvene

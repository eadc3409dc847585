#pragma once
// The concise lexicons: a Hebrew-Aramaic and a Greek lexicon shipped as JSON
// assets beside the program (assets/learning/step_he.json, step_grc.json),
// searched in memory by word, transliteration, meaning or Strong's number.
#include <QString>
#include <optional>
#include <vector>

namespace tarvene {

struct ConciseEntry {
  QString id;       // "H430", "G3056"
  QString variant;  // the id with the letters that tell one number's entries apart
  QString lemma;
  QString transliteration;
  QString morphology;
  QString gloss;
  std::optional<QString> glossKo;
  QString definition;
  std::optional<QString> definitionKo;
  QString key;        // the search text, stored in search form
  QString lemmaForm;  // conciseSearchForm of the lemma, for the rank
};

struct ConciseLexicon {
  QString title, notice, credit, license, source;
  std::optional<QString> translationNotice;
  std::vector<ConciseEntry> entries;
};

// "he" is Hebrew-Aramaic; anything else is Greek.
QString conciseLexiconLanguage(const QString& language);
// The folder of the learning assets: TARVENE_LEARNING_ASSETS when set, else
// assets/learning beside the program.
QString learningAssetsFolder();
QString conciseLexiconAssetPath(const QString& language);

// Reads and decodes the asset; throws std::runtime_error for a missing file,
// invalid JSON or a document that is not an object.
ConciseLexicon loadConciseLexicon(const QString& path);
// The asset's title alone, read from its head (the whole file only when the
// head does not hold it); throws as loadConciseLexicon does.
QString conciseLexiconTitle(const QString& path);

// A Strong's number ("h430", "H 430", "H0430", "h430b": the letters then pick
// the variant) lists its entries in file order; other text lists every entry
// whose key holds its search form, the lemma equal first, then beginning
// with it, then the rest.
std::vector<const ConciseEntry*> searchConciseLexicon(const std::vector<ConciseEntry>& entries, const QString& text);

// The seven lines "출처와 함께 복사" puts on the clipboard.
QString conciseEntryClipboardText(const ConciseLexicon& lexicon, const ConciseEntry& entry);

}  // namespace tarvene

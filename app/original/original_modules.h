#pragma once
// The original-language modules: the words of an original-language Bible, the
// Strong's lexicon (kind "lexicon", table strongs) and the cross references
// (kind "crossref", table cross_references). The controller keeps one open
// lexicon and one open cross-reference module for the whole run; module jobs
// close them before files change, and the next use opens them again.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/sqlite.h"
#include "original/cross_reference.h"

namespace tarvene {

class AppController;

struct OriginalWord {
  QString surface;
  std::optional<QString> strong;
  std::optional<QString> morph;
  bool operator==(const OriginalWord&) const = default;
};

struct StrongEntry {
  QString id;
  QString lemma;  // empty when the row has none
  std::optional<QString> translitKo;
  std::optional<QString> defKo;
  std::optional<QString> defEn;
  std::optional<QString> translit;  // Latin transliteration, where the lexicon has the column
  bool operator==(const StrongEntry&) const = default;
};

// An open module file of its id (lexicon or cross references alike).
class OriginalModule {
 public:
  // Opens read-only; throws LocalizedError when the file cannot be read or its
  // module_info has no id.
  explicit OriginalModule(const QString& path);
  const QString& id() const { return id_; }
  db::Database& database() { return db_; }
  void close() { db_.close(); }

 private:
  db::Database db_;
  QString id_;
};

class LexiconModule : public OriginalModule {
 public:
  explicit LexiconModule(const QString& path);
  bool hasTranslit() const { return hasTranslit_; }
  // What the lexicon page's search keeps of this file once it has read it:
  // (id, folded Latin transliteration) of the entries without a Korean one.
  struct SearchCache {
    bool filled = false;
    std::vector<std::pair<QString, QString>> transliterations;
  };
  SearchCache& searchCache() { return searchCache_; }

 private:
  bool hasTranslit_ = false;
  SearchCache searchCache_;
};

class CrossReferenceModule : public OriginalModule {
 public:
  using OriginalModule::OriginalModule;
};

// The words of a verse in word order; empty at once for a Bible without word
// data (no query).
std::vector<OriginalWord> loadVerseWords(db::Database& bible, bool hasWords, int book, int chapter, int verse);

// The cached lexicon, opened on first use: the first installed lexicon in
// registry order; null when none is installed. Throws LocalizedError when its
// file cannot be opened (nothing stays cached; the next call tries again).
std::shared_ptr<LexiconModule> openLexiconModule(AppController& controller);
void closeLexiconModule(AppController& controller);
// The entry of a Strong's number exactly as given ("H430"); none when missing.
std::optional<StrongEntry> strongEntryById(LexiconModule& lexicon, const QString& id);
// The entries of several numbers in one query (a verse's words), by id; a number without one is absent.
std::map<QString, StrongEntry> strongEntriesByIds(LexiconModule& lexicon, const QStringList& ids);
// A row of a query on strongs with its columns.
StrongEntry strongEntryFromRow(const db::Statement& row);
// One line of meaning for lists and cards; empty when the entry has none.
QString shortGloss(const StrongEntry& entry);
// The transliteration to show: in the Korean program the Korean one, else the
// Latin one; in the others the Latin one first; empty when there is neither.
QString displayTranslit(const StrongEntry& entry);

// The cached cross-reference module: the installed one the setting "crossref"
// names, else the first; null when none is installed. Throws LocalizedError
// when its file cannot be opened.
std::shared_ptr<CrossReferenceModule> openCrossReferenceModule(AppController& controller);
void closeCrossReferenceModule(AppController& controller);
int countCrossReferences(CrossReferenceModule& module, int book, int chapter, int verse);
std::vector<CrossReference> crossReferencesForVerse(CrossReferenceModule& module, int book, int chapter, int verse,
                                                    int limit);

}  // namespace tarvene

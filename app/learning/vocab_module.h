#pragma once
// A chapter vocabulary module (kind "vocab"): for each Bible chapter the words
// and idioms worth learning in one language, each with its Korean meaning and
// an example from the verse it occurs in. The file is outside input: it is
// opened read-only and every value is checked for its type as it is read.
#include <QRandomGenerator>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"
#include "core/l10n/localize.h"

namespace tarvene {

// A vocabulary file that cannot be opened or whose content does not have the
// module's form; the argument names what is wrong.
class VocabModuleError : public LocalizedError {
 public:
  using LocalizedError::LocalizedError;
  static VocabModuleError badFile(const QString& what);
  static VocabModuleError badItem(const QString& what);
};

// One opened file, owned by whoever opened it.
class VocabModule {
 public:
  VocabModule() = default;
  VocabModule(VocabModule&&) = default;
  VocabModule& operator=(VocabModule&&) = default;

  db::Database& database() { return db_; }
  bool isOpen() const { return db_.isOpen(); }

  const QString& id() const { return id_; }
  const std::map<QString, QString>& titles() const { return titles_; }
  const std::optional<QString>& attribution() const { return attribution_; }
  const QString& language() const { return language_; }
  bool hasHighlightRange() const { return hasHighlightRange_; }
  bool hasIdiomIpa() const { return hasIdiomIpa_; }
  bool hasWordTrad() const { return hasWordTrad_; }
  bool hasIdiomTrad() const { return hasIdiomTrad_; }

 private:
  friend void loadVocabModule(VocabModule& module, const QString& path);
  db::Database db_;
  QString id_;
  std::map<QString, QString> titles_;
  std::optional<QString> attribution_;
  QString language_ = QStringLiteral("en");
  bool hasHighlightRange_ = false;
  bool hasIdiomIpa_ = false;
  bool hasWordTrad_ = false;
  bool hasIdiomTrad_ = false;
  bool loaded_ = false;
};

// One row of a chapter's list.
struct ChapterVocabItem {
  QString kind;  // "w" a word, "i" an idiom
  int item = 0;  // its id in words or idioms
  QString term;  // the word's lemma or the idiom's phrase
  std::optional<QString> ipa;
  QString ko;
  std::optional<QString> level;
  std::optional<QString> kindLabel;  // the idiom's kind
  std::optional<QString> en;         // never an empty text
  int verse = 0;
  QString text;  // the example verse in the learned language
  std::optional<int> hlStart, hlEnd;
  QString language;  // the module's
  std::optional<QString> trad;
  bool operator==(const ChapterVocabItem&) const = default;
};

// Opens the file read-only into the module and reads its information. Throws
// VocabModuleError when it cannot be opened, lacks id or title, has a title
// that is not a JSON object of texts, or a module_info value that is not text;
// the handle may stay open then and the caller still closes it. Loading a
// module twice is a programming error (std::logic_error).
void loadVocabModule(VocabModule& module, const QString& path);
void closeVocabModule(VocabModule& module);

// The items statement without its WHERE clause, shaped by the optional columns.
std::string chapterItemsQuery(const VocabModule& module);
// One row of that statement; throws VocabModuleError on a value of another type.
ChapterVocabItem readChapterVocabItem(const VocabModule& module, const db::Statement& row);
// The chapter's items in display order; empty when it has none.
std::vector<ChapterVocabItem> vocabChapterItems(VocabModule& module, int book, int chapter);
// For each book, how many of its chapters list items; books without are absent.
std::map<int, int> vocabChapterCounts(VocabModule& module);

struct VocabOccurrence {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  bool operator==(const VocabOccurrence&) const = default;
};
// Every chapter that lists the word or idiom, in Bible order.
std::vector<VocabOccurrence> vocabChapterOccurrences(VocabModule& module, const QString& kind, int item);

// Up to three wrong answers for a quiz question on an item of this kind:
// meanings ("ko"), or for a blank question the dictionary forms (lemma or
// phrase), none of them from the excluded items (the chapter's own of that
// kind), none equal to the answer and none twice. Fewer when the module has
// no more such texts. The random source picks them, so a seeded one picks
// the same ones every time.
std::vector<QString> pickQuizDistractors(VocabModule& module, const QString& kind, const std::vector<int>& excludedIds,
                                         bool isBlank, const QString& answer, QRandomGenerator& random);

// The module's title in the language, else Korean, else none.
std::optional<QString> vocabModuleTitle(const VocabModule& module, const QString& language);

}  // namespace tarvene

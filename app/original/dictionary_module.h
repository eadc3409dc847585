#pragma once
// Dictionary modules (kind "dictionary"): one row per headword and its
// explanation, with an optional full-text index. Bible and language
// dictionaries are read on the dictionary screen; the first installed module
// whose id begins "dict-bible" answers the atlas pages' names, and
// "dict-en-ko" gives Korean meanings of English words.
//
// Modules this program writes also carry the headword and the text folded
// (foldAccents: lower case, no accents, breathings or points: column `fold`
// and the index `entries_fold`), so that a word typed without its marks finds
// the entry; a query that carries marks is matched as typed first.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"

namespace tarvene {

class AppController;

struct DictionaryEntry {
  qint64 id = 0;
  QString headword;
  QString body;  // lines separated by "\n"
  bool operator==(const DictionaryEntry&) const = default;
};

class DictionaryModule {
 public:
  // Opens read-only. Throws LocalizedError when the file cannot be read, or its
  // module_info lacks "id" or a "title" that is a JSON object of texts.
  explicit DictionaryModule(const QString& path);
  const QString& id() const { return id_; }
  const std::map<QString, QString>& titles() const { return titles_; }
  bool hasFts() const { return hasFts_; }
  // The folded headword column and folded full-text index are present.
  bool hasFolded() const { return hasFolded_; }
  db::Database& database() { return db_; }
  bool isOpen() const { return db_.isOpen(); }
  void close() { db_.close(); }

 private:
  db::Database db_;
  QString id_;
  std::map<QString, QString> titles_;
  bool hasFts_ = false;
  bool hasFolded_ = false;
};

// "!" → "!!", "%" → "!%", "_" → "!_", for "LIKE ? ESCAPE '!'".
QString escapeLike(const QString& text);

// Headwords beginning with the trimmed text: shortest first, then by letters
// regardless of case, then by id; empty text: no query. Every row of a
// malformed module (a null column) throws.
std::vector<DictionaryEntry> searchDictionaryHeadwords(DictionaryModule& module, const QString& text, int limit = 100);
// Headwords equal to the trimmed word, ASCII case ignored, in id order.
std::vector<DictionaryEntry> findDictionaryHeadword(DictionaryModule& module, const QString& word);
// Explanations holding the trimmed text (at most 100): one phrase prefix of the
// full-text index where the module has one, else a LIKE inside words.
std::vector<DictionaryEntry> searchDictionaryBodies(DictionaryModule& module, const QString& text);

// The entry of the first installed Bible dictionary (id "dict-bible…", registry
// order) whose trimmed headword equals the word exactly, case included; none
// without such a module or entry. Opens and closes its own handle.
std::optional<DictionaryEntry> findBibleDictionaryEntry(AppController& app, const QString& word);
// The Korean meanings of an English word in "dict-en-ko", cached per
// lower-cased word (at most 501 words, emptied whole); empty without the module.
std::vector<QString> lookupEnglishKoreanDictionary(AppController& app, const QString& word);
// The controller's English-Korean handle and cache are dropped (module jobs do
// it through the handle registry before files change).
void closeEnglishKoreanDictionary(AppController& app);

}  // namespace tarvene

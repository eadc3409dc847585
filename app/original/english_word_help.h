#pragma once
// The English word-help module ("wordhelp-en"): for one word of an English
// text its dictionary forms, pronunciation in IPA, the modern form and Korean
// meaning of an archaic word, its senses and a short Korean gloss. The
// controller keeps the one opened module; looked-up words are cached on it.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/db/sqlite.h"

namespace tarvene {

class AppController;

struct ArchaicForm {
  QString modern;
  QString ko;
  bool operator==(const ArchaicForm&) const = default;
};

struct EnglishSense {
  QString pos;  // "" when the module gives none
  QString gloss;
  bool operator==(const EnglishSense&) const = default;
};

struct EnglishWordInfo {
  QString word;  // the word as looked up: lower case, "’" as "'", a final "'s" dropped
  QStringList lemmas;
  std::optional<QString> ipa;
  std::optional<ArchaicForm> archaic;
  std::vector<EnglishSense> senses;  // of the first two lemmas
  std::optional<QString> koGloss;
  bool operator==(const EnglishWordInfo&) const = default;
};

class EnglishWordHelp {
 public:
  // Opens the file read-only; throws LocalizedError when it has no module id.
  static std::shared_ptr<EnglishWordHelp> open(const QString& path);

  const QString& id() const { return id_; }
  bool hasKo() const { return hasKo_; }
  bool isOpen() const { return db_.isOpen(); }
  // The module's connection, for a caller that wraps many lookups in one read transaction.
  db::Database& database() { return db_; }
  void close() { db_.close(); }

  // The lookup itself, without the cache. Throws LocalizedError for a
  // malformed module (a required value is null).
  EnglishWordInfo build(const QString& word);
  // The cached result for the word exactly as asked; the cache empties itself
  // wholesale once it holds more than kCacheLimit words.
  const EnglishWordInfo& lookup(const QString& word);
  size_t cacheSize() const { return cache_.size(); }

  static constexpr size_t kCacheLimit = 2000;

 private:
  EnglishWordHelp() = default;
  QString requiredText(db::Statement& st, int column) const;
  db::Database db_;
  QString id_;
  bool hasKo_ = false;
  db::Statement forms_, archaic_, pron_, senses_, ko_;
  std::unordered_map<QString, EnglishWordInfo> cache_;
};

// "Jesus’s" → "jesus", "God's" → "god", "Lord" → "lord".
QString normalizeEnglishWord(const QString& word);
EnglishWordInfo buildEnglishWordInfo(EnglishWordHelp& help, const QString& word);
EnglishWordInfo lookupEnglishWord(EnglishWordHelp& help, const QString& word);
// Nothing at all was found for the word.
bool wordInfoIsEmpty(const EnglishWordInfo& info);
// The first dictionary form, else the looked-up word: what is pronounced,
// stored in the vocabulary book and sent to outside dictionaries.
QString headLemma(const EnglishWordInfo& info);

// The installed "wordhelp-en", opened once and kept on the controller until a
// module job changes module files or the module is gone; null when none is
// installed. Throws LocalizedError when the file cannot be opened.
std::shared_ptr<EnglishWordHelp> openEnglishWordHelp(AppController& controller);

}  // namespace tarvene

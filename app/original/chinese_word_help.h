#pragma once
// The Chinese word-help module ("wordhelp-zh"): splitting running Chinese
// text into dictionary words (greedy longest match over the module's word
// list, held in memory), and looking a word up: its entries with pinyin,
// simplified and traditional forms and English definitions, the Sino-Korean
// reading of its characters, Korean glosses and a part of speech.
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"

namespace tarvene {

class AppController;

struct ChineseEntry {
  QStringList defs;  // the definitions in order, empty parts kept
  QString pinyin;
  QString simp;
  QString trad;
  bool operator==(const ChineseEntry&) const = default;
};

struct ChineseWordInfo {
  std::vector<ChineseEntry> entries;
  QString hanjaReading;
  QStringList koGlosses;
  std::optional<QString> pos;
  bool operator==(const ChineseWordInfo&) const = default;
};

class ChineseWordHelp {
 public:
  // Opens the file read-only and reads its word list; throws LocalizedError
  // when it has no module id.
  static std::shared_ptr<ChineseWordHelp> open(const QString& path);

  const QString& id() const { return id_; }
  bool hasKo() const { return hasKo_; }
  bool hasPos() const { return hasPos_; }
  bool isOpen() const { return db_.isOpen(); }
  const QSet<QString>& wordSet() const { return wordSet_; }
  int maxWordLength() const { return maxWordLength_; }

  // Throws LocalizedError for a malformed module (a required value is null).
  ChineseWordInfo lookup(const QString& word);
  // The pieces of the text in order; joined they give the text back.
  QStringList segment(const QString& text) const;

 private:
  ChineseWordHelp() = default;
  QString requiredText(db::Statement& st, int column) const;
  db::Database db_;
  QString id_;
  bool hasKo_ = false;
  bool hasPos_ = false;
  QSet<QString> wordSet_;  // every word longer than one character
  int maxWordLength_ = 1;  // in UTF-16 code units
  db::Statement words_, chars_, ko_, pos_;
};

ChineseWordInfo lookupChineseWord(ChineseWordHelp& help, const QString& word);
std::optional<QString> firstPinyin(const ChineseWordInfo& info);
// Greedy longest match from the left: a Han character starts the longest
// listed word there (else stands alone); everything else runs up to the next
// Han character as one piece.
QStringList segmentChineseText(const ChineseWordHelp& help, const QString& text);

// The installed "wordhelp-zh", kept on the controller like the English one.
std::shared_ptr<ChineseWordHelp> openChineseWordHelp(AppController& controller);
// For a text in the language ("zh", "zh-Hans" …): the module that groups its
// characters into words, or null (another language, none installed, or a file
// that cannot be read, which is logged: the text then takes a word per character).
std::shared_ptr<ChineseWordHelp> chineseWordHelpForText(AppController& controller, const QString& languageCode);

}  // namespace tarvene

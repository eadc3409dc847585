#pragma once
// The chapter word extraction without a window: every word of a chapter's
// text that the learning word bank knows, counted and ranked by how
// characteristic it is for the chapter, with the page's level filter, its
// ticks, the printed table and the collection into the vocabulary book.
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/l10n/localize.h"
#include "core/ui/print_service.h"
#include "reader/data/bible_version.h"
#include "userdb/learning_records.h"

namespace tarvene {

class AppController;
class ChineseWordHelp;
class EnglishWordHelp;

// One word of the bank as the extraction reads it.
struct WordBankWord {
  QString word, reading, meaning;
  int difficulty = 2;  // shown as that many stars
  int frequency = 0;
  bool operator==(const WordBankWord&) const = default;
};

// For "en" and "zh": the bank's words by their text (a later word of the same
// text replaces an earlier one).
struct WordBankIndex {
  QHash<QString, WordBankWord> en, zh;
};

// The bank's two languages are missing or not of the bank's form.
class WordBankError : public LocalizedError {
 public:
  using LocalizedError::LocalizedError;
};

// From the bank document: the "words" of its "en" and "zh" entries. Throws
// WordBankError when either language or its word list is missing; a word
// object without a "word" text is passed over.
WordBankIndex buildWordBankIndex(const QJsonObject& bank);
// Reads the packaged bank (assets/learning/daily_bank.json, with the entries
// of daily_bank_extra.json put in place of the base's) and indexes it. Throws
// WordBankError when the base file cannot be read or indexed; an unreadable
// extra file is left aside.
WordBankIndex loadWordBankIndex(const QString& folder);

// The 69 words never counted, in their order.
const QStringList& extractionStopWords();

struct VocabWordStat {
  DailyLessonWord word;
  int difficulty = 2;
  int count = 0;
  int verse = 0;  // the first verse it was counted in
  int frequency = 0;
  QString verseText;
  bool operator==(const VocabWordStat&) const = default;
};

// count × ln(1,000,000 / (frequency + 1)).
double wordScore(const VocabWordStat& stat);

// The bank's words in the verses, ranked by score (ties by the word). The
// bank language is "zh" for a version language starting with "zh", else
// "en". English words reach the bank through the word help's first lemma, as
// written, or through the suffix rules; Chinese text through the word help's
// words, or without it by the longest bank word of four to two characters.
std::vector<VocabWordStat> extractChapterWords(const WordBankIndex& index, const std::vector<VerseRow>& rows,
                                               const QString& versionLanguage,
                                               const std::shared_ptr<ChineseWordHelp>& chinese,
                                               const std::shared_ptr<EnglishWordHelp>& english);

// What the page keeps between builds: the extracted words of one (version,
// book, chapter), the levels shown, the ticks and the print option.
class ChapterWordSelection {
 public:
  // "<version>:<book>:<chapter>".
  static QString extractionKey(const QString& versionId, int book, int chapter);

  const QString& key() const { return key_; }
  // A new extraction: the words as ranked, every one of them ticked.
  void setExtracted(QString key, std::vector<VocabWordStat> words);
  const std::vector<VocabWordStat>& extracted() const { return extracted_; }

  // The levels in the order they were switched on (1, 2, 3 at the start).
  const std::vector<int>& levels() const { return levels_; }
  bool levelShown(int level) const;
  void toggleLevel(int level);
  bool isSelected(const QString& word) const { return selected_.count(word) > 0; }
  void toggleWord(const QString& word);
  // "전체 선택" ticks every shown word; "선택 해제" unticks all.
  void selectAllShown();
  void clearSelection() { selected_.clear(); }
  bool printMeaning() const { return printMeaning_; }
  void setPrintMeaning(bool on) { printMeaning_ = on; }

  // The extracted words of a shown level, in ranked order.
  std::vector<VocabWordStat> shown() const;
  // The shown words that are ticked: what is printed and collected.
  std::vector<VocabWordStat> chosen() const;

 private:
  QString key_;
  std::vector<VocabWordStat> extracted_;
  std::vector<int> levels_{1, 2, 3};
  std::set<QString> selected_;
  bool printMeaning_ = true;
};

// The printed table: "{0} {1}장" of the chapter, the version's title and the
// levels in their order as the description; a column of words, or words,
// readings and meanings.
PrintTable chapterWordsTable(const ChapterWordSelection& selection, const QString& chapterText,
                             const QString& versionTitle);

// The chosen words that the book lacks for the language, as new entries met
// in that chapter (box 0, due, created and updated at `now`), in shown order;
// returns how many went in. Words already in the book stay as they are.
// Schedules a sync.
int collectChapterWords(AppController& controller, const std::vector<VocabWordStat>& chosen, const QString& language,
                        int book, int chapter, const QDateTime& now);

}  // namespace tarvene

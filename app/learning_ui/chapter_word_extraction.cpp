/*
 * Turns the verses of a chapter into a ranked list of word bank entries, and carries the reader's
 * choice from that list into a printed table or the vocabulary book. The bank document is first
 * indexed by word; extractChapterWords then splits the verses, sends the pieces through an
 * ExtractionTally and sorts what it gathered. ChapterWordSelection::setExtracted takes such a
 * list, and shown() and chosen() work out their answers from it afresh at each call, so a changed
 * level or tick needs no further update.
 */
#include "learning_ui/chapter_word_extraction.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "learning/daily_lessons.h"
#include "original/chinese_word_help.h"
#include "original/english_word_help.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

// A missing language and a missing or malformed "words" array give the same error, with the
// language filled in. An array element that is not an object reads as an empty one, so it has no
// word text and is passed over.
QHash<QString, WordBankWord> extractionBankWords(const QJsonObject& bank, const QString& language) {
  const QJsonValue entry = bank.value(language);
  if (!entry.isObject()) throw WordBankError(QStringLiteral("학습 자료에 {0} 낱말이 없습니다."), {language});
  const QJsonValue words = entry.toObject().value(QStringLiteral("words"));
  if (!words.isArray()) throw WordBankError(QStringLiteral("학습 자료에 {0} 낱말이 없습니다."), {language});
  QHash<QString, WordBankWord> map;
  for (const QJsonValue& value : words.toArray()) {
    const QJsonObject o = value.toObject();
    const QString word = o.value(QStringLiteral("word")).toString();
    if (word.isEmpty()) continue;
    // A missing or non-numeric difficulty becomes 2 and a missing frequency 0, so a sparse bank
    // entry still gets a star level and a score.
    map.insert(
        word,
        WordBankWord{word, o.value(QStringLiteral("reading")).toString(), o.value(QStringLiteral("meaning")).toString(),
                     o.value(QStringLiteral("difficulty")).toInt(2), o.value(QStringLiteral("frequency")).toInt(0)});
  }
  return map;
}

// Counts per word and the first verse of each, in the order words were first counted.
class ExtractionTally {
 public:
  // Keeps a reference to the bank table, not a copy, so the index must outlive the tally.
  explicit ExtractionTally(const QHash<QString, WordBankWord>& words) : words_(words) {}
  bool known(const QString& word) const { return words_.contains(word); }
  void count(const QString& word, const VerseRow& row) {
    static const QSet<QString> stopWords(extractionStopWords().begin(), extractionStopWords().end());
    const auto bank = words_.constFind(word);
    if (bank == words_.constEnd() || stopWords.contains(word)) return;
    // A repeated word raises its count and nothing else, which is why the verse and its text stay
    // those of the first meeting. places_ holds positions, not pointers, because stats_ may move
    // its elements as it grows.
    if (const auto at = places_.constFind(word); at != places_.constEnd()) {
      ++stats_[*at].count;
      return;
    }
    // Must come before the push_back: the size at this moment is the position the new entry is
    // about to get.
    places_.insert(word, stats_.size());
    stats_.push_back(
        {{bank->word, bank->reading, bank->meaning}, bank->difficulty, 1, row.verse, bank->frequency, row.text});
  }
  // Empties the tally by moving the list out while places_ keeps its old positions, so nothing may
  // be counted afterwards.
  std::vector<VocabWordStat> take() { return std::move(stats_); }

 private:
  const QHash<QString, WordBankWord>& words_;
  QHash<QString, size_t> places_;
  std::vector<VocabWordStat> stats_;
};

// An English word the bank lacks, through its endings: "cities" → "city",
// "loved" → "love", "boxes" → "box". At least three letters stay.
void countEnglishBySuffix(ExtractionTally& tally, const QString& word, const VerseRow& row) {
  // The order matters, longer endings before the "s" they contain. A failed ending falls through
  // to the next: "movies" first tries "movy", and if the bank lacks that, "es" leaves "movi" and
  // the added "e" gives "movie".
  static const char* const suffixes[] = {"ies", "es", "s", "ed", "ing"};
  for (const char* suffix : suffixes) {
    const QLatin1String end(suffix);
    if (!word.endsWith(end) || word.size() <= end.size() + 2) continue;
    const QString stem = word.chopped(end.size());
    QString candidate;
    if (end == QLatin1String("ies"))
      candidate = stem + QLatin1Char('y');
    else
      candidate = tally.known(stem) ? stem : stem + QLatin1Char('e');
    // The first candidate the bank knows ends the search, even when it is a stop word that count()
    // then drops.
    if (tally.known(candidate)) {
      tally.count(candidate, row);
      return;
    }
  }
}

}  // namespace

WordBankIndex buildWordBankIndex(const QJsonObject& bank) {
  WordBankIndex index;
  index.en = extractionBankWords(bank, QStringLiteral("en"));
  index.zh = extractionBankWords(bank, QStringLiteral("zh"));
  return index;
}

WordBankIndex loadWordBankIndex(const QString& folder) {
  // The bank as the daily lessons read it: an extra file's language replaces the base's whole entry.
  DailyBankDocument bank;
  try {
    // A failure while reading becomes a WordBankError carrying the original text. The indexing
    // stays outside the try block, so its own errors keep their message.
    bank = readDailyBankDocument(folder);
  } catch (const std::exception& error) {
    throw WordBankError(QStringLiteral("학습 자료를 읽지 못했습니다: {0}"), {QString::fromUtf8(error.what())});
  }
  return buildWordBankIndex(bank.merged);
}

const QStringList& extractionStopWords() {
  static const QStringList words = [] {
    QStringList list;
    for (const char* w :
         {"the",  "and",  "for",   "that",  "this",  "with",   "you",  "your", "his",  "her",   "she",     "him",
          "they", "them", "their", "our",   "are",   "was",    "were", "have", "has",  "had",   "shall",   "will",
          "not",  "but",  "from",  "into",  "who",   "which",  "when", "what", "then", "there", "these",   "those",
          "out",  "all",  "one",   "two",   "said",  "say",    "says", "also", "been", "being", "because", "some",
          "any",  "than", "thus",  "would", "could", "should", "的",   "我们", "你们", "他们",  "自己",    "因为",
          "所以", "这是", "那是",  "一个",  "没有",  "不是",   "可以", "现在", "时候"})
      list << QString::fromUtf8(w);
    return list;
  }();
  return words;
}

// Rare words outrank common ones at similar counts: 3 uses at frequency 0 score about 41.4, while
// 5 uses at frequency 999 score about 34.5. The added 1 keeps the division defined at frequency 0,
// and the score drops below zero once the frequency passes 999,999.
double wordScore(const VocabWordStat& stat) {
  return stat.count * std::log(1000000.0 / (static_cast<double>(stat.frequency) + 1.0));
}

std::vector<VocabWordStat> extractChapterWords(const WordBankIndex& index, const std::vector<VerseRow>& rows,
                                               const QString& versionLanguage,
                                               const std::shared_ptr<ChineseWordHelp>& chinese,
                                               const std::shared_ptr<EnglishWordHelp>& english) {
  const bool zh = versionLanguage.startsWith(QLatin1String("zh"));
  ExtractionTally tally(zh ? index.zh : index.en);
  static const QRegularExpression englishWord(QString::fromUtf8("[A-Za-z]+(?:['’][A-Za-z]+)?"));
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  for (const VerseRow& row : rows) {
    if (!zh) {
      for (auto it = englishWord.globalMatch(row.text); it.hasNext();) {
        const QString w = it.next().captured(0).toLower();
        std::optional<QString> lemma;
        if (english) lemma = headLemma(lookupEnglishWord(*english, w));
        // The lemma wins over the written form when the bank has it; the suffix rules run only
        // when neither is known. The stop list is checked in count(), against the form that is
        // finally counted.
        if (lemma && tally.known(*lemma))
          tally.count(*lemma, row);
        else if (!tally.known(w))
          countEnglishBySuffix(tally, w, row);
        else
          tally.count(w, row);
      }
    } else if (chinese) {
      for (const QString& piece : segmentChineseText(*chinese, row.text)) {
        const ChineseWordInfo info = lookupChineseWord(*chinese, piece);
        // A piece the help finds is counted under its first entry's simp form, one it does not
        // find as it stands; count() ignores whatever the bank lacks.
        tally.count(info.entries.empty() ? piece : info.entries.front().simp, row);
      }
    } else {
      // Blanks go first so that a word broken by one still matches. Punctuation stays and is
      // stepped over as an unmatched character.
      const QString text = QString(row.text).remove(blanks);
      qsizetype at = 0;
      while (at < text.size()) {
        qsizetype taken = 0;
        // Longest first, so a three-character word is not cut into a shorter one it begins with. A
        // match at position 0 of length 3 resumes at 3; a stop word in the bank is consumed the
        // same way though it is not counted.
        for (const qsizetype length : {4, 3, 2}) {
          if (at + length > text.size()) continue;
          const QString candidate = text.mid(at, length);
          if (tally.known(candidate)) {
            tally.count(candidate, row);
            taken = length;
            break;
          }
        }
        // Moving on by one after a miss guarantees that the loop ends.
        at += taken ? taken : 1;
      }
    }
  }
  std::vector<VocabWordStat> stats = tally.take();
  std::stable_sort(stats.begin(), stats.end(), [](const VocabWordStat& a, const VocabWordStat& b) {
    const double sa = wordScore(a), sb = wordScore(b);
    if (sa != sb) return sa > sb;
    return a.word.word < b.word.word;
  });
  return stats;
}

QString ChapterWordSelection::extractionKey(const QString& versionId, int book, int chapter) {
  return versionId + QLatin1Char(':') + QString::number(book) + QLatin1Char(':') + QString::number(chapter);
}

// Replaces the earlier ticks entirely, while the levels and the print option carry over to the new
// chapter.
void ChapterWordSelection::setExtracted(QString key, std::vector<VocabWordStat> words) {
  key_ = std::move(key);
  extracted_ = std::move(words);
  selected_.clear();
  for (const VocabWordStat& s : extracted_) selected_.insert(s.word.word);
}

bool ChapterWordSelection::levelShown(int level) const {
  return std::find(levels_.begin(), levels_.end(), level) != levels_.end();
}

// A level switched back on goes to the end: from 1, 2, 3, turning 1 off and on gives 2, 3, 1, the
// order the printed description follows. Ticks are untouched, so hidden words return as they were.
void ChapterWordSelection::toggleLevel(int level) {
  const auto it = std::find(levels_.begin(), levels_.end(), level);
  if (it != levels_.end())
    levels_.erase(it);
  else
    levels_.push_back(level);
}

// erase reports how many it removed; 0 means the word was not ticked, so it is added instead.
void ChapterWordSelection::toggleWord(const QString& word) {
  if (!selected_.erase(word)) selected_.insert(word);
}

// Adds to the present ticks, leaving words of hidden levels as they are, whereas clearSelection()
// unticks those too.
void ChapterWordSelection::selectAllShown() {
  for (const VocabWordStat& s : shown()) selected_.insert(s.word.word);
}

std::vector<VocabWordStat> ChapterWordSelection::shown() const {
  std::vector<VocabWordStat> out;
  for (const VocabWordStat& s : extracted_)
    if (levelShown(s.difficulty)) out.push_back(s);
  return out;
}

std::vector<VocabWordStat> ChapterWordSelection::chosen() const {
  std::vector<VocabWordStat> out;
  for (const VocabWordStat& s : shown())
    if (isSelected(s.word.word)) out.push_back(s);
  return out;
}

PrintTable chapterWordsTable(const ChapterWordSelection& selection, const QString& chapterText,
                             const QString& versionTitle) {
  PrintTable table;
  table.title = localize("성경 단어장");
  QStringList stars;
  // Repeats the star character level times, so levels 1, 2, 3 print as "★ / ★★ / ★★★".
  for (const int level : selection.levels()) stars << QString(level, QChar(0x2605));
  table.description =
      chapterText + QStringLiteral(" · ") + versionTitle + QStringLiteral(" · ") + stars.join(QStringLiteral(" / "));
  table.headers << localize("단어");
  if (selection.printMeaning()) table.headers << localize("발음") << localize("뜻");
  for (const VocabWordStat& s : selection.chosen()) {
    QStringList row{s.word.word};
    // Follows the same option as the headers above, keeping rows and headers both at one column or
    // both at three.
    if (selection.printMeaning()) row << s.word.reading << s.word.meaning;
    table.rows.push_back(row);
  }
  table.footer = QStringLiteral("BSB / CUV · ") + localize("난이도는 성경 속 사용 빈도로 추정합니다.") +
                 QLatin1Char('\n') +
                 QStringLiteral("CC-CEDICT / Wiktionary contributors (CC BY-SA 4.0) · CMU (BSD) · ") +
                 QString::fromUtf8("한국어 뜻 Tarvene");
  return table;
}

int collectChapterWords(AppController& controller, const std::vector<VocabWordStat>& chosen, const QString& language,
                        int book, int chapter, const QDateTime& now) {
  std::vector<VocabEntry> entries;
  entries.reserve(chosen.size());
  for (const VocabWordStat& s : chosen) {
    VocabOptions options;
    options.book = book;
    options.chapter = chapter;
    options.verse = s.verse;
    options.sentence = s.verseText;
    options.box = 0;
    // Due at the moment of collection, and all entries of one call share the same time.
    options.due = now;
    options.created = now;
    options.updated = now;
    entries.push_back(initVocabEntry(language, s.word.word,
                                     s.word.reading.isEmpty() ? std::nullopt : std::optional<QString>(s.word.reading),
                                     s.word.meaning, options));
  }
  // The store decides which entries are new, so the result can be smaller than the number chosen.
  // The sync is scheduled even when it is 0.
  const int added = vocabStore(controller).addMissing(entries);
  controller.scheduleSync();
  return added;
}

}  // namespace tarvene

#pragma once
// The language-learning records: the personal vocabulary and the daily lessons.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace tarvene {

namespace db {
class Statement;
}

// One word of the personal vocabulary; one per language and word.
struct VocabEntry {
  QString uid;
  QString lang;
  QString word;
  std::optional<QString> reading;
  QString meaning;
  std::optional<int> book, chapter, verse;  // where the word was met
  std::optional<QString> sentence;
  int box = 0;  // spaced-review box, 0 = new
  QDateTime due, created, updated;
  bool operator==(const VocabEntry&) const = default;
};

struct VocabOptions {
  std::optional<int> book, chapter, verse;
  std::optional<QString> sentence;
  std::optional<int> box;
  std::optional<QDateTime> due, created, updated;
  std::optional<QString> uid;
};

VocabEntry initVocabEntry(QString lang, QString word, std::optional<QString> reading, QString meaning,
                          const VocabOptions& options = {});
// A copy with the given values; a missing updated becomes now, created is kept.
VocabEntry vocabCopyWith(const VocabEntry& entry, std::optional<QString> uid = std::nullopt,
                         std::optional<int> box = std::nullopt, std::optional<QDateTime> due = std::nullopt,
                         std::optional<QDateTime> updated = std::nullopt);
VocabEntry parseVocabRow(const db::Statement& row);

struct DailyLessonWord {
  QString word, reading, meaning;
  bool operator==(const DailyLessonWord&) const = default;
};

// The word and sentence of one day in one learning language.
struct DailyLesson {
  QString date;  // day key
  QString language;
  QString sentence;
  QString meaning;
  std::vector<DailyLessonWord> words;
  std::vector<qint64> ref;  // book, chapter, verse of the sentence
  qint64 bankVersion = 0;
  bool operator==(const DailyLesson&) const = default;
};

// The compact JSON text stored in daily_lessons.content.
QString dailyLessonContent(const DailyLesson& lesson);

}  // namespace tarvene

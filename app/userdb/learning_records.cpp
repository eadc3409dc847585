/*
 * Builds, copies, reads and writes the vocabulary and daily-lesson records. Vocabulary entries
 * come from initVocabEntry, which fills in missing values, or from a table row; vocabCopyWith
 * makes changed copies. A lesson goes out through dailyLessonContent and comes back through
 * parseDailyLesson, which checks the members' types first and their sizes and ranges last. A
 * missing or mistyped member is a TypeError, a value outside its limits a FormatError, and either
 * refuses the whole lesson.
 */
#include "userdb/learning_records.h"

#include <QRegularExpression>
#include <set>

#include "userdb/record_time.h"
#include "userdb/records_json.h"
#include "userdb/row_values.h"
#include "userdb/user_errors.h"

namespace tarvene {

VocabEntry initVocabEntry(QString lang, QString word, std::optional<QString> reading, QString meaning,
                          const VocabOptions& o) {
  VocabEntry e;
  e.uid = o.uid ? *o.uid : newRecordUid();
  e.lang = std::move(lang);
  e.word = std::move(word);
  e.reading = std::move(reading);
  e.meaning = std::move(meaning);
  e.book = o.book;
  e.chapter = o.chapter;
  e.verse = o.verse;
  e.sentence = o.sentence;
  e.box = o.box.value_or(0);
  // One clock reading serves all three times, so an entry made without options is due at once and
  // has created equal to updated.
  const QDateTime now = recordNow();
  e.due = o.due.value_or(now);
  e.created = o.created.value_or(now);
  e.updated = o.updated.value_or(now);
  return e;
}

VocabEntry vocabCopyWith(const VocabEntry& entry, std::optional<QString> uid, std::optional<int> box,
                         std::optional<QDateTime> due, std::optional<QDateTime> updated) {
  VocabEntry e = entry;
  if (uid) e.uid = *uid;
  if (box) e.box = *box;
  if (due) e.due = *due;
  // A caller that wants the old time kept has to pass entry.updated itself.
  e.updated = updated ? *updated : recordNow();
  return e;
}

VocabEntry parseVocabRow(const db::Statement& row) {
  // Passes none through instead of turning it into 0, so a word without a verse stays without one.
  auto optIntOf = [&](std::string_view column) -> std::optional<int> {
    if (auto v = rows::optInt(row, column)) return static_cast<int>(*v);
    return std::nullopt;
  };
  VocabEntry e;
  e.uid = rows::text(row, "uid");
  e.lang = rows::text(row, "lang");
  e.word = rows::text(row, "word");
  e.reading = rows::optText(row, "reading");
  e.meaning = rows::text(row, "meaning");
  e.book = optIntOf("book");
  e.chapter = optIntOf("chapter");
  e.verse = optIntOf("verse");
  e.sentence = rows::optText(row, "sentence");
  e.box = static_cast<int>(rows::integer(row, "box"));
  e.due = rows::time(row, "due");
  e.created = rows::time(row, "created");
  e.updated = rows::time(row, "updated");
  return e;
}

nlohmann::ordered_json dailyLessonToJson(const DailyLesson& lesson) {
  // The ordered type keeps members in the order they are added, so equal lessons give identical
  // text.
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["date"] = lesson.date.toStdString();
  o["language"] = lesson.language.toStdString();
  o["bank_version"] = lesson.bankVersion;
  auto words = nlohmann::ordered_json::array();
  for (const auto& w : lesson.words) {
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["word"] = w.word.toStdString();
    item["reading"] = w.reading.toStdString();
    item["meaning"] = w.meaning.toStdString();
    words.push_back(std::move(item));
  }
  o["words"] = std::move(words);
  o["sentence"] = lesson.sentence.toStdString();
  o["meaning"] = lesson.meaning.toStdString();
  o["ref"] = lesson.ref;
  return o;
}

QString dailyLessonContent(const DailyLesson& lesson) {
  return QString::fromStdString(dailyLessonToJson(lesson).dump());
}

namespace {

// Null is refused like any other non-text, so a word without a reading must carry an empty text
// rather than null.
QString requireText(const nlohmann::json& o, const char* name) {
  const auto it = o.find(name);
  if (it == o.end() || !it->is_string()) throw TypeError(std::string("daily lesson: ") + name + " is not a text");
  return QString::fromStdString(it->get<std::string>());
}

// Both ends are included. size() counts UTF-16 units, so a character outside the basic plane
// counts as two.
bool lengthIn(const QString& text, qsizetype min, qsizetype max) { return text.size() >= min && text.size() <= max; }

}  // namespace

DailyLesson parseDailyLesson(const nlohmann::json& o) {
  if (!o.is_object()) throw TypeError("daily lesson is not an object");
  DailyLesson lesson;
  lesson.date = requireText(o, "date");
  lesson.language = requireText(o, "language");
  lesson.sentence = requireText(o, "sentence");
  lesson.meaning = requireText(o, "meaning");
  const auto words = o.find("words");
  if (words == o.end() || !words->is_array()) throw TypeError("daily lesson: words is not a list");
  for (const auto& w : *words) {
    if (!w.is_object()) throw TypeError("daily lesson: a word is not an object");
    lesson.words.push_back({requireText(w, "word"), requireText(w, "reading"), requireText(w, "meaning")});
  }
  const auto ref = o.find("ref");
  if (ref == o.end() || !ref->is_array()) throw TypeError("daily lesson: ref is not a list");
  for (const auto& n : *ref) {
    // A float such as 3.0 is refused as well, so the conversion below never drops a fraction.
    if (!n.is_number_integer()) throw TypeError("daily lesson: ref holds a non-integer");
    lesson.ref.push_back(n.get<qint64>());
  }
  const auto bank = o.find("bank_version");
  if (bank == o.end() || !bank->is_number_integer()) throw TypeError("daily lesson: bank_version is not an integer");
  lesson.bankVersion = bank->get<qint64>();

  // Built once and reused by later calls. The whole text must match: "ko" and "kor" pass, "KO" and
  // "ko-KR" do not.
  static const QRegularExpression languageShape(QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{2,3}")));
  // Seven words with one repeated leave six in the set, and the lesson is refused. The comparison
  // is exact, so words that differ only in case are distinct.
  std::set<QString> distinct;
  for (const auto& w : lesson.words) distinct.insert(w.word);
  // The size of ref is tested before its elements are read; the other order would read past the
  // end of a short list. For example [43, 3, 16] passes and [67, 1, 1] fails, while chapter and
  // verse have only a lower limit.
  bool valid = isValidDayKey(lesson.date) && languageShape.match(lesson.language).hasMatch() &&
               lesson.words.size() == 7 && distinct.size() == 7 && lengthIn(lesson.sentence, 1, 4000) &&
               lengthIn(lesson.meaning, 0, 4000) && lesson.ref.size() == 3 && lesson.ref[0] >= 1 &&
               lesson.ref[0] <= 66 && lesson.ref[1] >= 1 && lesson.ref[2] >= 1;
  // An empty reading is allowed; an empty word or meaning is not.
  for (const auto& w : lesson.words)
    valid = valid && lengthIn(w.word, 1, 120) && lengthIn(w.reading, 0, 300) && lengthIn(w.meaning, 1, 2000);
  if (!valid) throw FormatError("Invalid daily lesson");
  return lesson;
}

}  // namespace tarvene

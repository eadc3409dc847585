/*
 * Turns a folder of tab-separated tables into courses, and courses into the JSON text that lists
 * their lessons, words, recordings and links. readCourseTables reads the tables in a fixed order,
 * because later lines refer to courses and lessons made by earlier ones, and throws TableError at
 * the first line that does not fit. recordedTexts and recordingName settle which texts need a
 * recording and what its file is called. courseJson uses both to look up the durations, so
 * whatever makes the recordings must use the same names.
 */
#include "course_tables.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace tarvene::course {

namespace {

// One data line, already split and checked by readTable: the fields are non-empty, without blanks
// around them, and as many as the table asks for.
struct TableLine {
  std::string where;  // "file:line", for the error
  std::vector<std::string> fields;
};

// Tab-separated, UTF-8; blank lines and lines starting with '#' are the writers' own.
std::vector<TableLine> readTable(const std::string& folder, const char* name, size_t fieldCount) {
  const std::string path = folder + "/" + name;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) throw TableError(path + ": " + file.errorString().toStdString());
  std::vector<TableLine> lines;
  int number = 0;
  while (!file.atEnd()) {
    // Skipped lines are counted too, so the number in an error is the one an editor shows.
    ++number;
    QByteArray raw = file.readLine();
    while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
    // A line of nothing but tabs and spaces counts as blank. The '#' must be the very first
    // character; after a space it is data.
    if (raw.trimmed().isEmpty() || raw.startsWith('#')) continue;
    const QString text = QString::fromUtf8(raw);
    const std::string where = std::string(name) + ":" + std::to_string(number);
    // Recordings are named after the exact text: one spelling of every accent.
    if (text.normalized(QString::NormalizationForm_C) != text) throw TableError(where + ": not in Unicode NFC");
    TableLine line{where, {}};
    // The split keeps empty parts, so two tabs in a row give an empty field and are refused here
    // instead of shifting the later fields.
    for (const QString& field : text.split(QLatin1Char('\t'))) {
      if (field.trimmed() != field || field.isEmpty()) throw TableError(where + ": an empty field or one with blanks around it");
      line.fields.push_back(field.toStdString());
    }
    if (line.fields.size() != fieldCount)
      throw TableError(where + ": " + std::to_string(line.fields.size()) + " fields, expected " +
                       std::to_string(fieldCount));
    lines.push_back(std::move(line));
  }
  return lines;
}

// Finds the course named by a line's first field. The pointer leads into the vector and would
// dangle if a course were added, so courses.tsv has to be read completely before this is used.
Course* courseOf(std::vector<Course>& courses, const TableLine& line) {
  for (Course& course : courses)
    if (course.language == line.fields[0]) return &course;
  throw TableError(line.where + ": no course for the language " + line.fields[0]);
}

}  // namespace

// The fixed set of languages: courses.tsv must have exactly one line for each of them and none for
// another.
const std::vector<std::string>& courseLanguages() {
  static const std::vector<std::string> languages{"es", "ms", "id"};
  return languages;
}

// Line order in the tables becomes the order of courses, lessons, examples, entries and resources.
// A caller gets either the complete result or an exception.
std::vector<Course> readCourseTables(const std::string& folder) {
  std::vector<Course> courses;
  for (const TableLine& line : readTable(folder, "courses.tsv", 4)) {
    if (std::find(courseLanguages().begin(), courseLanguages().end(), line.fields[0]) == courseLanguages().end())
      throw TableError(line.where + ": not a course language");
    for (const Course& course : courses)
      if (course.language == line.fields[0]) throw TableError(line.where + ": a second line for the course");
    courses.push_back({line.fields[0], line.fields[1], line.fields[2], line.fields[3], {}, {}, {}});
  }
  for (const std::string& language : courseLanguages())
    if (std::none_of(courses.begin(), courses.end(), [&](const Course& c) { return c.language == language; }))
      throw TableError("courses.tsv: no line for " + language);
  for (const TableLine& line : readTable(folder, "lessons.tsv", 4)) {
    Course* course = courseOf(courses, line);
    // Lesson ids are compared within one course, so two languages may use the same id.
    for (const Lesson& lesson : course->lessons)
      if (lesson.id == line.fields[1]) throw TableError(line.where + ": the lesson id is taken");
    course->lessons.push_back({line.fields[1], line.fields[2], line.fields[3], {}});
  }
  for (const TableLine& line : readTable(folder, "examples.tsv", 4)) {
    Course* course = courseOf(courses, line);
    // The lesson must come from lessons.tsv, which is why that table is read first.
    auto lesson = std::find_if(course->lessons.begin(), course->lessons.end(),
                               [&](const Lesson& l) { return l.id == line.fields[1]; });
    if (lesson == course->lessons.end()) throw TableError(line.where + ": no lesson " + line.fields[1]);
    lesson->examples.push_back({line.fields[2], line.fields[3]});
  }
  for (const TableLine& line : readTable(folder, "dictionary.tsv", 4)) {
    Course* course = courseOf(courses, line);
    // The word is the key of favourites and recordings: one entry per word.
    for (const Entry& entry : course->entries)
      if (entry.word == line.fields[1]) throw TableError(line.where + ": the word is listed twice");
    course->entries.push_back({line.fields[1], line.fields[2], line.fields[3]});
  }
  for (const TableLine& line : readTable(folder, "resources.tsv", 4)) {
    // With a start of 0, rfind tests the beginning of the text and does not search further.
    if (line.fields[3].rfind("https://", 0) != 0) throw TableError(line.where + ": not an https address");
    courseOf(courses, line)->resources.push_back({line.fields[1], line.fields[2], line.fields[3]});
  }
  // Completeness can be judged only now that the tables are read. A course without dictionary
  // entries or resources is accepted.
  for (const Course& course : courses) {
    if (course.lessons.empty()) throw TableError("lessons.tsv: the " + course.language + " course has no lesson");
    for (const Lesson& lesson : course.lessons)
      if (lesson.examples.empty()) throw TableError("examples.tsv: the lesson " + lesson.id + " has no sentence");
  }
  return courses;
}

// Lists the distinct texts in order of first appearance, example sentences before dictionary
// words. A word that is also an example sentence gets one recording.
std::vector<std::string> recordedTexts(const Course& course) {
  std::vector<std::string> texts;
  std::set<std::string> seen;
  const auto add = [&](const std::string& text) {
    if (seen.insert(text).second) texts.push_back(text);
  };
  for (const Lesson& lesson : course.lessons)
    for (const Example& example : lesson.examples) add(example.text);
  for (const Entry& entry : course.entries) add(entry.word);
  return texts;
}

// Hashes the language, a line break and the text, and keeps 20 of the 40 hex digits, so a name for
// "es" is "es_", 20 digits and ".mp3". The language is part of the hash input and of the prefix,
// so the same word in two courses has two files. A change here makes existing recordings
// unfindable under their names.
std::string recordingName(const std::string& language, const std::string& text) {
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(language + "\n" + text), QCryptographicHash::Sha1).toHex();
  return language + "_" + digest.left(20).toStdString() + ".mp3";
}

// Durations are looked up by recording name. A text without one stops the export with TableError,
// while surplus durations are ignored.
std::string courseJson(const std::vector<Course>& courses, const Durations& durations) {
  // The ordered type keeps keys as inserted, so the same tables and durations give the same text.
  nlohmann::ordered_json file = nlohmann::ordered_json::object();
  for (const Course& course : courses) {
    nlohmann::ordered_json lessons = nlohmann::ordered_json::array();
    for (const Lesson& lesson : course.lessons) {
      nlohmann::ordered_json examples = nlohmann::ordered_json::array();
      for (const Example& example : lesson.examples) examples.push_back({{"text", example.text}, {"ko", example.ko}});
      lessons.push_back({{"id", lesson.id}, {"title", lesson.title}, {"note", lesson.note}, {"examples", examples}});
    }
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const Entry& entry : course.entries)
      entries.push_back({{"word", entry.word}, {"ko", entry.ko}, {"category", entry.category}});
    nlohmann::ordered_json audio = nlohmann::ordered_json::object();
    for (const std::string& text : recordedTexts(course)) {
      const std::string name = recordingName(course.language, text);
      const auto found = durations.find(name);
      if (found == durations.end()) throw TableError("no recording of \"" + text + "\" (" + name + ")");
      // Keyed by the text itself, the same string that stands in the examples and entries, so a
      // reader can go from either to its file.
      audio[text] = {{"file", name}, {"durationMs", found->second}};
    }
    nlohmann::ordered_json resources = nlohmann::ordered_json::array();
    for (const Resource& resource : course.resources)
      resources.push_back({{"title", resource.title}, {"note", resource.note}, {"url", resource.url}});
    file[course.language] = {{"name", course.name},       {"lessons", lessons},     {"entries", entries},
                             {"audio", audio},            {"resources", resources}, {"credit", course.credit},
                             {"audioNotice", course.audioNotice}};
  }
  return file.dump(1) + "\n";
}

}  // namespace tarvene::course

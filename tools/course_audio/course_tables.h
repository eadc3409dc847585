#pragma once
// The modern-language course as its writers keep it: plain tables under
// tables/ (one line per lesson, sentence, dictionary word and link), read here
// and turned into the asset modern_course.json the course page reads. Every
// sentence and word gets a recording whose name follows from its language
// and text alone, so an unchanged line keeps its file from build to build.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvene::course {

// A table line that cannot be used: "file:line: reason".
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Example {
  std::string text, ko;
};
struct Lesson {
  std::string id, title, note;
  std::vector<Example> examples;
};
struct Entry {
  std::string word, ko, category;
};
struct Resource {
  std::string title, note, url;
};
struct Course {
  std::string language, name, credit, audioNotice;
  std::vector<Lesson> lessons;
  std::vector<Entry> entries;
  std::vector<Resource> resources;
};

// The languages the course teaches, in the order the file lists them.
const std::vector<std::string>& courseLanguages();

// Reads courses.tsv, lessons.tsv, examples.tsv, dictionary.tsv and
// resources.tsv from the folder; throws TableError.
std::vector<Course> readCourseTables(const std::string& folder);

// Every text that needs a recording: the sentences, then the words, each once.
std::vector<std::string> recordedTexts(const Course& course);

// "<language>_" + the first 20 hex digits of SHA-1 over language, a line feed and the text, + ".mp3".
std::string recordingName(const std::string& language, const std::string& text);

// The recordings' lengths in milliseconds by file name.
using Durations = std::map<std::string, long long>;

// modern_course.json: each course with its "audio" map. Throws TableError when
// a text's recording is not among the durations.
std::string courseJson(const std::vector<Course>& courses, const Durations& durations);

}  // namespace tarvene::course

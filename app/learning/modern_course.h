#pragma once
// The beginner courses in Spanish, Malay and Indonesian: the asset
// modern_course.json beside the program (lessons with their sentences, the
// basic dictionary, the recording of every sentence and word, outside
// resources), the learner's progress in the setting "modern_course_v1_<lang>"
// (kept on this computer, not synchronised), and the pure rules the course
// screen applies: the dictation check, the folded dictionary search, the
// recording names it accepts and the practice's status texts.
#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

namespace tarvene {

class AppController;

struct ModernExample {
  QString text, ko;
};
struct ModernLesson {
  QString id, title, note;
  std::vector<ModernExample> examples;
};
struct ModernEntry {
  QString word, ko, category;
};
struct ModernAudio {
  QString file;
  qint64 durationMs = 0;
};
struct ModernResource {
  QString title, note, url;
};
struct ModernCourse {
  QString name;
  std::vector<ModernLesson> lessons;
  std::vector<ModernEntry> entries;
  QHash<QString, ModernAudio> audio;  // by the exact text of a sentence or word
  std::vector<ModernResource> resources;
  QString credit;
  std::optional<QString> audioNotice;
};

// "es", "ms" and "id".
bool isModernCourseLanguage(const QString& code);
// The language's Korean name + " 첫걸음" ("스페인어 첫걸음").
QString modernCourseTitle(const QString& code);
// "modern_course_v1_" + code.
QString modernProgressKey(const QString& code);
// The course of the language in the file's text; throws CourseDataError (a
// course without lessons, or a lesson without sentences, is refused too).
ModernCourse parseModernCourse(const QByteArray& json, const QString& code);
// Reads modern_course.json from the learning assets folder; throws CourseDataError.
ModernCourse loadModernCourse(const QString& folder, const QString& code);
// Where the recordings lie: "modern_audio" inside the learning assets folder.
QString modernAudioFolder(const QString& folder);

struct ModernProgress {
  QStringList done;   // lesson ids, in the order they were ticked
  QStringList stars;  // favourite dictionary words, in the order they were starred
  int lesson = 0;
  bool operator==(const ModernProgress&) const = default;
};
// Reads the stored record (an empty text is an empty one); the lesson is
// clamped to the lessons there are. Throws BrokenProgressError.
ModernProgress parseModernProgress(const QString& json, int lessonCount);
// {"done": […], "stars": […], "lesson": n}, in that key order.
QString serializeModernProgress(const ModernProgress& progress);

struct LoadedModernProgress {
  ModernProgress progress;
  // The stored record could not be read: its text was kept under this key and the course starts afresh.
  std::optional<QString> movedAsideTo;
};
// Reads the language's record from the settings store; a broken one is moved aside, never deleted.
LoadedModernProgress loadModernProgress(AppController& controller, const QString& code, int lessonCount);
// Writes the record at once and announces the setting; throws what the store
// throws. The future answers whether the file holding it was written.
QFuture<bool> saveModernProgress(AppController& controller, const QString& code, const ModernProgress& progress);

// The dictation check's normal form: case, surrounding blanks, the marks
// ¿ ? ¡ ! . , and runs of blanks do not count; accents and ñ do.
QString normalizeDictation(const QString& text);
// The dictionary search's normal form: accents fold to their letters, ñ stays.
QString foldCourseSearch(const QString& text);
// Exactly "<ms|id|es>_<20 lower-case hex digits>.mp3".
bool isPronunciationName(const QString& name);

// "듣기 i/N · r/R회" and "따라 읽으세요 · s초".
QString playingStatus(int index, int count, int repetition, int repetitions);
QString pauseStatus(int seconds);
// The recording's length at that speed, rounded up, plus 15 s.
std::chrono::milliseconds pronunciationTimeout(qint64 durationMs, double speed);
// "속도 0.75배", "속도 1.0배", "속도 1.25배".
QString speedLabel(double speed);

// The dictionary's categories in order of first appearance, after "전체".
QStringList courseCategories(const ModernCourse& course);
// The entries that pass the favourites switch, the category and the folded query, in dictionary order.
std::vector<const ModernEntry*> matchingEntries(const ModernCourse& course, const QStringList& favourites,
                                                const QString& query, const QString& category, bool favouritesOnly);

// What the course screen holds between its tabs: the current unit, the done
// units and favourite words (written at every change), the dictation drill's
// sentence, input and verdict. The screen's save messages come back as texts.
class ModernCourseSession {
 public:
  ModernCourseSession(AppController& controller, QString code, ModernCourse course);

  // Reads the stored record; the notice to show when a broken one was set aside.
  std::optional<QString> restore();

  const QString& code() const { return code_; }
  const ModernCourse& course() const { return course_; }
  int lessonIndex() const { return progress_.lesson; }
  const ModernLesson& lesson() const { return course_.lessons.at(static_cast<size_t>(progress_.lesson)); }
  int lessonCount() const { return static_cast<int>(course_.lessons.size()); }
  const QStringList& done() const { return progress_.done; }
  const QStringList& stars() const { return progress_.stars; }
  bool isDone(const QString& id) const { return progress_.done.contains(id); }
  bool isStarred(const QString& word) const { return progress_.stars.contains(word); }
  bool saving() const { return saving_; }
  // The store's write of the last save: false when the file could not be written.
  QFuture<bool> lastWrite() const { return lastWrite_; }

  // Each returns the failure text to show when the record could not be written.
  std::optional<QString> selectLesson(int index);
  std::optional<QString> setDone(bool done);
  std::optional<QString> toggleStar(const QString& word);

  // The practice's items: the lesson's sentences, or the favourite words in dictionary order.
  QStringList practiceItems(bool favourites) const;

  // The dictation drill on the current lesson.
  int sentenceIndex() const { return sentence_; }
  const ModernExample& sentence() const { return lesson().examples.at(static_cast<size_t>(sentence_)); }
  bool exampleVisible() const { return exampleVisible_; }
  void setExampleVisible(bool on) { exampleVisible_ = on; }
  const QString& dictation() const { return dictation_; }
  void setDictation(const QString& text) { dictation_ = text; }
  const std::optional<QString>& feedback() const { return feedback_; }
  // "정답 확인": sets and returns the verdict.
  QString check();
  // "다음 문장": the next sentence (after the last, the first), a clean field.
  void nextSentence();

 private:
  std::optional<QString> save();
  void resetDictation();

  AppController& controller_;
  QString code_;
  ModernCourse course_;
  ModernProgress progress_;
  bool saving_ = false;
  QFuture<bool> lastWrite_;
  int sentence_ = 0;
  bool exampleVisible_ = false;
  QString dictation_;
  std::optional<QString> feedback_;
};

}  // namespace tarvene

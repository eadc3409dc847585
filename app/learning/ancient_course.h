#pragma once
// The Greek and Hebrew course: its lessons and letter cards (the asset
// ancient_course.json beside the program), the learner's progress in the
// setting "ancient_course_v1_<language>", and the session the course screen
// drives (lesson, done units, memo, writing pad, letter practice). Progress is
// kept on this computer only; it is not synchronised.
#include <QByteArray>
#include <QFuture>
#include <QPointF>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvene {

class AppController;
class Timer;

struct CourseLesson {
  QString id, title, body, text, meaning;
};
struct CourseLetter {
  QString glyph, name, roman, sound;
};
struct AncientCourse {
  std::vector<CourseLesson> lessons;
  std::vector<CourseLetter> letters;
};

// The asset could not be read, is not JSON of the expected shape, or has no
// course for the language. what() is the reason the screen shows.
class CourseDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "grc" for "grc", "he" for anything else.
QString courseLanguageFor(const QString& code);
bool isGreekCourse(const QString& courseLanguage);
// "ancient_course_v1_" + course language.
QString courseProgressKey(const QString& courseLanguage);
// The member `language` of a course file (a JSON object of courses by language);
// throws CourseDataError when the file is not such an object or has no such member.
QJsonObject courseFileMember(const QByteArray& json, const QString& language);
// The course member of the language; throws CourseDataError. A course without lessons is refused too.
AncientCourse parseAncientCourse(const QByteArray& json, const QString& courseLanguage);
// The learning assets beside the program (the environment's TARVENE_LEARNING_ASSETS first).
QString courseAssetsFolder();
// Reads ancient_course.json from the folder; throws CourseDataError.
AncientCourse loadAncientCourse(const QString& folder, const QString& courseLanguage);

// The writing pad's strokes: points in pad units (x a share of the width, y of the 240 px height).
using PadStroke = std::vector<QPointF>;
// The pad keeps this many strokes and points per stroke; older strokes and
// further points are dropped, so a long session never grows the record without end.
inline constexpr size_t kMaxPadStrokes = 300;
inline constexpr size_t kMaxStrokePoints = 2000;

struct CourseProgress {
  int lesson = 0;
  QStringList done;  // lesson ids, in the order they were ticked
  QString notes;
  std::vector<PadStroke> strokes;
  bool operator==(const CourseProgress&) const = default;
};

// The record was not JSON or held a member of another type than it should.
class BrokenProgressError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Reads the course record stored under `key` through `parse`, which throws
// BrokenProgressError for a record it cannot read (no record: `parse` is not
// called). Such a record is kept aside, never deleted (the learner's memo may be
// in it): its text under "<key>.broken-<time>", the key freed, a line in the
// log. Returns the key it was kept under, else nothing.
std::optional<QString> readCourseRecord(AppController& controller, const QString& key,
                                        const std::function<void(const QString&)>& parse);
// What a course says when it started afresh over a record kept aside.
inline constexpr char kCourseRecordKeptAside[] = "학습 기록을 읽지 못해 따로 보관하고 새로 시작합니다.";
// Reads the stored record (an empty text is an empty record); the lesson is
// clamped to the lessons there are. Throws BrokenProgressError.
CourseProgress parseCourseProgress(const QString& json, int lessonCount);
QString serializeCourseProgress(const CourseProgress& progress);

// The progress in the settings store. Writes wait until the learner has
// stopped for 800 ms (typing a memo or drawing does not rewrite the settings
// at each key or stroke); flush() writes a pending change at once.
class CourseProgressStore {
 public:
  static constexpr std::chrono::milliseconds kSaveDelay{800};
  CourseProgressStore(AppController& controller, QString courseLanguage);
  ~CourseProgressStore();  // writes what is pending

  struct Loaded {
    CourseProgress progress;
    // The stored record could not be read: it was moved aside under this key
    // and the course starts afresh.
    std::optional<QString> movedAsideTo;
  };
  Loaded load(int lessonCount);
  void scheduleSave(const CourseProgress& progress);
  void flush();
  // Each write's answer (whether the file was written) goes to `watch`.
  void watchWrites(std::function<void(const QFuture<bool>&)> watch) { watch_ = std::move(watch); }
  bool pending() const { return pending_.has_value(); }
  const QString& key() const { return key_; }

 private:
  AppController& controller_;
  QString key_;
  std::optional<CourseProgress> pending_;
  std::unique_ptr<Timer> timer_;
  std::function<void(const QFuture<bool>&)> watch_;
};

// Letter practice: the keys of the course's letter pad, in order.
QStringList letterPadKeys(const QString& courseLanguage);
// The input matches the model in the chosen mode (strict: marks and case count;
// loose: only the base letters, final forms still told apart).
bool practiceMatches(const QString& input, const QString& model, bool strict);
struct TextEdit {
  QString text;
  int caret = 0;
};
// A letter key typed into the input: replaces the selection (or, without a
// valid one, goes to the end) and puts the caret after it.
TextEdit typeLetterKey(const QString& text, int selectionStart, int selectionEnd, const QString& key);
// The space key: one blank at the end, whatever is selected.
TextEdit typeSpace(const QString& text);

// What the course screen holds between its widgets. Every change that the
// record keeps goes to the store (debounced); choosing a letter card, checking
// and the strict switch are not saved.
class AncientCourseSession {
 public:
  AncientCourseSession(AncientCourse course, std::unique_ptr<CourseProgressStore> store);
  ~AncientCourseSession();

  // Reads the stored record; returns the notice text when a broken one was moved aside.
  std::optional<QString> restore();

  const AncientCourse& course() const { return course_; }
  int lessonIndex() const { return lessonIndex_; }
  const CourseLesson& currentLesson() const { return course_.lessons.at(static_cast<size_t>(lessonIndex_)); }
  int lessonCount() const { return static_cast<int>(course_.lessons.size()); }
  const QStringList& doneLessons() const { return done_; }
  bool isDone(const QString& id) const { return done_.contains(id); }
  const QString& memo() const { return memo_; }
  const std::vector<PadStroke>& strokes() const { return strokes_; }
  const std::optional<QString>& practiceModel() const { return practiceModel_; }
  QString practiceModelText() const;
  const QString& practiceInput() const { return practiceInput_; }
  bool strictCheck() const { return strictCheck_; }
  const std::optional<QString>& checkMessage() const { return checkMessage_; }
  CourseProgressStore& store() { return *store_; }

  void goToLesson(int index);
  void setDone(bool done);
  void setMemo(const QString& text);
  // The pad: a press starts a stroke, moves extend it (clamped to the pad), the release saves.
  void startStroke(QPointF point);
  void extendStroke(QPointF point);
  void endStroke();
  void undoStroke();
  void clearPad();
  // A letter card becomes the writing model.
  void chooseLetter(const QString& glyph);
  void setPracticeInput(const QString& text) { practiceInput_ = text; }
  void setStrictCheck(bool on) { strictCheck_ = on; }
  // "확인": sets and returns the message.
  QString check();
  void clearPracticeInput();
  void backToLesson() { practiceModel_.reset(); }
  CourseProgress progress() const;
  void save();

 private:
  AncientCourse course_;
  std::unique_ptr<CourseProgressStore> store_;
  int lessonIndex_ = 0;
  QStringList done_;
  QString memo_;
  std::vector<PadStroke> strokes_;
  std::optional<QString> practiceModel_;
  QString practiceInput_;
  bool strictCheck_ = true;
  std::optional<QString> checkMessage_;
};

}  // namespace tarvene

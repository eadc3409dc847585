/*
 * Reads a course for one language from JSON, keeps the learner's progress as a JSON text in the
 * settings, and holds the session behind the course screen. The session owns the parsed course and
 * the store. restore() fills it from the stored record, and later changes go through save() to
 * scheduleSave(), which keeps the newest snapshot until the delay ends or flush() runs. Call
 * restore() before the first change, because a save writes the complete session state over the
 * stored record. Unusable course files throw CourseDataError, while an unreadable progress record
 * is moved aside and the session starts with defaults.
 */
#include "learning/ancient_course.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/normalize_original_text.h"
#include "core/notices.h"
#include "core/settings_store.h"

namespace tarvene {

namespace {

// A missing member, or one that is not a text, gives an empty string.
QString courseText(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

const char* const kCourseCorrect = "맞았습니다. 본보기와 일치합니다.";
const char* const kCourseWrong = "아직 다릅니다. 글자 순서와 부호를 다시 확인하세요.";

}  // namespace

QString courseLanguageFor(const QString& code) {
  return code == QLatin1String("grc") ? QStringLiteral("grc") : QStringLiteral("he");
}

bool isGreekCourse(const QString& courseLanguage) { return courseLanguage == QLatin1String("grc"); }

// Stored records are found by this text alone, so another prefix would leave existing progress
// unread.
QString courseProgressKey(const QString& courseLanguage) {
  return QStringLiteral("ancient_course_v1_") + courseLanguage;
}

// Keeps three failures apart by their message: text that is not JSON, a top level that is not an
// object, and a language without an object of its own.
QJsonObject courseFileMember(const QByteArray& json, const QString& language) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) throw CourseDataError(error.errorString().toStdString());
  if (!document.isObject()) throw CourseDataError("the course file is not an object");
  const QJsonValue member = document.object().value(language);
  if (!member.isObject()) throw CourseDataError("no course for " + language.toStdString());
  return member.toObject();
}

// Lessons and letters keep the order of the file, and the lesson order is what the saved lesson
// index refers to. Missing texts become empty strings, and a course without letter cards is
// accepted.
AncientCourse parseAncientCourse(const QByteArray& json, const QString& courseLanguage) {
  const QJsonObject course = courseFileMember(json, courseLanguage);
  AncientCourse result;
  for (const QJsonValue value : course.value(QLatin1String("lessons")).toArray()) {
    const QJsonObject lesson = value.toObject();
    result.lessons.push_back({courseText(lesson, "id"), courseText(lesson, "title"), courseText(lesson, "body"),
                              courseText(lesson, "text"), courseText(lesson, "meaning")});
  }
  for (const QJsonValue value : course.value(QLatin1String("letters")).toArray()) {
    const QJsonObject letter = value.toObject();
    result.letters.push_back({courseText(letter, "glyph"), courseText(letter, "name"), courseText(letter, "roman"),
                              courseText(letter, "sound")});
  }
  // The screen always shows a lesson; a course without one cannot open.
  if (result.lessons.empty()) throw CourseDataError("the course has no lessons");
  return result;
}

QString courseAssetsFolder() {
  const QString configured = qEnvironmentVariable("TARVENE_LEARNING_ASSETS");
  // A variable that is set but empty counts as not set.
  if (!configured.isEmpty()) return configured;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/learning"));
}

AncientCourse loadAncientCourse(const QString& folder, const QString& courseLanguage) {
  QFile file(QDir(folder).filePath(QStringLiteral("ancient_course.json")));
  if (!file.open(QIODevice::ReadOnly)) throw CourseDataError(file.errorString().toStdString());
  return parseAncientCourse(file.readAll(), courseLanguage);
}

// Starts from default progress and overwrites only the members the record holds. One member of a
// wrong type rejects the whole record, so the caller never gets half of it.
CourseProgress parseCourseProgress(const QString& json, int lessonCount) {
  CourseProgress progress;
  if (json.trimmed().isEmpty()) return progress;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw BrokenProgressError("the record is not a JSON object");
  const QJsonObject object = document.object();
  // Looks up one member and checks its type with the given QJsonValue test. Absent and null both
  // mean "keep the default"; a "lesson" stored as the text "3" throws.
  const auto member = [&](const char* key, bool (QJsonValue::*is)() const) -> std::optional<QJsonValue> {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!(value.*is)()) throw BrokenProgressError(std::string("the member ") + key + " has another type");
    return value;
  };
  // The number is limited as a double first, because casting one that does not fit an int is
  // undefined. With 10 lessons, 1e12 becomes 1e9 and then 9, and -4 becomes 0. With no lessons the
  // upper bound is 0 rather than -1.
  if (const auto lesson = member("lesson", &QJsonValue::isDouble))
    progress.lesson = std::clamp(static_cast<int>(std::clamp(lesson->toDouble(), -1e9, 1e9)), 0,
                                 std::max(0, lessonCount - 1));
  if (const auto done = member("done", &QJsonValue::isArray)) {
    for (const QJsonValue id : done->toArray()) {
      if (!id.isString()) throw BrokenProgressError("a done id is not a text");
      // Repeated ids are dropped, and the first occurrence keeps its place.
      if (!progress.done.contains(id.toString())) progress.done << id.toString();
    }
  }
  if (const auto notes = member("notes", &QJsonValue::isString)) progress.notes = notes->toString();
  if (const auto strokes = member("strokes", &QJsonValue::isArray)) {
    for (const QJsonValue stroke : strokes->toArray()) {
      if (!stroke.isArray()) throw BrokenProgressError("a stroke is not a list");
      PadStroke points;
      for (const QJsonValue point : stroke.toArray()) {
        const QJsonArray pair = point.toArray();
        if (!point.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
          throw BrokenProgressError("a point is not a pair of numbers");
        // Points past the limit are left out but still checked, so a malformed one there rejects
        // the record too.
        if (points.size() < kMaxStrokePoints) points.emplace_back(pair[0].toDouble(), pair[1].toDouble());
      }
      progress.strokes.push_back(std::move(points));
    }
    // A record written before the pad was bounded keeps its latest strokes.
    if (progress.strokes.size() > kMaxPadStrokes)
      progress.strokes.erase(progress.strokes.begin(),
                             progress.strokes.end() - static_cast<std::ptrdiff_t>(kMaxPadStrokes));
  }
  return progress;
}

// Writes the four members that parseCourseProgress reads back; a renamed member or a changed type
// must be changed in both. The ordered JSON type keeps the members in the order they are given
// here.
QString serializeCourseProgress(const CourseProgress& progress) {
  // The record's members in their fixed order, each coordinate as a floating-point number ("3.0", not "3").
  nlohmann::ordered_json strokes = nlohmann::ordered_json::array();
  for (const PadStroke& stroke : progress.strokes) {
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    // Two numbers in braces become one [x, y] array, the pair the parser expects.
    for (const QPointF& p : stroke) points.push_back({p.x(), p.y()});
    strokes.push_back(std::move(points));
  }
  nlohmann::ordered_json done = nlohmann::ordered_json::array();
  for (const QString& id : progress.done) done.push_back(id.toStdString());
  const nlohmann::ordered_json record{{"lesson", progress.lesson},
                                      {"done", std::move(done)},
                                      {"notes", progress.notes.toStdString()},
                                      {"strokes", std::move(strokes)}};
  return QString::fromStdString(record.dump());
}

CourseProgressStore::CourseProgressStore(AppController& controller, QString courseLanguage)
    : controller_(controller), key_(courseProgressKey(courseLanguage)) {}

// A change made within the delay before closing would otherwise be lost. The controller must
// therefore outlive the store, and a function given to watchWrites may still be called here.
CourseProgressStore::~CourseProgressStore() { flush(); }

// Lets `parse` judge the record and acts only on BrokenProgressError; another exception passes
// through and leaves the setting as it was.
std::optional<QString> readCourseRecord(AppController& controller, const QString& key,
                                        const std::function<void(const QString&)>& parse) {
  SettingsStore& settings = controller.settings();
  if (!settings.contains(key)) return std::nullopt;
  const std::optional<QString> stored = settings.getString(key);
  try {
    // A setting that is there but yields no text goes the same way as a record that cannot be
    // parsed.
    if (!stored) throw BrokenProgressError("the record is not a text");
    parse(*stored);
    return std::nullopt;
  } catch (const BrokenProgressError& error) {
    // The time goes down to the millisecond, so that a second broken record does not land on the
    // key of an earlier one.
    const QString aside =
        key + QStringLiteral(".broken-") + controller.clock().now().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    // The copy is put under the new key before the old key is removed, so the text is not without
    // a place in between.
    settings.setString(aside, stored.value_or(QString()));
    settings.remove(key);
    debugLog(QStringLiteral("학습 기록을 읽지 못해 %1(으)로 옮겼습니다: %2").arg(aside, QString::fromUtf8(error.what())));
    return aside;
  }
}

CourseProgressStore::Loaded CourseProgressStore::load(int lessonCount) {
  Loaded loaded;
  // The progress is assigned only when the parser returns; if it throws, the defaults remain and
  // movedAsideTo names the new key.
  loaded.movedAsideTo = readCourseRecord(controller_, key_, [&](const QString& text) {
    loaded.progress = parseCourseProgress(text, lessonCount);
  });
  return loaded;
}

// Each snapshot is complete, so the newest one simply replaces one not yet written and nothing has
// to be merged.
void CourseProgressStore::scheduleSave(const CourseProgress& progress) {
  pending_ = progress;
  timer_ = controller_.clock().singleShot(kSaveDelay, [this] { flush(); });
}

// Does nothing more than cancel the timer when no change is pending, so calling it repeatedly does
// not write again.
void CourseProgressStore::flush() {
  if (timer_) timer_->cancel();
  if (!pending_) return;
  const CourseProgress progress = std::move(*pending_);
  // Moving the value out does not empty the optional. It is reset before the write and the signal,
  // so a listener that calls flush() finds nothing pending.
  pending_.reset();
  const QFuture<bool> written = controller_.settings().setString(key_, serializeCourseProgress(progress));
  Q_EMIT notices(controller_).settingChanged(key_);
  if (watch_) watch_(written);
}

// Letters come first, final forms included, and the marks follow. The marks are combining
// characters, each a key of its own, to be typed after the letter they belong to.
QStringList letterPadKeys(const QString& courseLanguage) {
  if (isGreekCourse(courseLanguage)) {
    QStringList keys = QString::fromUtf8("α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ σ ς τ υ φ χ ψ ω")
                           .split(QLatin1Char(' '));
    for (char16_t c : {u'\u1F00', u'\u1F01', u'\u1F10', u'\u1F11', u'\u1F18', u'\u1F26', u'\u1F41', u'\u03CC',
                       u'\u03AC', u'\u03AE', u'\u03AF', u'\u03CD', u'\u03CE', u'\u1FC7', u'\u1FF3', u'\u1FB3',
                       u'\u0300', u'\u0301', u'\u0342', u'\u0313', u'\u0314', u'\u0345'})
      keys << QString(QChar(c));
    return keys;
  }
  QStringList keys = QString::fromUtf8("א ב ג ד ה ו ז ח ט י כ ך ל מ ם נ ן ס ע פ ף צ ץ ק ר ש ת").split(QLatin1Char(' '));
  for (char16_t c : {u'\u05B7', u'\u05B8', u'\u05B6', u'\u05B5', u'\u05B4', u'\u05B9', u'\u05BB', u'\u05B0',
                     u'\u05B2', u'\u05B1', u'\u05B3', u'\u05BC', u'\u05C1', u'\u05C2'})
    keys << QString(QChar(c));
  return keys;
}

// Both texts go through the same normalisation, so in loose mode a model written with marks can be
// matched by input without them.
bool practiceMatches(const QString& input, const QString& model, bool strict) {
  return normalizeOriginalText(input, strict) == normalizeOriginalText(model, strict);
}

// Offsets count UTF-16 units, as QString does. With "abc", selection 1 to 2 and key "x" the result
// is "axc" with the caret at 2; a selection given backwards, 2 to 1, gives the same. A negative
// offset appends instead: "abcx", caret 4.
TextEdit typeLetterKey(const QString& text, int selectionStart, int selectionEnd, const QString& key) {
  int start = selectionStart, end = selectionEnd;
  if (start < 0 || end < 0) start = end = static_cast<int>(text.size());
  // Offsets beyond the text, such as 5 to 7 in "ab", shrink to its end, so the key is appended.
  start = std::min(start, static_cast<int>(text.size()));
  end = std::min(end, static_cast<int>(text.size()));
  if (start > end) std::swap(start, end);
  QString edited = text;
  edited.replace(start, end - start, key);
  return {edited, start + static_cast<int>(key.size())};
}

TextEdit typeSpace(const QString& text) {
  const QString edited = text + QLatin1Char(' ');
  return {edited, static_cast<int>(edited.size())};
}

AncientCourseSession::AncientCourseSession(AncientCourse course, std::unique_ptr<CourseProgressStore> store)
    : course_(std::move(course)), store_(std::move(store)) {}

AncientCourseSession::~AncientCourseSession() = default;

// Replaces the lesson, done list, memo and strokes with the stored ones, or with defaults if there
// is no readable record. The letter practice is not part of the record and stays as it is.
std::optional<QString> AncientCourseSession::restore() {
  CourseProgressStore::Loaded loaded = store_->load(lessonCount());
  lessonIndex_ = loaded.progress.lesson;
  done_ = loaded.progress.done;
  memo_ = loaded.progress.notes;
  strokes_ = std::move(loaded.progress.strokes);
  if (!loaded.movedAsideTo) return std::nullopt;
  return QString::fromUtf8(kCourseRecordKeptAside);
}

// A chosen letter card takes precedence over the lesson's own text.
QString AncientCourseSession::practiceModelText() const { return practiceModel_.value_or(currentLesson().text); }

// An index out of range goes to the nearest lesson: with 10 lessons, 12 opens the last one. The
// bounds are valid because parseAncientCourse refuses a course without lessons. The practice is
// reset, since its input and message belonged to the previous model.
void AncientCourseSession::goToLesson(int index) {
  lessonIndex_ = std::clamp(index, 0, lessonCount() - 1);
  practiceModel_.reset();
  checkMessage_.reset();
  practiceInput_.clear();
  save();
}

void AncientCourseSession::setDone(bool done) {
  const QString id = currentLesson().id;
  if (done && !done_.contains(id)) done_ << id;
  if (!done) done_.removeAll(id);
  save();
}

// An unchanged text returns early, so setting the same memo again does not start a save.
void AncientCourseSession::setMemo(const QString& text) {
  if (text == memo_) return;
  memo_ = text;
  save();
}

void AncientCourseSession::startStroke(QPointF point) {
  // Makes room before adding, so the pad never holds more than the limit; the oldest stroke goes.
  if (strokes_.size() >= kMaxPadStrokes) strokes_.erase(strokes_.begin());
  strokes_.push_back({point});
}

// Adds points without saving, as that would copy all strokes at each move; endStroke saves the
// finished line. A move without a stroke opens one, and points past the limit are ignored.
void AncientCourseSession::extendStroke(QPointF point) {
  if (strokes_.empty()) strokes_.emplace_back();
  PadStroke& stroke = strokes_.back();
  if (stroke.size() >= kMaxStrokePoints) return;
  // Positions outside the pad are pulled to its edge: (1.2, -0.1) is kept as (1.0, 0.0).
  stroke.emplace_back(std::clamp(point.x(), 0.0, 1.0), std::clamp(point.y(), 0.0, 1.0));
}

void AncientCourseSession::endStroke() { save(); }

void AncientCourseSession::undoStroke() {
  if (!strokes_.empty()) strokes_.pop_back();
  save();
}

void AncientCourseSession::clearPad() {
  strokes_.clear();
  save();
}

// The old input and verdict belonged to another model, so both are cleared.
void AncientCourseSession::chooseLetter(const QString& glyph) {
  practiceModel_ = glyph;
  practiceInput_.clear();
  checkMessage_.reset();
}

// Compares with whatever practiceModelText gives now, the letter card or the lesson text. The
// message is kept so the screen can show it again until something clears it.
QString AncientCourseSession::check() {
  checkMessage_ = QString::fromUtf8(practiceMatches(practiceInput_, practiceModelText(), strictCheck_) ? kCourseCorrect
                                                                                                        : kCourseWrong);
  return *checkMessage_;
}

void AncientCourseSession::clearPracticeInput() {
  practiceInput_.clear();
  checkMessage_.reset();
}

// The values must stand in the order of CourseProgress's fields, because they are matched by
// position.
CourseProgress AncientCourseSession::progress() const { return {lessonIndex_, done_, memo_, strokes_}; }

void AncientCourseSession::save() { store_->scheduleSave(progress()); }

}  // namespace tarvene

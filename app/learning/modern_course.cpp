/*
 * Turns the course asset and the stored progress text into checked structures, supplies the text
 * rules for dictation, search and status lines, and runs a session on top of them. Parsing refuses
 * a bad course as a whole by throwing, which lets the session index lessons and sentences without
 * checking for empty lists. A session is constructed with a parsed course, then restore() brings
 * in the saved progress; each later change to the lesson, the done list or the stars updates
 * memory first and then writes the whole record. The dictation state lives in memory alone and is
 * cleared whenever the lesson or sentence changes.
 */
#include "learning/modern_course.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "learning/ancient_course.h"

namespace tarvene {

namespace {

// A member that must be a text; a missing one is refused like a wrong one.
QString modernText(const QJsonObject& object, const char* key, const char* what) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) throw CourseDataError(std::string(what) + " has no text \"" + key + "\"");
  return value.toString();
}

// A missing list counts as an empty one, while a member of another type throws. Callers that need
// at least one element must check for it themselves, as parseModernCourse does for lessons and
// examples.
QJsonArray modernList(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isUndefined()) return {};
  if (!value.isArray()) throw CourseDataError(std::string("\"") + key + "\" is not a list");
  return value.toArray();
}

QJsonObject modernObject(const QJsonValue& value, const char* what) {
  if (!value.isObject()) throw CourseDataError(std::string(what) + " is not an object");
  return value.toObject();
}

// Combining marks that follow their letter as separate characters in decomposed text; the
// comparisons below must treat such a pair like the single accented character.
const QChar kAcute(0x0301), kDiaeresis(0x0308), kTilde(0x0303);

}  // namespace

bool isModernCourseLanguage(const QString& code) {
  return code == QLatin1String("es") || code == QLatin1String("ms") || code == QLatin1String("id");
}

// Any code other than "es" and "ms" gets the Indonesian name, so callers should pass only codes
// that isModernCourseLanguage accepts.
QString modernCourseTitle(const QString& code) {
  const char* name = code == QLatin1String("es")   ? "스페인어"
                     : code == QLatin1String("ms") ? "말레이어"
                                                   : "인도네시아어";
  return QString::fromUtf8(name) + QString::fromUtf8(" 첫걸음");
}

QString modernProgressKey(const QString& code) { return QStringLiteral("modern_course_v1_") + code; }

ModernCourse parseModernCourse(const QByteArray& json, const QString& code) {
  const QJsonObject course = courseFileMember(json, code);
  ModernCourse result;
  result.name = modernText(course, "name", "the course");
  result.credit = modernText(course, "credit", "the course");
  // The notice alone may be absent and then stays unset; when the member is there, it must still
  // be a text.
  if (course.contains(QLatin1String("audioNotice"))) result.audioNotice = modernText(course, "audioNotice", "the course");
  for (const QJsonValue value : modernList(course, "lessons")) {
    const QJsonObject lesson = modernObject(value, "a lesson");
    ModernLesson parsed{modernText(lesson, "id", "a lesson"), modernText(lesson, "title", "a lesson"),
                        modernText(lesson, "note", "a lesson"), {}};
    for (const QJsonValue example : modernList(lesson, "examples")) {
      const QJsonObject e = modernObject(example, "an example");
      parsed.examples.push_back({modernText(e, "text", "an example"), modernText(e, "ko", "an example")});
    }
    // The course and dictation tabs always show a sentence of the lesson.
    if (parsed.examples.empty()) throw CourseDataError("a lesson has no examples");
    result.lessons.push_back(std::move(parsed));
  }
  // Also catches a missing "lessons" member, which modernList returns as an empty list. lesson()
  // and the clamp in selectLesson rely on at least one lesson.
  if (result.lessons.empty()) throw CourseDataError("the course has no lessons");
  for (const QJsonValue value : modernList(course, "entries")) {
    const QJsonObject entry = modernObject(value, "an entry");
    result.entries.push_back({modernText(entry, "word", "an entry"), modernText(entry, "ko", "an entry"),
                              modernText(entry, "category", "an entry")});
  }
  const QJsonValue audio = course.value(QLatin1String("audio"));
  if (!audio.isUndefined()) {
    const QJsonObject map = modernObject(audio, "\"audio\"");
    for (auto it = map.begin(); it != map.end(); ++it) {
      const QJsonObject a = modernObject(it.value(), "an audio entry");
      const QJsonValue duration = a.value(QLatin1String("durationMs"));
      if (!duration.isDouble() || duration.toDouble() < 0) throw CourseDataError("an audio entry has no duration");
      // The length is capped at 3,600,000 ms while still a double, so that a huge number in the
      // file cannot overflow the conversion to qint64.
      result.audio.insert(it.key(), {modernText(a, "file", "an audio entry"),
                                     static_cast<qint64>(std::min(duration.toDouble(), 3.6e6))});
    }
  }
  for (const QJsonValue value : modernList(course, "resources")) {
    const QJsonObject r = modernObject(value, "a resource");
    result.resources.push_back(
        {modernText(r, "title", "a resource"), modernText(r, "note", "a resource"), modernText(r, "url", "a resource")});
  }
  return result;
}

ModernCourse loadModernCourse(const QString& folder, const QString& code) {
  QFile file(QDir(folder).filePath(QStringLiteral("modern_course.json")));
  // A file that cannot be opened is reported with the same exception type as bad content, so
  // callers handle one kind of failure.
  if (!file.open(QIODevice::ReadOnly)) throw CourseDataError(file.errorString().toStdString());
  return parseModernCourse(file.readAll(), code);
}

QString modernAudioFolder(const QString& folder) { return QDir(folder).filePath(QStringLiteral("modern_audio")); }

ModernProgress parseModernProgress(const QString& json, int lessonCount) {
  ModernProgress progress;
  if (json.trimmed().isEmpty()) return progress;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw BrokenProgressError("the record is not a JSON object");
  const QJsonObject object = document.object();
  // Reads one list of the record: a missing member gives an empty list, a wrong type throws, and a
  // repeated text is kept only at its first place, so ["a","b","a"] becomes a, b.
  const auto texts = [&object](const char* key) {
    QStringList out;
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) return out;
    if (!value.isArray()) throw BrokenProgressError(std::string("the member ") + key + " is not a list");
    for (const QJsonValue item : value.toArray()) {
      if (!item.isString()) throw BrokenProgressError(std::string("an element of ") + key + " is not a text");
      if (!out.contains(item.toString())) out << item.toString();
    }
    return out;
  };
  progress.done = texts("done");
  progress.stars = texts("stars");
  const QJsonValue lesson = object.value(QLatin1String("lesson"));
  if (!lesson.isUndefined()) {
    // A value that is not a number becomes NaN here and is refused on the next line, as is a
    // fraction such as 1.5.
    const double n = lesson.toDouble(std::nan(""));
    if (!lesson.isDouble() || n != std::floor(n)) throw BrokenProgressError("the lesson is not an integer");
    // Clamped as a double before the cast, since a number beyond int's range could not be
    // converted. With 5 lessons, 9 becomes 4 and -2 becomes 0; the inner max keeps the upper bound
    // from falling below 0 when there are no lessons.
    progress.lesson = static_cast<int>(std::clamp(n, 0.0, static_cast<double>(std::max(0, lessonCount - 1))));
  }
  return progress;
}

QString serializeModernProgress(const ModernProgress& progress) {
  // Written by hand: QJsonObject sorts its keys, the record keeps done, stars, lesson.
  const auto list = [](const QStringList& items) {
    // Going through QJsonDocument gives the quoting and escaping of each text, so only the outer
    // object is put together by hand.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact));
  };
  return QStringLiteral("{\"done\":") + list(progress.done) + QStringLiteral(",\"stars\":") + list(progress.stars) +
         QStringLiteral(",\"lesson\":") + QString::number(progress.lesson) + QLatin1Char('}');
}

LoadedModernProgress loadModernProgress(AppController& controller, const QString& code, int lessonCount) {
  // One bad record must not keep the course shut for good: the course starts afresh.
  LoadedModernProgress loaded;
  loaded.movedAsideTo = readCourseRecord(controller, modernProgressKey(code), [&](const QString& text) {
    // When parsing throws, the assignment never happens and the progress keeps its defaults: empty
    // lists and lesson 0.
    loaded.progress = parseModernProgress(text, lessonCount);
  });
  return loaded;
}

QFuture<bool> saveModernProgress(AppController& controller, const QString& code, const ModernProgress& progress) {
  const QString key = modernProgressKey(code);
  // The store is written before the signal goes out, so a throw from it leaves the change
  // unannounced. The signal does not wait for the returned future.
  QFuture<bool> written = controller.settings().setString(key, serializeModernProgress(progress));
  Q_EMIT notices(controller).settingChanged(key);
  return written;
}

// First joins letter and combining mark into one character, so that "e" followed by U+0301 equals
// a typed "é"; then drops the marks and evens out the blanks. Lower-casing comes first, because
// the joining knows only small letters.
QString normalizeDictation(const QString& text) {
  QString s = text.toLower().trimmed();
  QString composed;
  composed.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
    QChar joined;
    if (next == kAcute) {
      // The two strings run in parallel: the position of the plain vowel in one is that of its
      // accented form in the other. A letter outside them leaves `joined` null and is copied
      // unchanged, its mark following in the next round.
      const QString plain = QStringLiteral("aeiou"), marked = QString::fromUtf8("áéíóú");
      const qsizetype at = plain.indexOf(c);
      if (at >= 0) joined = marked.at(at);
    } else if (next == kDiaeresis && c == QLatin1Char('u')) {
      joined = QChar(0x00FC);
    } else if (next == kTilde && c == QLatin1Char('n')) {
      joined = QChar(0x00F1);
    }
    if (!joined.isNull()) {
      composed.append(joined);
      // Skips the combining mark, which is now part of the joined letter.
      ++i;
    } else {
      composed.append(c);
    }
  }
  static const QRegularExpression marks(QString::fromUtf8("[¿?¡!.,]"));
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  composed.remove(marks);
  // Must follow the removal of the marks, which can bring two blanks together: "hola , amigo"
  // first becomes "hola" and "amigo" with two blanks between, then one.
  composed.replace(blanks, QStringLiteral(" "));
  // A mark typed apart ("¡ Hola !") leaves a blank at an end once removed.
  return composed.trimmed();
}

QString foldCourseSearch(const QString& text) {
  QString s = text.toLower().trimmed();
  // Has to join the tilde pair to ñ so that both spellings of the letter match each other; the
  // steps below leave ñ alone, so "año" does not fold to "ano".
  s.replace(QStringLiteral("n") + kTilde, QString(QChar(0x00F1)));
  const QString marked = QString::fromUtf8("áéíóúü"), plain = QStringLiteral("aeiouu");
  for (qsizetype i = 0; i < marked.size(); ++i) s.replace(marked.at(i), plain.at(i));
  // Whatever acute or diaeresis is left stands as a separate character after its letter, so
  // removing it gives the same plain letter as the replacement above.
  s.remove(kAcute);
  s.remove(kDiaeresis);
  return s;
}

bool isPronunciationName(const QString& name) {
  // Anchored at both ends ("$" alone would let a trailing line break through); no
  // case-insensitive option: "ES_…" or upper-case digits are refused.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("(ms|id|es)_[a-f0-9]{20}\\.mp3")));
  return pattern.match(name).hasMatch();
}

// For example, (2, 5, 1, 3) gives "듣기 2/5 · 1/3회"; the numbers are shown as passed, so the caller
// counts from 1.
QString playingStatus(int index, int count, int repetition, int repetitions) {
  return QString::fromUtf8("듣기 %1/%2 · %3/%4회").arg(index).arg(count).arg(repetition).arg(repetitions);
}

QString pauseStatus(int seconds) { return QString::fromUtf8("따라 읽으세요 · %1초").arg(seconds); }

std::chrono::milliseconds pronunciationTimeout(qint64 durationMs, double speed) {
  // A recording of 1000 ms at speed 0.75 plays 1333.3 ms, rounded up to 1334, which gives a limit
  // of 16334 ms. The tiny subtraction keeps a floating-point remainder from pushing a whole result
  // up by one, and a speed of zero or less counts as 1.
  const double playing = std::ceil(static_cast<double>(durationMs) / (speed > 0 ? speed : 1.0) - 1e-9);
  return std::chrono::milliseconds(static_cast<qint64>(playing) + 15000);
}

QString speedLabel(double speed) {
  // Up to four significant digits without trailing zeros: 0.75 stays "0.75", while 1.0 comes out
  // as "1" and gets its ".0" on the next line.
  QString number = QString::number(speed, 'g', 4);
  if (!number.contains(QLatin1Char('.'))) number += QStringLiteral(".0");
  return QString::fromUtf8("속도 ") + number + QString::fromUtf8("배");
}

QStringList courseCategories(const ModernCourse& course) {
  // The first item is the same text matchingEntries takes as "no category filter"; the two must
  // change together.
  QStringList out{QString::fromUtf8("전체")};
  for (const ModernEntry& entry : course.entries)
    if (!out.contains(entry.category)) out << entry.category;
  return out;
}

// The result points into `course.entries`, so it is valid only while that course lives and its
// entries stay unchanged.
std::vector<const ModernEntry*> matchingEntries(const ModernCourse& course, const QStringList& favourites,
                                                const QString& query, const QString& category, bool favouritesOnly) {
  const QString folded = foldCourseSearch(query);
  const bool anyCategory = category == QString::fromUtf8("전체");
  std::vector<const ModernEntry*> out;
  for (const ModernEntry& entry : course.entries) {
    if (favouritesOnly && !favourites.contains(entry.word)) continue;
    if (!anyCategory && entry.category != category) continue;
    // Word and Korean meaning are searched as one folded text, so a query may match either;
    // "cancion" finds "canción". A query that folds to nothing lets every entry pass.
    if (!folded.isEmpty() && !foldCourseSearch(entry.word + QLatin1Char(' ') + entry.ko).contains(folded)) continue;
    out.push_back(&entry);
  }
  return out;
}

ModernCourseSession::ModernCourseSession(AppController& controller, QString code, ModernCourse course)
    : controller_(controller), code_(std::move(code)), course_(std::move(course)) {}

std::optional<QString> ModernCourseSession::restore() {
  LoadedModernProgress loaded = loadModernProgress(controller_, code_, lessonCount());
  progress_ = std::move(loaded.progress);
  // The restored lesson may differ from the one before, so the sentence index and the drill's
  // input must not carry over.
  resetDictation();
  if (!loaded.movedAsideTo) return std::nullopt;
  return QString::fromUtf8(kCourseRecordKeptAside);
}

std::optional<QString> ModernCourseSession::save() {
  // Set around the write because saveModernProgress emits settingChanged before returning; a
  // directly connected listener can ask saving() and recognise the session's own change.
  saving_ = true;
  std::optional<QString> failure;
  try {
    lastWrite_ = saveModernProgress(controller_, code_, progress_);
  } catch (const std::exception& error) {
    // What the learner set stays in memory and goes out with the next change.
    debugLog(QStringLiteral("학습 기록을 저장하지 못했습니다: ") + QString::fromUtf8(error.what()));
    failure = localize("학습 기록 저장에 실패했습니다.");
    lastWrite_ = QtFuture::makeReadyFuture(true);
  }
  saving_ = false;
  return failure;
}

// Returning to sentence 0 keeps the index valid for a newly chosen lesson, which may have fewer
// sentences; sentence() would throw on an index past the end.
void ModernCourseSession::resetDictation() {
  sentence_ = 0;
  dictation_.clear();
  feedback_.reset();
  exampleVisible_ = false;
}

std::optional<QString> ModernCourseSession::selectLesson(int index) {
  // An index outside the course goes to the nearest lesson: with 5 lessons, 7 selects 4.
  progress_.lesson = std::clamp(index, 0, lessonCount() - 1);
  resetDictation();
  return save();
}

std::optional<QString> ModernCourseSession::setDone(bool done) {
  const QString id = lesson().id;
  if (done && !progress_.done.contains(id)) progress_.done << id;
  if (!done) progress_.done.removeAll(id);
  return save();
}

std::optional<QString> ModernCourseSession::toggleStar(const QString& word) {
  // removeAll returns how many it removed; zero means the word was not starred, so it is added at
  // the end.
  if (!progress_.stars.removeAll(word)) progress_.stars << word;
  return save();
}

QStringList ModernCourseSession::practiceItems(bool favourites) const {
  QStringList items;
  if (!favourites) {
    for (const ModernExample& example : lesson().examples) items << example.text;
    return items;
  }
  // Walks the dictionary instead of the stars to get its order; a starred word that the dictionary
  // lacks is left out, and one with several entries appears once.
  for (const ModernEntry& entry : course_.entries)
    if (progress_.stars.contains(entry.word) && !items.contains(entry.word)) items << entry.word;
  return items;
}

QString ModernCourseSession::check() {
  // Both sides go through the same normal form, so "hola" is accepted for "¡Hola!", but a missing
  // accent still counts as a difference.
  feedback_ = QString::fromUtf8(normalizeDictation(dictation_) == normalizeDictation(sentence().text)
                                    ? "정확합니다!"
                                    : "예문과 다릅니다. 철자와 강세표를 확인하세요.");
  return *feedback_;
}

void ModernCourseSession::nextSentence() {
  const int count = static_cast<int>(lesson().examples.size());
  // Computed before the reset, which sets the index to 0. With 3 sentences, index 2 goes to (2 +
  // 1) % 3 = 0; the parser's refusal of lessons without examples keeps the divisor above zero.
  const int next = (sentence_ + 1) % count;
  resetDictation();
  sentence_ = next;
}

}  // namespace tarvene

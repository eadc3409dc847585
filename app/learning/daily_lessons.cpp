/*
 * Builds a day's lesson of seven words and one sentence from a bank of languages kept in JSON. A
 * base text and an optional extra text are merged key by key, then each language is checked and
 * either kept whole or dropped with a reason. The bank is read on a worker thread, and its result
 * is taken over by the loader object, which then announces it. A lesson's place in the lists
 * follows from the date alone, but a lesson already stored for that day and language takes
 * precedence. The remaining functions keep the learner's two language slots valid and supply the
 * month grid, labels and speech locales.
 */
#include "learning/daily_lessons.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/settings_store.h"
#include "learning/ancient_course.h"
#include "userdb/daily_lesson_store.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {

const QString kDailyCountKey = QStringLiteral("dailyLearningLanguageCount");
const QString kDailyLanguagesKey = QStringLiteral("dailyLearningLanguages");

// Both bounds are inclusive and count UTF-16 units. A minimum of 0 allows an empty text but still
// refuses a missing one.
bool bankTextIn(const QJsonValue& value, qsizetype min, qsizetype max) {
  if (!value.isString()) return false;
  const qsizetype n = value.toString().size();
  return n >= min && n <= max;
}

// The optional "meanings" object: interface language → text of `min`..`max` characters.
bool bankMeanings(const QJsonValue& value, qsizetype min, qsizetype max, std::map<QString, QString>& out) {
  // A missing object is valid and leaves the map empty. After a failure the map may hold the
  // entries read so far, which is harmless because the caller then gives up the whole language.
  if (value.isUndefined()) return true;
  if (!value.isObject()) return false;
  const QJsonObject o = value.toObject();
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (!bankTextIn(it.value(), min, max)) return false;
    out[it.key()] = it.value().toString();
  }
  return true;
}

// JSON has a single number type, so 3 and 3.0 both pass while 3.5 and "3" do not.
bool bankInteger(const QJsonValue& value) {
  if (!value.isDouble()) return false;
  const double d = value.toDouble();
  return d == static_cast<double>(static_cast<qint64>(d));
}

// The language's entry as a lesson needs it, or the reason it cannot give one.
std::optional<DailyBankLanguage> readBankLanguage(const QString& code, const QJsonObject& entry, QString* why) {
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{2,3}")));
  if (!shape.match(code).hasMatch()) {
    *why = QStringLiteral("언어 코드가 두세 글자 소문자가 아님");
    return std::nullopt;
  }
  DailyBankLanguage language;
  language.code = code;
  std::set<QString> seen;
  const QJsonArray words = entry.value(QLatin1String("words")).toArray();
  // One malformed word drops the whole language rather than just that word. The number in the
  // reason counts from 0.
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QJsonObject w = words.at(i).toObject();
    const QJsonValue difficulty = w.value(QLatin1String("difficulty"));
    const QJsonValue frequency = w.value(QLatin1String("frequency"));
    if (!bankTextIn(w.value(QLatin1String("word")), 1, 120) || !bankTextIn(w.value(QLatin1String("reading")), 0, 300) ||
        !bankTextIn(w.value(QLatin1String("meaning")), 1, 2000) ||
        (!difficulty.isUndefined() && !bankInteger(difficulty)) ||
        (!frequency.isUndefined() && !bankInteger(frequency))) {
      *why = QStringLiteral("단어 %1번이 형식에 맞지 않음").arg(i);
      return std::nullopt;
    }
    // A word without a difficulty gets 2, and one without a frequency gets 0.
    DailyBankWord word{w.value(QLatin1String("word")).toString(), w.value(QLatin1String("reading")).toString(),
                       w.value(QLatin1String("meaning")).toString(), difficulty.toInt(2), frequency.toInt(0), {}};
    if (!bankMeanings(w.value(QLatin1String("meanings")), 1, 2000, word.meanings)) {
      *why = QStringLiteral("단어 %1번이 형식에 맞지 않음").arg(i);
      return std::nullopt;
    }
    // A lesson is seven neighbours of the list: any repeat could put one word twice into a day.
    if (!seen.insert(word.word).second) {
      *why = QStringLiteral("단어 \"%1\"이(가) 두 번 있음").arg(word.word);
      return std::nullopt;
    }
    language.words.push_back(std::move(word));
  }
  // Lessons wrap around the end of the list. With at least seven distinct words, seven neighbours
  // stay distinct even across the wrap; with five, the sixth would repeat the first. A missing
  // "words" reads as an empty array and ends here too.
  if (language.words.size() < 7) {
    *why = QStringLiteral("단어가 7개보다 적음");
    return std::nullopt;
  }
  const QJsonArray sentences = entry.value(QLatin1String("sentences")).toArray();
  for (qsizetype i = 0; i < sentences.size(); ++i) {
    const QJsonObject s = sentences.at(i).toObject();
    const QJsonArray ref = s.value(QLatin1String("ref")).toArray();
    // Exactly three whole numbers: book 1 to 66, then chapter and verse from 1 up. The upper ends
    // of chapter and verse are not checked. The size test comes first, so the later reads have
    // their elements.
    const bool refValid = ref.size() == 3 && bankInteger(ref.at(0)) && bankInteger(ref.at(1)) &&
                          bankInteger(ref.at(2)) && ref.at(0).toInt() >= 1 && ref.at(0).toInt() <= 66 &&
                          ref.at(1).toInt() >= 1 && ref.at(2).toInt() >= 1;
    if (!bankTextIn(s.value(QLatin1String("text")), 1, 4000) ||
        !bankTextIn(s.value(QLatin1String("meaning")), 0, 4000) || !refValid) {
      *why = QStringLiteral("문장 %1번이 형식에 맞지 않음").arg(i);
      return std::nullopt;
    }
    DailyBankSentence sentence{s.value(QLatin1String("text")).toString(), s.value(QLatin1String("meaning")).toString(),
                               ref.at(0).toInt(), ref.at(1).toInt(), ref.at(2).toInt(), {}};
    if (!bankMeanings(s.value(QLatin1String("meanings")), 0, 4000, sentence.meanings)) {
      *why = QStringLiteral("문장 %1번이 형식에 맞지 않음").arg(i);
      return std::nullopt;
    }
    language.sentences.push_back(std::move(sentence));
  }
  // The lesson takes the day number modulo the sentence count, so an empty list would divide by
  // zero.
  if (language.sentences.empty()) {
    *why = QStringLiteral("문장이 없음");
    return std::nullopt;
  }
  return language;
}

// The meaning in the interface language where the bank has one; none for a
// lesson in the interface's own language; else the stored one.
QString dailyMeaningShown(const std::map<QString, QString>* meanings, const QString& language, const QString& ui,
                          const QString& stored) {
  // A translation that is present wins even when it is empty, which sentences allow; the stored
  // text is then not shown.
  if (meanings)
    if (const auto it = meanings->find(ui); it != meanings->end()) return it->second;
  return language == ui ? QString() : stored;
}

// The % operator keeps the sign of the dividend, so dates before day 0 would give negative
// indexes. With size 10, -7 % 10 is -7, and adding 10 gives 3. The size must be above zero.
qint64 dailyFloorMod(qint64 value, qint64 size) { return ((value % size) + size) % size; }

}  // namespace

// The pointer leads into the bank's own list, so it must not be kept longer than the bank.
const DailyBankLanguage* DailyBank::language(const QString& code) const {
  for (const DailyBankLanguage& l : languages)
    if (l.code == code) return &l;
  return nullptr;
}

namespace {

// The top-level keys of a JSON object in the order its text lists them
// (QJsonObject keeps them sorted; the bank's language order is the file's).
QStringList keysInTextOrder(const QByteArray& text, const QJsonObject& object) {
  // Expects text that has already parsed as an object, so brackets and quotes are known to
  // balance. In {"en":{"words":[]},"zh":{}} the scan finds "en" and "zh" at depth 1 and passes
  // over "words" at depth 2. Working on bytes is sound because no byte of a multi-byte UTF-8
  // character equals a quote, bracket or backslash.
  QStringList keys;
  int depth = 0;
  bool inString = false, escaped = false;
  qsizetype start = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text.at(i);
    // Inside a string, brackets must not change the depth, and a quote after a backslash does not
    // end it.
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
        // A string at depth 1 followed by a colon is a key.
        qsizetype j = i + 1;
        while (j < text.size() && QChar::isSpace(uchar(text.at(j)))) ++j;
        // The colon tells a key from a string value at the same depth, which is followed by a
        // comma or the closing brace.
        if (depth == 1 && j < text.size() && text.at(j) == ':') {
          // The slice still has its quotes and escapes. Wrapped in brackets it is a small JSON
          // document, so the parser decodes it and the name matches the one in the object.
          const QJsonDocument key = QJsonDocument::fromJson("[" + text.mid(start, i - start + 1) + "]");
          const QString name = key.array().at(0).toString();
          // A key written twice is listed once, at its first place.
          if (object.contains(name) && !keys.contains(name)) keys << name;
        }
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      start = i;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return keys;
}

// The object and its key order, or none with the reason.
std::optional<std::pair<QJsonObject, QStringList>> decodeBankText(const QByteArray& text, QString* why) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    *why = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object");
    return std::nullopt;
  }
  return std::pair{document.object(), keysInTextOrder(text, document.object())};
}

}  // namespace

// A base that cannot be parsed throws, whereas an extra text that cannot be parsed counts as
// absent and the base is used alone.
DailyBankDocument mergeDailyBankTexts(const QByteArray& baseText, const std::optional<QByteArray>& extraText) {
  QString why;
  const auto base = decodeBankText(baseText, &why);
  if (!base) throw std::runtime_error("daily_bank.json: " + why.toStdString());
  const auto extra = extraText ? decodeBankText(*extraText, &why) : std::nullopt;
  DailyBankDocument document{base->first, base->second};
  if (extra) {
    for (const QString& key : extra->second) {
      // The extra entry replaces the base entry as a whole; word lists are not joined. A replaced
      // key keeps its place and a new one goes to the end: base en, zh with extra zh, ko gives en,
      // zh, ko. The test must come before the insert, or no new key would reach the order.
      if (!document.merged.contains(key)) document.order << key;
      document.merged.insert(key, extra->first.value(key));
    }
  }
  return document;
}

DailyBankDocument readDailyBankDocument(const QString& folder) {
  QFile base(QDir(folder).filePath(QStringLiteral("daily_bank.json")));
  if (!base.open(QIODevice::ReadOnly)) throw std::runtime_error("daily_bank.json: " + base.errorString().toStdString());
  const QByteArray baseText = base.readAll();
  QFile extraFile(QDir(folder).filePath(QStringLiteral("daily_bank_extra.json")));
  std::optional<QByteArray> extraText;
  // A missing extra file is normal and leaves the optional empty.
  if (extraFile.open(QIODevice::ReadOnly)) extraText = extraFile.readAll();
  return mergeDailyBankTexts(baseText, extraText);
}

namespace {

DailyBank bankFromDocument(const DailyBankDocument& document, QStringList* dropped) {
  DailyBank bank;
  // The extra file's "version" replaced the base's, as a member of its own.
  const QJsonValue version = document.merged.value(QLatin1String("version"));
  // A version that is missing or not a whole number counts as 1.
  bank.version = bankInteger(version) ? static_cast<qint64>(version.toDouble()) : 1;
  for (const QString& key : document.order) {
    const QJsonValue value = document.merged.value(key);
    // Members that are not objects are passed over without an entry in the dropped list.
    if (key == QLatin1String("version") || !value.isObject()) continue;
    QString fault;
    if (auto language = readBankLanguage(key, value.toObject(), &fault)) {
      bank.languages.push_back(std::move(*language));
    } else if (dropped) {
      dropped->append(QStringLiteral("%1: %2").arg(key, fault));
    }
  }
  return bank;
}

}  // namespace

DailyBank mergeDailyBank(const QByteArray& baseText, const std::optional<QByteArray>& extraText, QStringList* dropped) {
  return bankFromDocument(mergeDailyBankTexts(baseText, extraText), dropped);
}

DailyBank readDailyBank(const QString& folder) {
  QStringList dropped;
  DailyBank bank = bankFromDocument(readDailyBankDocument(folder), &dropped);
  for (const QString& line : dropped) debugLog(QStringLiteral("오늘의 단어 자료에서 뺀 언어: ") + line);
  return bank;
}

QString dailyWordMeaningIn(const DailyBank* bank, const QString& language, const QString& ui, const QString& word,
                           const QString& stored) {
  // The bank may be null; the meaning then comes from the stored text, or is empty for a lesson in
  // the interface language.
  const DailyBankLanguage* entry = bank ? bank->language(language) : nullptr;
  const auto found = entry ? std::find_if(entry->words.begin(), entry->words.end(),
                                          [&](const DailyBankWord& w) { return w.word == word; })
                           : std::vector<DailyBankWord>::const_iterator();
  // The entry is tested first, so the placeholder iterator is never compared when there is no
  // entry.
  return dailyMeaningShown(entry && found != entry->words.end() ? &found->meanings : nullptr, language, ui, stored);
}

QString dailySentenceMeaningIn(const DailyBank* bank, const QString& language, const QString& ui,
                               const QString& sentence, const QString& stored) {
  const DailyBankLanguage* entry = bank ? bank->language(language) : nullptr;
  // Sentences are not checked for repeats when the bank is read, so the first one with this text
  // decides.
  const auto found = entry ? std::find_if(entry->sentences.begin(), entry->sentences.end(),
                                          [&](const DailyBankSentence& s) { return s.text == sentence; })
                           : std::vector<DailyBankSentence>::const_iterator();
  return dailyMeaningShown(entry && found != entry->sentences.end() ? &found->meanings : nullptr, language, ui,
                           stored);
}

QStringList bankLanguages(const DailyBank& bank) {
  QStringList out;
  for (const DailyBankLanguage& l : bank.languages) out << l.code;
  return out;
}

// 1 January 2026 is day 0; earlier dates are negative.
qint64 dailyDayNumber(const QDate& date) { return QDate(2026, 1, 1).daysTo(date); }

// The same bank, date and language always give the same lesson. On 3 January 2026 the day number
// is 2, so with ten words the positions 14 to 20 become 4 to 9 and then 0, and the sentence is
// number 2 modulo the sentence count.
DailyLesson buildDailyLesson(const DailyBank& bank, const QDate& date, const QString& language) {
  const DailyBankLanguage* entry = bank.language(language);
  if (!entry) throw std::invalid_argument("the daily bank has no language " + language.toStdString());
  const qint64 d = dailyDayNumber(date);
  const auto words = static_cast<qint64>(entry->words.size());
  const auto sentences = static_cast<qint64>(entry->sentences.size());
  DailyLesson lesson;
  lesson.date = formatIsoDate(date);
  lesson.language = language;
  for (qint64 j = 0; j < 7; ++j) {
    const DailyBankWord& w = entry->words[static_cast<size_t>(dailyFloorMod(7 * d + j, words))];
    lesson.words.push_back({w.word, w.reading, w.meaning});
  }
  const DailyBankSentence& s = entry->sentences[static_cast<size_t>(dailyFloorMod(d, sentences))];
  lesson.sentence = s.text;
  lesson.meaning = s.meaning;
  lesson.ref = {s.book, s.chapter, s.verse};
  lesson.bankVersion = bank.version;
  return lesson;
}

DailyLesson dailyLessonFor(AppController& controller, const DailyBank& bank, const QDate& date,
                           const QString& language) {
  UserDatabase& db = *controller.userDatabase;
  const QString day = formatIsoDate(date);
  try {
    // A stored lesson is returned unchanged, so a newer bank does not alter a day that was already
    // saved.
    if (auto stored = readDailyLesson(db, day, language)) return *stored;
  } catch (const FormatError& e) {
    debugLog(QStringLiteral("%1 %2 오늘의 단어를 읽지 못해 새로 만들어 보여 줍니다: %3")
                 .arg(day, language, QString::fromUtf8(e.what())));
    // The rebuilt lesson is shown but not inserted, so the unreadable record stays as it is and no
    // sync is scheduled. The next call for this day rebuilds it again.
    return buildDailyLesson(bank, date, language);
  } catch (const TypeError& e) {
    debugLog(QStringLiteral("%1 %2 오늘의 단어를 읽지 못해 새로 만들어 보여 줍니다: %3")
                 .arg(day, language, QString::fromUtf8(e.what())));
    return buildDailyLesson(bank, date, language);
  }
  DailyLesson lesson = buildDailyLesson(bank, date, language);
  // Reached only when nothing was stored for this day and language. The sync is scheduled after
  // the insert so that there is something new to carry.
  db.insertDailyLesson(lesson);
  controller.scheduleSync();
  return lesson;
}

// ---- the one load ----

struct DailyBankLoad::Outcome {
  // Carries the result from the worker to the loader: a bank on success, otherwise null with the
  // reason in error.
  std::shared_ptr<const DailyBank> bank;
  QString error;
};

DailyBankLoad::DailyBankLoad(std::function<QString()> folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

DailyBankLoad::~DailyBankLoad() {
  // Waits for a read that is still running, so the worker does not outlive this object.
  if (watcher_) watcher_->waitForFinished();
}

DailyBankLoad& DailyBankLoad::shared() {
  static DailyBankLoad load([] { return courseAssetsFolder(); });
  return load;
}

void DailyBankLoad::request() {
  // Nothing happens while a read runs or once a bank is held. After a failure both pointers are
  // null, so a further request tries again.
  if (watcher_ || bank_) return;
  ++reads_;
  watcher_ = new QFutureWatcher<std::shared_ptr<Outcome>>(this);
  // Connected before the future is set, so that a read which ends at once is not missed. With this
  // object as context, finish() runs on its thread, not on the worker's.
  connect(watcher_, &QFutureWatcherBase::finished, this, [this] { finish(); });
  // The folder is determined here, on the calling thread; the worker receives its own copy and
  // touches no member.
  watcher_->setFuture(QtConcurrent::run([folder = folder_()] {
    auto outcome = std::make_shared<Outcome>();
    try {
      outcome->bank = std::make_shared<const DailyBank>(readDailyBank(folder));
    } catch (const std::exception& e) {
      outcome->error = QString::fromUtf8(e.what());
    }
    return outcome;
  }));
}

void DailyBankLoad::collectIfDone() {
  // Asks the future itself, because the watcher's signal arrives only through the event loop. A
  // caller can thus take a completed result without returning to the loop first.
  if (watcher_ && watcher_->future().isFinished()) finish();
}

void DailyBankLoad::finish() {
  // Both the signal and collectIfDone() lead here; whichever comes second finds no watcher and
  // leaves.
  if (!watcher_) return;
  // The watcher's own announcement, still queued, is dropped with it.
  watcher_->disconnect(this);
  const std::shared_ptr<Outcome> outcome = watcher_->future().result();
  // Deleted later because this may be running inside the watcher's own signal.
  watcher_->deleteLater();
  watcher_ = nullptr;
  if (outcome->bank) {
    bank_ = outcome->bank;
    error_.reset();
  } else {
    error_ = outcome->error;
    debugLog(QStringLiteral("오늘의 단어 자료를 읽지 못했습니다: ") + outcome->error);
  }
  // Emitted last, when the members are settled, so a listener sees the outcome and may call
  // request() again after a failure.
  Q_EMIT finished();
}

// ---- the language choice ----

DailyLanguageChoice loadDailyLanguages(AppController& controller) {
  DailyLanguageChoice choice;
  const SettingsStore& s = controller.settings();
  // Any stored number other than 1, or none at all, means two languages.
  choice.count = s.getInt(kDailyCountKey).value_or(2) == 1 ? 1 : 2;
  const QStringList stored = s.getStringList(kDailyLanguagesKey).value_or(QStringList{});
  // Slots are filled separately: a stored list holding just "ja" gives "ja" and "zh".
  choice.languages[0] = stored.size() >= 1 ? stored.at(0) : QStringLiteral("en");
  choice.languages[1] = stored.size() >= 2 ? stored.at(1) : QStringLiteral("zh");
  return choice;
}

void saveDailyLanguages(AppController& controller, const DailyLanguageChoice& choice) {
  controller.settings().setInt(kDailyCountKey, choice.count);
  // Both slots are saved even when the count is 1, so the second choice is still there when the
  // learner returns to two.
  controller.settings().setStringList(kDailyLanguagesKey, {choice.languages[0], choice.languages[1]});
}

void normalizeDailyLanguages(DailyLanguageChoice& choice, const QStringList& languages) {
  // With no languages to choose from, the choice is left as it is.
  if (languages.isEmpty()) return;
  for (int slot = 0; slot < 2; ++slot) {
    QString& code = choice.languages[static_cast<size_t>(slot)];
    // An unknown code takes the language at its slot's own position, or the first one if the list
    // is too short.
    if (!languages.contains(code)) code = languages.size() > slot ? languages.at(slot) : languages.at(0);
  }
  // The replacement above can produce a pair of equals: with ja, en on offer, "en" and an unknown
  // code become en, en. The first slot is kept and the second takes the first different language,
  // here ja. With a single language both slots stay equal.
  if (choice.languages[0] == choice.languages[1] && languages.size() >= 2) {
    for (const QString& code : languages) {
      if (code != choice.languages[0]) {
        choice.languages[1] = code;
        break;
      }
    }
  }
}

void chooseDailyLanguage(DailyLanguageChoice& choice, int slot, const QString& code) {
  QString& mine = choice.languages[static_cast<size_t>(slot)];
  QString& other = choice.languages[static_cast<size_t>(1 - slot)];
  // Picking the language of the other slot swaps the two, so they stay distinct: from en, zh,
  // choosing zh for slot 0 gives zh, en. The slot must be 0 or 1.
  if (other == code) other = mine;
  mine = code;
}

DailyMonthGrid dailyMonthGrid(const QDate& anyDayOfMonth) {
  const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
  DailyMonthGrid grid;
  grid.blanks = first.dayOfWeek() - 1;  // Monday = 1 … Sunday = 7
  grid.days = first.daysInMonth();
  // Adding 6 rounds up to whole weeks. February 2026 starts on a Sunday, so 6 blanks and 28 days
  // make 34 cells and 5 rows.
  grid.rows = (grid.blanks + grid.days + 6) / 7;
  return grid;
}

QString dailyLanguageLabel(const QString& code) {
  static const std::pair<const char*, const char*> labels[] = {
      {"ko", "한국어"},           {"en", "English"}, {"zh", "中文"},      {"ja", "日本語"}, {"ms", "Bahasa Melayu"},
      {"id", "Bahasa Indonesia"}, {"es", "Español"}, {"grc", "Ἑλληνική"}, {"hbo", "עברית"}};
  for (const auto& [c, label] : labels)
    if (code == QLatin1String(c)) return QString::fromUtf8(label);
  // A code without a label is shown as it is.
  return code;
}

QString dailySpeechLocale(const QString& code) {
  // Ancient Greek and Hebrew are given the modern locales of Greece and Israel. An unlisted code
  // is returned unchanged.
  static const std::pair<const char*, const char*> locales[] = {{"ko", "ko-KR"}, {"en", "en-US"},  {"zh", "zh-Hans"},
                                                                {"ja", "ja-JP"}, {"ms", "ms-MY"},  {"id", "id-ID"},
                                                                {"es", "es-ES"}, {"grc", "el-GR"}, {"hbo", "he-IL"}};
  for (const auto& [c, locale] : locales)
    if (code == QLatin1String(c)) return QString::fromLatin1(locale);
  return code;
}

}  // namespace tarvene

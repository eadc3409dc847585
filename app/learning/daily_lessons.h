#pragma once
// The word and sentence of the day: the packaged lesson bank (a base file and
// an optional file of additions, merged and checked once per process), the
// lesson of a day built from it (seven words and one sentence per language),
// and the lesson fixed in the user database the first time it is shown, so a
// date keeps its lesson across bank updates and across synchronised computers.
#include <QByteArray>
#include <QDate>
#include <QFutureWatcher>
#include <QObject>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "userdb/learning_records.h"

namespace tarvene {

class AppController;

// `meaning` is the one a lesson stores; `meanings` the bank's own by interface
// language ("en", "zh", "ko"), shown in that interface instead.
struct DailyBankWord {
  QString word, reading, meaning;
  int difficulty = 2;
  int frequency = 0;
  std::map<QString, QString> meanings;
};

struct DailyBankSentence {
  QString text, meaning;
  int book = 0, chapter = 0, verse = 0;
  std::map<QString, QString> meanings;
};

struct DailyBankLanguage {
  QString code;
  std::vector<DailyBankWord> words;          // at least seven, pairwise different
  std::vector<DailyBankSentence> sentences;  // at least one
};

// The merged bank, read-only once loaded. Only languages that can give a
// lesson a stored lesson accepts are kept; the others were dropped at load.
struct DailyBank {
  qint64 version = 1;
  std::vector<DailyBankLanguage> languages;  // base order, then the extra file's new ones
  const DailyBankLanguage* language(const QString& code) const;
};

// The two bank files as one document: the base one's members, each the extra
// one names replaced whole, its new ones after them (`order`: the members' keys
// in that order, as the files write them). Throws std::runtime_error when the
// base text is not a JSON object; an extra text that is not one is ignored.
struct DailyBankDocument {
  QJsonObject merged;
  QStringList order;
};
DailyBankDocument mergeDailyBankTexts(const QByteArray& baseText, const std::optional<QByteArray>& extraText);
// The same from daily_bank.json and daily_bank_extra.json in the folder; also
// throws when the base file cannot be read (an unreadable extra file is ignored).
DailyBankDocument readDailyBankDocument(const QString& folder);

// The two bank files' texts: the base one merged with the extra one
// (a language the extra names replaces the base's whole entry in its place; a
// new one follows), "version" the extra's, else the base's, else 1. Each
// language is checked against the bounds a stored lesson must meet; a language
// that breaks one is left out and `dropped` gets a line saying why.
// Throws std::runtime_error when the base text is not a JSON object; an extra
// text that is not one is ignored.
DailyBank mergeDailyBank(const QByteArray& baseText, const std::optional<QByteArray>& extraText,
                         QStringList* dropped = nullptr);
// Reads daily_bank.json and daily_bank_extra.json from the folder. Throws
// std::runtime_error when the base file cannot be read or is not a JSON
// object; an unreadable extra file is ignored. Dropped languages are logged.
DailyBank readDailyBank(const QString& folder);

QStringList bankLanguages(const DailyBank& bank);

// What a lesson's word (or sentence, by its text) shows as its meaning in the
// interface language `ui`: the bank's meaning in that language; none (empty)
// for a lesson in the interface's own language, which needs no translation;
// else the lesson's stored meaning (a bank without the word, or without a
// meaning in that language).
QString dailyWordMeaningIn(const DailyBank* bank, const QString& language, const QString& ui, const QString& word,
                           const QString& stored);
QString dailySentenceMeaningIn(const DailyBank* bank, const QString& language, const QString& ui,
                               const QString& sentence, const QString& stored);

// Days from 2026-01-01 to the date, counted on calendar dates (negative before).
qint64 dailyDayNumber(const QDate& date);
// Day d takes sentence d mod |S| and words (7d + j) mod |W|, j = 0..6. Throws
// std::invalid_argument for a language the bank does not hold.
DailyLesson buildDailyLesson(const DailyBank& bank, const QDate& date, const QString& language);

// The lesson of the date: the stored one exactly as stored, else one built now,
// stored at once (never replacing a stored one) and followed by a sync. A
// stored lesson that cannot be read is logged and a freshly built one is shown
// in its place without storing it (the row stays for what repairs it).
DailyLesson dailyLessonFor(AppController& controller, const DailyBank& bank, const QDate& date,
                           const QString& language);

// The one load of the bank per process: the first request reads the files on
// a worker, later ones get the same pending or finished result; a failed load
// is forgotten, so the next request reads again.
class DailyBankLoad : public QObject {
  Q_OBJECT
 public:
  // Reads the files of the folder `folder` names at each start.
  explicit DailyBankLoad(std::function<QString()> folder, QObject* parent = nullptr);
  ~DailyBankLoad() override;
  // The program's: the learning assets beside it.
  static DailyBankLoad& shared();

  // Starts the read unless one runs or a bank is loaded.
  void request();
  // Takes the result of a read that has ended but not yet been announced, so
  // that a page made now draws the bank at once instead of once more when the
  // announcement comes (the start reads the bank ahead, while the window is
  // made). Emits finished() as the announcement would; no-op otherwise.
  void collectIfDone();
  bool loading() const { return watcher_ != nullptr; }
  const std::shared_ptr<const DailyBank>& bank() const { return bank_; }
  // The last failure's text while no bank is loaded.
  const std::optional<QString>& error() const { return error_; }
  // How many times the files were read (tests).
  int reads() const { return reads_; }

 Q_SIGNALS:
  // A read ended: bank() or error() holds its result.
  void finished();

 private:
  struct Outcome;
  void finish();
  std::function<QString()> folder_;
  QFutureWatcher<std::shared_ptr<Outcome>>* watcher_ = nullptr;
  std::shared_ptr<const DailyBank> bank_;
  std::optional<QString> error_;
  int reads_ = 0;
};

// The page's language choice: one or two cards, a language per card slot.
struct DailyLanguageChoice {
  int count = 2;
  std::array<QString, 2> languages{QStringLiteral("en"), QStringLiteral("zh")};
  bool operator==(const DailyLanguageChoice&) const = default;
};
// dailyLearningLanguageCount (1 means one card) and dailyLearningLanguages.
DailyLanguageChoice loadDailyLanguages(AppController& controller);
void saveDailyLanguages(AppController& controller, const DailyLanguageChoice& choice);
// Fits the two slots to the bank's languages (not saved): a slot whose
// language the bank lacks takes the bank's language of its place (else the
// first); two equal slots are parted when the bank has two languages.
void normalizeDailyLanguages(DailyLanguageChoice& choice, const QStringList& bankLanguages);
// Slot `slot` takes `code`; when the other slot held it, the two swap.
void chooseDailyLanguage(DailyLanguageChoice& choice, int slot, const QString& code);

// The month calendar, Monday first: blank cells before day 1 and the rows.
struct DailyMonthGrid {
  int blanks = 0;
  int days = 0;
  int rows = 0;
};
DailyMonthGrid dailyMonthGrid(const QDate& anyDayOfMonth);

// Labels of the page's language codes (the code itself when unknown) and the
// locale read-aloud is given for them.
QString dailyLanguageLabel(const QString& code);
QString dailySpeechLocale(const QString& code);

}  // namespace tarvene

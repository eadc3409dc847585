// The lesson bank of the word and sentence of the day (merge and checks), the
// lesson of a day built from it, the lesson fixed in the user database, the
// one shared load, the language choice and the month grid.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/settings_store.h"
#include "learning/daily_lessons.h"
#include "support/test_support.h"
#include "userdb/daily_lesson_store.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// A language entry of `words` words "<prefix>0" … and `sentences` sentences "s0" …
QJsonObject dailyTestLanguage(int words, int sentences, const QString& prefix = QStringLiteral("w")) {
  QJsonArray w, s;
  for (int i = 0; i < words; ++i)
    w.append(QJsonObject{{"word", prefix + QString::number(i)}, {"reading", "r"}, {"meaning", "m"}});
  for (int i = 0; i < sentences; ++i)
    s.append(QJsonObject{{"text", QStringLiteral("s%1").arg(i)}, {"meaning", "뜻"}, {"ref", QJsonArray{43, 3, i + 1}}});
  return QJsonObject{{"words", w}, {"sentences", s}};
}

QByteArray dailyTestText(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

TEST(DailyBank, TheExtraFileReplacesWholeLanguagesInPlaceAndAddsNewOnesAfter) {
  // Written by hand so the key order is the text's, not QJsonObject's sorted one.
  const QByteArray base = R"({"version": 3, "zh": )" + dailyTestText(dailyTestLanguage(8, 2, "z")) + R"(, "en": )" +
                          dailyTestText(dailyTestLanguage(10, 3)) + "}";
  const QByteArray extra = R"({"ja": )" + dailyTestText(dailyTestLanguage(7, 1, "j")) + R"(, "en": )" +
                           dailyTestText(dailyTestLanguage(9, 1, "e")) + "}";
  const DailyBank merged = mergeDailyBank(base, extra);
  EXPECT_EQ(bankLanguages(merged), (QStringList{"zh", "en", "ja"}));
  ASSERT_NE(merged.language("en"), nullptr);
  EXPECT_EQ(merged.language("en")->words.size(), 9u);  // the extra's list, not a mix
  EXPECT_EQ(merged.language("en")->words[0].word, "e0");
  EXPECT_EQ(merged.language("en")->sentences.size(), 1u);
  EXPECT_EQ(merged.version, 3);  // the extra has none
}

TEST(DailyBank, VersionComesFromTheExtraThenTheBaseThenOne) {
  const QByteArray en = dailyTestText(dailyTestLanguage(7, 1));
  const struct {
    const char* base;
    std::optional<QByteArray> extra;
    qint64 version;
  } cases[] = {
      {R"({"version": 4, "en": %1})", QByteArray(R"({"version": 6})"), 6},
      {R"({"version": 4, "en": %1})", std::nullopt, 4},
      {R"({"version": 4, "en": %1})", QByteArray("not json"), 4},  // a broken extra is ignored
      {R"({"version": 4, "en": %1})", QByteArray("[1, 2]"), 4},    // so is one that is no object
      {R"({"en": %1})", QByteArray("{}"), 1},
      {R"({"version": "2", "en": %1})", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    const DailyBank bank = mergeDailyBank(QString::fromLatin1(c.base).arg(QString::fromUtf8(en)).toUtf8(), c.extra);
    EXPECT_EQ(bank.version, c.version);
    EXPECT_EQ(bankLanguages(bank), QStringList{"en"});
  }
  EXPECT_THROW(mergeDailyBank("[]", std::nullopt), std::runtime_error);
  EXPECT_THROW(mergeDailyBank("{", std::nullopt), std::runtime_error);
}

// A language that could not give a lesson a stored lesson accepts is left out
// at load, with a reason: before, a list without sentences divided by zero and
// one with fewer than seven different words gave lessons no later read accepted.
TEST(DailyBank, LanguagesThatCannotGiveAValidLessonAreDroppedWithAReason) {
  QJsonObject repeated = dailyTestLanguage(8, 1);
  QJsonArray words = repeated["words"].toArray();
  words.append(QJsonObject{{"word", "w3"}, {"reading", ""}, {"meaning", "again"}});
  repeated["words"] = words;
  QJsonObject longWord = dailyTestLanguage(7, 1);
  words = longWord["words"].toArray();
  words[0] = QJsonObject{{"word", QString(121, QLatin1Char('x'))}, {"reading", ""}, {"meaning", "m"}};
  longWord["words"] = words;
  QJsonObject badRef = dailyTestLanguage(7, 1);
  badRef["sentences"] = QJsonArray{QJsonObject{{"text", "t"}, {"meaning", ""}, {"ref", QJsonArray{67, 1, 1}}}};
  const QJsonObject base{{"version", 1},
                         {"en", dailyTestLanguage(7, 1)},
                         {"es", dailyTestLanguage(7, 0)},
                         {"ja", dailyTestLanguage(6, 3)},
                         {"ko", repeated},
                         {"ms", longWord},
                         {"id", badRef},
                         {"Zh", dailyTestLanguage(7, 1)},
                         {"credit", "not a language"}};
  QStringList dropped;
  const DailyBank bank = mergeDailyBank(dailyTestText(base), std::nullopt, &dropped);
  EXPECT_EQ(bankLanguages(bank), QStringList{"en"});
  EXPECT_EQ(dropped.size(), 6) << dropped.join('\n').toStdString();
  for (const char* code : {"es", "ja", "ko", "ms", "id", "Zh"})
    EXPECT_EQ(dropped.filter(QRegularExpression(QStringLiteral("^%1: ").arg(code))).size(), 1) << code;
}

// A word or sentence shows the bank's meaning in the interface language, none in the language it is in,
// else the lesson's stored one; a "meanings" that is not an object of texts drops the language.
TEST(DailyBank, MeaningsFollowTheInterfaceLanguage) {
  QJsonObject zh = dailyTestLanguage(7, 1);
  QJsonArray words = zh["words"].toArray();
  words[0] = QJsonObject{{"word", "神"},
                         {"reading", "shén"},
                         {"meaning", "하나님 (God)"},
                         {"meanings", QJsonObject{{"ko", "하나님 (God)"}, {"en", "God; deity"}}}};
  zh["words"] = words;
  zh["sentences"] = QJsonArray{QJsonObject{{"text", "神就是爱。"},
                                           {"meaning", "하나님은 사랑이시다."},
                                           {"meanings", QJsonObject{{"en", "God is love."}}},
                                           {"ref", QJsonArray{62, 4, 8}}}};
  QJsonObject broken = dailyTestLanguage(7, 1);
  words = broken["words"].toArray();
  words[1] = QJsonObject{{"word", "x"}, {"reading", ""}, {"meaning", "m"}, {"meanings", QJsonObject{{"en", 3}}}};
  broken["words"] = words;
  QStringList dropped;
  const DailyBank bank = mergeDailyBank(dailyTestText({{"zh", zh}, {"en", broken}}), std::nullopt, &dropped);
  EXPECT_EQ(bankLanguages(bank), QStringList{"zh"});
  EXPECT_EQ(dropped.size(), 1);
  const struct {
    const char* ui;
    const char* word;
    const char* wordShown;
    const char* sentenceShown;
  } cases[] = {
      {"en", "神", "God; deity", "God is love."},
      {"ko", "神", "하나님 (God)", "하나님은 사랑이시다."},  // the sentence's stored meaning: no "ko" in the bank
      {"zh", "神", "", ""},                             // the lesson's own language
      {"en", "w3", "stored", "God is love."},            // a word without meanings keeps the stored one
      {"en", "gone", "stored", "God is love."},          // a word the bank no longer has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ui) + " " + c.word);
    const QString stored = QString::fromUtf8(c.word) == QStringLiteral("神") ? QStringLiteral("하나님 (God)")
                                                                             : QStringLiteral("stored");
    EXPECT_EQ(dailyWordMeaningIn(&bank, "zh", c.ui, QString::fromUtf8(c.word), stored), QString::fromUtf8(c.wordShown));
    EXPECT_EQ(dailySentenceMeaningIn(&bank, "zh", c.ui, QStringLiteral("神就是爱。"), QStringLiteral("하나님은 사랑이시다.")),
              QString::fromUtf8(c.sentenceShown));
  }
  EXPECT_EQ(dailyWordMeaningIn(nullptr, "zh", "en", "神", "stored"), "stored") << "no bank loaded";
}

TEST(DailyBank, DayNumbersCountCalendarDaysFromTheFirstOfJanuary2026) {
  EXPECT_EQ(dailyDayNumber(QDate(2026, 1, 1)), 0);
  EXPECT_EQ(dailyDayNumber(QDate(2026, 1, 2)), 1);
  EXPECT_EQ(dailyDayNumber(QDate(2025, 12, 31)), -1);
  // Around both daylight-saving changes (Europe and America) the days stay consecutive.
  for (const QDate& d : {QDate(2026, 3, 8), QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(2026, 11, 1)})
    EXPECT_EQ(dailyDayNumber(d.addDays(1)) - dailyDayNumber(d), 1) << d.toString(Qt::ISODate).toStdString();
}

TEST(DailyBank, ALessonStepsSevenWordsAndOneSentenceADayWrappingBothWays) {
  const DailyBank bank =
      mergeDailyBank(dailyTestText({{"version", 5}, {"en", dailyTestLanguage(10, 4)}}), std::nullopt);
  const auto words = [](const DailyLesson& l) {
    QStringList out;
    for (const auto& w : l.words) out << w.word;
    return out;
  };
  const struct {
    QDate date;
    QStringList words;
    QString sentence;
  } cases[] = {
      {QDate(2026, 1, 1), {"w0", "w1", "w2", "w3", "w4", "w5", "w6"}, "s0"},
      {QDate(2026, 1, 2), {"w7", "w8", "w9", "w0", "w1", "w2", "w3"}, "s1"},
      {QDate(2025, 12, 31), {"w3", "w4", "w5", "w6", "w7", "w8", "w9"}, "s3"},
      {QDate(2026, 1, 5), {"w8", "w9", "w0", "w1", "w2", "w3", "w4"}, "s0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    const DailyLesson lesson = buildDailyLesson(bank, c.date, "en");
    EXPECT_EQ(words(lesson), c.words);
    EXPECT_EQ(lesson.sentence, c.sentence);
    EXPECT_EQ(lesson.date, c.date.toString(Qt::ISODate));
    EXPECT_EQ(lesson.bankVersion, 5);
    EXPECT_EQ(lesson.ref.size(), 3u);
  }
  EXPECT_THROW(buildDailyLesson(bank, QDate(2026, 1, 1), "zh"), std::invalid_argument);
}

class DailyLessons : public ::testing::Test {
 protected:
  void SetUp() override {
    controller.settingsStore = SettingsStore::inMemory();
    auto fake = clock.clock;
    controller.userDatabase = UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
  }
  DailyBank bankOf(int version, const QString& prefix) {
    return mergeDailyBank(dailyTestText({{"version", version}, {"en", dailyTestLanguage(9, 2, prefix)}}), std::nullopt);
  }
  test::UseFakeClock clock;
  AppController controller;
};

TEST_F(DailyLessons, AStoredLessonComesBackUnchangedAfterTheBankChanges) {
  const QDate day(2026, 2, 3);
  const DailyLesson first = dailyLessonFor(controller, bankOf(1, "old"), day, "en");
  EXPECT_EQ(readDailyLesson(*controller.userDatabase, "2026-02-03", "en"), first);
  const DailyLesson again = dailyLessonFor(controller, bankOf(2, "new"), day, "en");
  EXPECT_EQ(again, first);
  EXPECT_EQ(again.bankVersion, 1);
  EXPECT_TRUE(again.words[0].word.startsWith("old"));
  // Part of the export document, so backups and sync carry it.
  EXPECT_TRUE(controller.userDatabase->exportUserData().contains("\"2026-02-03\""));
}

// Before, a stored lesson that broke the rules failed every later read of that
// day; now the day shows a lesson built afresh, and the row is left as it was.
TEST_F(DailyLessons, AStoredLessonThatCannotBeReadIsReplacedOnScreenButNotInTheDatabase) {
  const char* broken[] = {
      R"({"date":"2026-02-03","language":"en","bank_version":1,"words":[)"
      R"({"word":"a","reading":"","meaning":"m"},{"word":"a","reading":"","meaning":"m"},)"
      R"({"word":"b","reading":"","meaning":"m"},{"word":"c","reading":"","meaning":"m"},)"
      R"({"word":"d","reading":"","meaning":"m"},{"word":"e","reading":"","meaning":"m"},)"
      R"({"word":"f","reading":"","meaning":"m"}],"sentence":"s","meaning":"","ref":[1,1,1]})",
      "not json at all",
      R"({"date":"2026-02-03","language":"en"})",
  };
  QStringList log;
  setDebugLogSink([&](const QString& line) { log << line; });
  for (const char* content : broken) {
    SCOPED_TRACE(content);
    controller.userDatabase->connection().exec("DELETE FROM daily_lessons");
    controller.userDatabase->execute("INSERT INTO daily_lessons VALUES ('2026-02-03', 'en', ?)", content);
    log.clear();
    const DailyLesson shown = dailyLessonFor(controller, bankOf(1, "w"), QDate(2026, 2, 3), "en");
    EXPECT_EQ(shown, buildDailyLesson(bankOf(1, "w"), QDate(2026, 2, 3), "en"));
    EXPECT_EQ(controller.userDatabase->connection().scalarText("SELECT content FROM daily_lessons").value_or(""),
              QString::fromLatin1(content));
    EXPECT_EQ(log.size(), 1);
  }
  setDebugLogSink(nullptr);
}

TEST(DailyBankLoad, TwoRequestsReadTheFilesOnceAndAFailureIsForgotten) {
  QTemporaryDir dir;
  DailyBankLoad load([&] { return dir.path(); });
  QSignalSpy finished(&load, &DailyBankLoad::finished);
  load.request();
  load.request();
  ASSERT_TRUE(test::waitUntil([&] { return !load.loading(); }));
  EXPECT_EQ(load.reads(), 1);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(load.bank());
  ASSERT_TRUE(load.error());
  EXPECT_TRUE(load.error()->contains("daily_bank.json"));

  test::writeFile(dir.filePath("daily_bank.json"), dailyTestText({{"version", 2}, {"en", dailyTestLanguage(7, 1)}}));
  load.request();
  load.request();
  ASSERT_TRUE(test::waitUntil([&] { return !load.loading(); }));
  EXPECT_EQ(load.reads(), 2);
  ASSERT_TRUE(load.bank());
  EXPECT_FALSE(load.error());
  const DailyBank* first = load.bank().get();
  load.request();  // loaded: nothing is read again
  EXPECT_FALSE(load.loading());
  EXPECT_EQ(load.reads(), 2);
  EXPECT_EQ(load.bank().get(), first);
}

TEST_F(DailyLessons, TheLanguageChoiceIsReadSavedAndFittedToTheBank) {
  EXPECT_EQ(loadDailyLanguages(controller), DailyLanguageChoice{});  // two cards, en and zh
  EXPECT_TRUE(controller.settings().keys().isEmpty());
  controller.settings().setInt("dailyLearningLanguageCount", 1);
  controller.settings().setStringList("dailyLearningLanguages", {"ja"});
  DailyLanguageChoice choice = loadDailyLanguages(controller);
  EXPECT_EQ(choice.count, 1);
  EXPECT_EQ(choice.languages, (std::array<QString, 2>{"ja", "zh"}));
  choice.count = 2;
  saveDailyLanguages(controller, choice);
  EXPECT_EQ(loadDailyLanguages(controller), choice);

  const struct {
    std::array<QString, 2> before;
    QStringList bank;
    std::array<QString, 2> after;
  } cases[] = {
      {{"ja", "zh"}, {"ja", "zh"}, {"ja", "zh"}},
      {{"en", "zh"}, {"zh"}, {"zh", "zh"}},
      {{"en", "zh"}, {"ja", "es", "zh"}, {"ja", "zh"}},
      {{"fr", "de"}, {"en", "zh"}, {"en", "zh"}},
      {{"zh", "fr"}, {"zh", "en"}, {"zh", "en"}},
      {{"en", "en"}, {"en", "zh"}, {"en", "zh"}},
      {{"en", "zh"}, {}, {"en", "zh"}},
  };
  for (const auto& c : cases) {
    DailyLanguageChoice fitted;
    fitted.languages = c.before;
    normalizeDailyLanguages(fitted, c.bank);
    EXPECT_EQ(fitted.languages, c.after) << c.before[0].toStdString() << "," << c.before[1].toStdString();
  }
  DailyLanguageChoice swapped;
  chooseDailyLanguage(swapped, 0, "zh");
  EXPECT_EQ(swapped.languages, (std::array<QString, 2>{"zh", "en"}));
  chooseDailyLanguage(swapped, 1, "ja");
  EXPECT_EQ(swapped.languages, (std::array<QString, 2>{"zh", "ja"}));
}

TEST(DailyMonthGrid, MondayFirstBlanksAndRows) {
  const struct {
    QDate month;
    int blanks, days, rows;
  } cases[] = {
      {QDate(2026, 6, 1), 0, 30, 5},   // starts on a Monday
      {QDate(2026, 3, 15), 6, 31, 6},  // starts on a Sunday
      {QDate(2026, 2, 1), 6, 28, 5},
      {QDate(2028, 2, 1), 1, 29, 5},  // a leap February starting on a Tuesday
  };
  for (const auto& c : cases) {
    const DailyMonthGrid g = dailyMonthGrid(c.month);
    EXPECT_EQ(g.blanks, c.blanks) << c.month.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(g.days, c.days);
    EXPECT_EQ(g.rows, c.rows);
  }
}

}  // namespace
}  // namespace tarvene

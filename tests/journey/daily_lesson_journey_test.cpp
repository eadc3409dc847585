// The word and sentence of the day through the program's own composition: the
// home page's first block shows today's lesson in English and Chinese from the
// bank the build writes, an earlier day picked in its calendar shows that
// day's, and a second start on the same folders shows that day the very words
// it showed before, read back from the user database (as a lesson another
// computer synced in would be).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/elided_lines.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning_ui/daily_lesson_page.h"
#include "main_window.h"
#include "support/test_support.h"
#include "userdb/daily_lesson_store.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

QStringList dailyJourneyWords(const DailyLesson& lesson) {
  QStringList out;
  for (const auto& w : lesson.words) out << w.word;
  return out;
}

DailyLessonPage* dailyJourneyHome(QWidget& window, HomeFrame* frame) {
  frame->rail()->entry(Section::home)->click();
  DailyLessonPage* page = nullptr;
  test::waitUntil(
      [&] {
        page = journey::shownChild<DailyLessonPage>(window);
        return page && !page->shownLessons().empty();
      },
      20000);
  return page;
}

// The calendar's previous month, then its 10th day.
bool dailyJourneyPickEarlierDay(DailyLessonPage* page, const QDate& day) {
  auto* previous = page->findChild<QToolButton*>(QStringLiteral("daily-previous-month"));
  if (!previous) return false;
  QTest::mouseClick(previous, Qt::LeftButton);
  QAbstractButton* cell = nullptr;
  if (!test::waitUntil([&] {
        cell =
            journey::shownChild<QAbstractButton>(*page, QStringLiteral("learning-date-") + day.toString(Qt::ISODate));
        return cell != nullptr;
      }))
    return false;
  QTest::mouseClick(cell, Qt::LeftButton);
  return test::waitUntil([&] { return page->selected() == day; });
}

// In the interface language `ui` the card of the other language `other` shows every word's and the
// sentence's meaning in the interface's script (`script`) and no Korean; the card of the interface's own
// language shows none.
void expectDailyMeaningsIn(QWidget& window, const char* ui, const char* other, const QString& script) {
  DailyLessonPage* page = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    page = journey::shownChild<DailyLessonPage>(window);
    return page && page->shownLessons().size() == 2;
  }));
  static const QRegularExpression hangul(QStringLiteral("[\\x{ac00}-\\x{d7a3}]"));
  const QRegularExpression own(script);
  auto* foreign = page->findChild<QWidget*>(QStringLiteral("daily-card-") + QLatin1String(other));
  auto* native = page->findChild<QWidget*>(QStringLiteral("daily-card-") + QLatin1String(ui));
  ASSERT_TRUE(foreign && native) << ui;
  const auto meanings = foreign->findChildren<ElidedLines*>(QStringLiteral("daily-word-meaning"));
  ASSERT_EQ(meanings.size(), 7);
  for (const ElidedLines* m : meanings) {
    EXPECT_TRUE(m->isVisible() && own.match(m->text()).hasMatch()) << ui << ": " << m->text().toStdString();
    EXPECT_FALSE(hangul.match(m->text()).hasMatch()) << ui << ": " << m->text().toStdString();
  }
  auto* sentence = foreign->findChild<QLabel*>(QStringLiteral("daily-sentence-meaning"));
  ASSERT_NE(sentence, nullptr);
  EXPECT_TRUE(sentence->isVisible() && own.match(sentence->text()).hasMatch()) << sentence->text().toStdString();
  EXPECT_FALSE(hangul.match(sentence->text()).hasMatch()) << sentence->text().toStdString();
  for (const ElidedLines* m : native->findChildren<ElidedLines*>(QStringLiteral("daily-word-meaning")))
    EXPECT_FALSE(m->isVisible()) << ui << ": " << m->text().toStdString();
  EXPECT_FALSE(native->findChild<QLabel*>(QStringLiteral("daily-sentence-meaning"))->isVisible());
}

TEST(JourneyVocabularyPractice, DailyLesson) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  if (!QFile::exists(test::buildDir() + QStringLiteral("/runner/assets/learning/daily_bank.json")))
    TARVENE_SKIP_WITHOUT_DATA("the daily lesson bank was not written");
  QDate earlier;
  QStringList earlierWords;
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window, QSize(1280, 900));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
    AppController& c = frame->controller();
    DailyLessonPage* page = dailyJourneyHome(window, frame);
    ASSERT_NE(page, nullptr) << "the home page's first block";
    const QDate today = c.clock().now().date();
    EXPECT_EQ(page->selected(), today);
    std::vector<DailyLesson> lessons = page->shownLessons();
    ASSERT_EQ(lessons.size(), 2u);
    EXPECT_EQ(lessons[0].language, "en");
    EXPECT_EQ(lessons[1].language, "zh");
    EXPECT_EQ(lessons[0].date, today.toString(Qt::ISODate));
    EXPECT_EQ(lessons[0].words.size(), 7u);
    EXPECT_EQ(readDailyLesson(*c.userDatabase, lessons[0].date, "en"), lessons[0]) << "fixed on first show";
    EXPECT_TRUE(c.userDatabase->visitDates().count(today.toString(Qt::ISODate)));
    test::grabScreenshot(window, QStringLiteral("journey-daily-lesson-today-ko"));

    earlier = QDate(today.year(), today.month(), 1).addMonths(-1).addDays(9);
    ASSERT_TRUE(dailyJourneyPickEarlierDay(page, earlier));
    lessons = page->shownLessons();
    ASSERT_EQ(lessons.size(), 2u);
    EXPECT_EQ(lessons[0].date, earlier.toString(Qt::ISODate));
    earlierWords = dailyJourneyWords(lessons[0]);
    EXPECT_EQ(readDailyLesson(*c.userDatabase, lessons[0].date, "en"), lessons[0]);
    test::grabScreenshot(window, QStringLiteral("journey-daily-lesson-earlier-ko"));
  }

  // A second start on the same folders.
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 900));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  DailyLessonPage* page = dailyJourneyHome(window, frame);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(dailyJourneyPickEarlierDay(page, earlier));
  ASSERT_FALSE(page->shownLessons().empty());
  EXPECT_EQ(dailyJourneyWords(page->shownLessons()[0]), earlierWords);

  // The day shows the stored lesson as stored, whatever the bank would build: here one a synced
  // computer might have made from another bank.
  DailyLesson synced = page->shownLessons()[0];
  std::reverse(synced.words.begin(), synced.words.end());
  c.userDatabase->execute("UPDATE daily_lessons SET content = ? WHERE date = ? AND language = 'en'",
                          dailyLessonContent(synced), synced.date);
  page->selectDate(earlier.addDays(1));
  page->selectDate(earlier);
  ASSERT_FALSE(page->shownLessons().empty());
  EXPECT_EQ(page->shownLessons()[0], synced);

  // In English, switched in place.
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(test::waitUntil([&] {
    auto* title = journey::shownChild<QLabel>(window, QStringLiteral("daily-title"));
    return title && title->text() == "Words and sentence of the day";
  }));
  ASSERT_TRUE(journey::crossFadeDone(window));
  // The home page is built anew for the language, on today.
  page = journey::shownChild<DailyLessonPage>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->selected(), c.clock().now().date());
  EXPECT_EQ(journey::shownChild<QToolButton>(*page, QStringLiteral("daily-previous-month"))->toolTip(),
            "Previous month");
  // Each card reads in the interface's language: the Chinese words with their English senses, the English
  // sentence and words without a translation into the language they are in.
  ASSERT_NO_FATAL_FAILURE(expectDailyMeaningsIn(window, "en", "zh", QStringLiteral("[A-Za-z]")));
  test::grabScreenshot(window, QStringLiteral("journey-daily-lesson-en"));

  // In Chinese: the English words and sentence with Chinese meanings.
  setUiLanguage(c, UiLang::zh);
  ASSERT_TRUE(test::waitUntil([&] {
    auto* title = journey::shownChild<QLabel>(window, QStringLiteral("daily-title"));
    return title && title->text() != "Words and sentence of the day" && journey::crossFadeDone(window);
  }));
  ASSERT_NO_FATAL_FAILURE(expectDailyMeaningsIn(window, "zh", "en", QStringLiteral("[\\x{4e00}-\\x{9fff}]")));
  test::grabScreenshot(window, QStringLiteral("journey-daily-lesson-zh"));
  setUiLanguage(c, UiLang::ko);
}

}  // namespace
}  // namespace tarvene

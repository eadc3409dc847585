// The modern-language course through the program's own composition and the
// course file beside the program: the language section's Spanish tile and its
// "기초 공부 시작" open "스페인어 첫걸음"; lesson 1 is ticked and a word found
// by "cafe" is starred, and both come back after the page was closed; the
// drill over lesson 1's sentences plays nine times with nine pauses on the
// page's clock and ends in "연습 완료", a stop in a pause ends it at once with
// "중지"; the dictation check takes capitals and blanks but not missing
// accents; the dictionary list offers the basic dictionaries; then English.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "dictionaries/dictionary_list_page.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning/modern_course.h"
#include "learning_ui/modern_course_page.h"
#include "learning_ui/pronunciation_practice.h"
#include "learning_ui/study_panel.h"
#include "main_window.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

QString coursesU8(const char* text) { return QString::fromUtf8(text); }

ModernCoursePage* coursesOpen(QWidget& window, HomeFrame* frame) {
  frame->rail()->entry(Section::language)->click();
  StudyLanguageTile* tile = nullptr;
  test::waitUntil([&] {
    StudyPanel* panel = journey::shownChild<StudyPanel>(window);
    return panel && (tile = panel->findChild<StudyLanguageTile*>(QStringLiteral("study-language-es"))) != nullptr;
  });
  if (!tile) return nullptr;
  QTest::mouseClick(tile, Qt::LeftButton);
  QPushButton* start = journey::waitShown<QPushButton>(window, "study-modern-course");
  if (!start) return nullptr;
  EXPECT_EQ(start->text(), coursesU8("기초 공부 시작"));
  start->click();
  ModernCoursePage* page = nullptr;
  test::waitUntil([&] { return (page = journey::shownChild<ModernCoursePage>(window)) != nullptr; });
  return page;
}

TEST(JourneyCourses, ModernCourse) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  const test::FakePlugins plugins = test::installFakePlugins();
  // The course's recordings play through one fake the journey ends by hand.
  platform::registerAudioPlayerFactory([audio = plugins.audio] { return audio; });
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  // The language section → Spanish → "기초 공부 시작".
  ModernCoursePage* page = coursesOpen(window, frame);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->session()) << page->loadError().value_or(QString()).toStdString();
  EXPECT_EQ(page->findChild<QLabel*>("modern-course-title")->text(), coursesU8("스페인어 첫걸음"));
  EXPECT_EQ(page->tabs()->currentIndex(), 0);
  EXPECT_EQ(page->session()->lessonIndex(), 0);
  const ModernLesson lesson1 = page->session()->lesson();
  ASSERT_GE(lesson1.examples.size(), 3u);
  test::grabScreenshot(window, "journey-courses-modern-course-ko");

  // Lesson 1 ticked; "cafe" finds "café", which is starred.
  page->findChild<QCheckBox*>("modern-lesson-done")->click();
  EXPECT_TRUE(page->findChildren<QAbstractButton*>("modern-lesson-chip").at(0)->text().endsWith(coursesU8(" ✓")));
  page->tabs()->setCurrentIndex(1);
  auto* search = journey::waitShown<QLineEdit>(window, "modern-dictionary-search");
  ASSERT_TRUE(search);
  search->setFocus();
  QTest::keyClicks(search, "cafe");
  auto* list = page->findChild<ModernEntryList*>("modern-entry-list");
  int cafe = -1;
  ASSERT_TRUE(test::waitUntil([&] {
    cafe = -1;
    for (size_t i = 0; i < list->entries().size(); ++i)
      if (list->entries()[i]->word == coursesU8("café")) cafe = static_cast<int>(i);
    return cafe >= 0;
  })) << "the folded search finds café";
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->starRect(cafe).center());
  test::grabScreenshot(window, "journey-courses-modern-dictionary-ko");

  // Closed and opened again: the tick and the star are back.
  ASSERT_TRUE(popPage(page));
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ModernCoursePage>(window) == nullptr; }));
  test::settle();
  page = coursesOpen(window, frame);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->session());
  EXPECT_TRUE(page->findChild<QCheckBox*>("modern-lesson-done")->isChecked());
  EXPECT_TRUE(page->session()->isStarred(coursesU8("café")));
  EXPECT_EQ(page->session()->lessonIndex(), 0);
  EXPECT_TRUE(c.settings().text("modern_course_v1_es").contains(coursesU8("café")));

  // The drill on lesson 1's first three sentences: 3 × 3 playbacks, each followed by a pause of 4 s.
  FakeClock clock(c.clock().now());
  page->practice()->setClock(clock);
  page->tabs()->setCurrentIndex(3);
  auto* start = journey::waitShown<QPushButton>(window, "modern-practice-start");
  ASSERT_TRUE(start);
  EXPECT_EQ(page->findChild<QComboBox*>("modern-practice-repeat")->currentText(), coursesU8("반복 3회"));
  EXPECT_EQ(page->findChild<QComboBox*>("modern-practice-pause")->currentText(), coursesU8("따라 읽기 4초"));
  QStringList three;
  for (size_t i = 0; i < 3; ++i) three << lesson1.examples[i].text;
  auto* status = page->findChild<QLabel*>("modern-practice-status");
  const auto plays = [&] { return static_cast<int>(plugins.audio->calls.count(QStringLiteral("play"))); };
  plugins.audio->calls.clear();
  page->runPractice(three, true);  // what "따라 읽기 시작" runs, on the first three
  int pauses = 0;
  for (int n = 1; n <= 9; ++n) {
    ASSERT_EQ(plays(), n);
    EXPECT_EQ(status->text(), playingStatus((n - 1) / 3 + 1, 3, (n - 1) % 3 + 1, 3));
    if (n == 5) test::grabScreenshot(window, "journey-courses-modern-practice-ko");
    plugins.audio->finish();
    ASSERT_EQ(status->text(), coursesU8("따라 읽으세요 · 4초"));
    ++pauses;
    clock.advance(std::chrono::seconds(4));
  }
  EXPECT_EQ(plays(), 9);
  EXPECT_EQ(pauses, 9);
  EXPECT_EQ(status->text(), coursesU8("연습 완료"));
  EXPECT_TRUE(start->isEnabled());

  // "따라 읽기 시작", then "중지" in the first pause: the run ends at once.
  plugins.audio->calls.clear();
  start->click();
  ASSERT_EQ(plays(), 1);
  plugins.audio->finish();
  ASSERT_EQ(status->text(), coursesU8("따라 읽으세요 · 4초"));
  journey::waitShown<QPushButton>(window, "modern-practice-stop")->click();
  EXPECT_EQ(status->text(), coursesU8("중지"));
  EXPECT_FALSE(page->practice()->practising());
  clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(plays(), 1) << "no playback after the stop";

  // The dictation: "¿Dónde está el baño?", chosen where the course has it.
  int lessonAt = -1, sentenceAt = -1;
  const ModernCourse& course = page->session()->course();
  for (size_t l = 0; l < course.lessons.size() && lessonAt < 0; ++l)
    for (size_t e = 0; e < course.lessons[l].examples.size(); ++e)
      if (course.lessons[l].examples[e].text == coursesU8("¿Dónde está el baño?")) {
        lessonAt = static_cast<int>(l);
        sentenceAt = static_cast<int>(e);
        break;
      }
  ASSERT_GE(lessonAt, 0) << "the course has the sentence";
  page->tabs()->setCurrentIndex(0);
  QAbstractButton* chip = page->findChildren<QAbstractButton*>("modern-lesson-chip").at(lessonAt);
  chip->click();
  page->tabs()->setCurrentIndex(2);
  for (int i = 0; i < sentenceAt; ++i) journey::waitShown<QPushButton>(window, "modern-dictation-next")->click();
  EXPECT_EQ(page->session()->sentence().text, coursesU8("¿Dónde está el baño?"));
  auto* field = journey::waitShown<QPlainTextEdit>(window, "modern-dictation-field");
  auto* check = journey::waitShown<QPushButton>(window, "modern-dictation-check");
  auto* feedback = page->findChild<QLabel*>("modern-dictation-feedback");
  field->setFocus();
  QTest::keyClicks(field, "donde esta el bano");
  check->click();
  EXPECT_EQ(feedback->text(), coursesU8("예문과 다릅니다. 철자와 강세표를 확인하세요.")) << "accents and ñ count";
  field->setPlainText(coursesU8("  DÓNDE   ESTÁ EL BAÑO  "));
  check->click();
  EXPECT_EQ(feedback->text(), coursesU8("정확합니다!")) << "capitals and blanks are forgiven";
  test::grabScreenshot(window, "journey-courses-modern-dictation-ko");

  // Every tab in English: the course's own texts stay Korean, the frame follows the language.
  setUiLang(UiLang::en);
  ASSERT_TRUE(test::waitUntil([&] { return journey::crossFadeDone(window); }));
  const char* tabs[] = {"course", "dictionary", "dictation", "practice", "resources"};
  for (int i = 0; i < 5; ++i) {
    page->tabs()->setCurrentIndex(i);
    test::settle();
    test::grabScreenshot(window, QStringLiteral("journey-courses-modern-%1-en").arg(QString::fromLatin1(tabs[i])));
  }
  EXPECT_EQ(page->tabs()->tabText(4), coursesU8("자료실"));
  ASSERT_TRUE(popPage(page));

  // The dictionary list's basic dictionaries open the course on its dictionary tab.
  frame->rail()->entry(Section::dictionaries)->click();
  ListRow* basic = journey::waitShown<ListRow>(window, "dictionary-card-basic-es");
  ASSERT_TRUE(basic);
  EXPECT_TRUE(journey::shownChild<ListRow>(window, "dictionary-card-basic-ms"));
  EXPECT_TRUE(journey::shownChild<ListRow>(window, "dictionary-card-basic-id"));
  basic->clicked();
  ModernCoursePage* dictionary = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dictionary = journey::shownChild<ModernCoursePage>(window)) != nullptr; }));
  EXPECT_EQ(dictionary->tabs()->currentIndex(), 1);
  test::grabScreenshot(window, "journey-courses-basic-dictionary-en");
  setUiLang(UiLang::ko);
}

}  // namespace
}  // namespace tarvene

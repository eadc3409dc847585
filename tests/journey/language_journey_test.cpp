// Learning the original languages through the program's own composition: the
// rail's "언어 학습" opens on English, Greek (after the Greek New Testament and
// the lexicon came from the module manager) offers the grammar search and the
// lexicon among its tools, "글자 익히기" shows the 24 letters, the course's
// lesson 2 is ticked, noted and drawn on and comes back so after the page was
// closed, the letter practice checks loosely and strictly, and a fourth
// parallel from "나란히 읽기" is announced; then the panel in English.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning/ancient_course.h"
#include "learning_ui/ancient_course_page.h"
#include "learning_ui/language_bibles.h"
#include "learning_ui/letters_page.h"
#include "learning_ui/study_panel.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "reader/data/reader_versions.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

StudyPanel* shownPanel(QWidget& window) {
  StudyPanel* panel = nullptr;
  test::waitUntil([&] { return (panel = journey::shownChild<StudyPanel>(window)) != nullptr; });
  return panel;
}

StudyLanguageTile* languageTile(QWidget& window, const char* code) {
  StudyPanel* panel = shownPanel(window);
  return panel ? panel->findChild<StudyLanguageTile*>(QStringLiteral("study-language-") + QLatin1String(code))
               : nullptr;
}

template <typename T>
T* shownNamed(QWidget& window, const char* name) {
  T* found = nullptr;
  test::waitUntil([&] { return (found = journey::shownChild<T>(window, QString::fromLatin1(name))) != nullptr; });
  return found;
}

AncientCoursePage* openCourse(QWidget& window) {
  QPushButton* course = shownNamed<QPushButton>(window, "study-ancient-course");
  if (!course) return nullptr;
  course->click();
  AncientCoursePage* page = nullptr;
  test::waitUntil([&] { return (page = journey::shownChild<AncientCoursePage>(window)) != nullptr; });
  return page;
}

TEST(JourneyLanguage, GreekLettersCourseAndPractice) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  const test::FakePlugins plugins = test::installFakePlugins();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  // The rail's "언어 학습": English until another language is chosen.
  ASSERT_TRUE(frame->rail()->entry(Section::language)) << "the section has its page";
  frame->rail()->entry(Section::language)->click();
  StudyPanel* panel = shownPanel(window);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->language(), "en");
  EXPECT_TRUE(languageTile(window, "en")->selected());
  test::grabScreenshot(window, QStringLiteral("journey-language-english-ko"));

  // The Greek and Hebrew texts and the lexicon from the module manager.
  frame->rail()->entry(Section::library)->click();
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ModuleManagerPage>(window) != nullptr; }));
  for (const char* id : {"grc-sblgnt", "hbo-oshb", "lexicon-strongs", "en-web", "es-rv1909"})
    ASSERT_TRUE(journey::downloadFromManager(window, c, QString::fromLatin1(id))) << id;

  frame->rail()->entry(Section::language)->click();
  ASSERT_TRUE(languageTile(window, "he"));
  // Both chapter vocabularies are in the catalogue, not yet installed: they can be downloaded.
  EXPECT_EQ(languageTile(window, "he")->statusText(), QString::fromUtf8("받을 수 있음"));
  EXPECT_EQ(languageTile(window, "grc")->statusText(), QString::fromUtf8("받을 수 있음"));
  QTest::mouseClick(languageTile(window, "grc"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] {
    StudyPanel* p = journey::shownChild<StudyPanel>(window);
    return p && p->language() == QLatin1String("grc") && languageTile(window, "grc")->selected();
  }));
  EXPECT_EQ(c.settings().text(QStringLiteral("studyLang")), "grc");
  ASSERT_TRUE(shownNamed<ListRow>(window, "study-tool-grammar-search"));
  ASSERT_TRUE(shownNamed<ListRow>(window, "study-tool-original-lexicon"));
  ASSERT_TRUE(shownNamed<ListRow>(window, "study-bible-grc-sblgnt"));
  EXPECT_TRUE(shownNamed<QPushButton>(window, "study-vocab-download")) << "the Greek vocabulary offered";
  test::grabScreenshot(window, QStringLiteral("journey-language-greek-ko"));

  // "글자 익히기": the 24 letters, then the breathings and diphthongs.
  shownNamed<QPushButton>(window, "study-ancient-letters")->click();
  LettersPage* letters = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (letters = journey::shownChild<LettersPage>(window)) != nullptr; }));
  const QList<QWidget*> grids = letters->findChildren<QWidget*>(QStringLiteral("letter-grid"));
  ASSERT_EQ(grids.size(), 2);
  EXPECT_EQ(grids.front()->findChildren<QWidget*>(QStringLiteral("letter-tile")).size(), 24);
  test::grabScreenshot(window, QStringLiteral("journey-language-letters-ko"));
  ASSERT_TRUE(popPage(letters));

  // The course: lesson 2 ticked, a memo, a stroke on the pad.
  AncientCoursePage* course = openCourse(window);
  ASSERT_NE(course, nullptr);
  ASSERT_TRUE(course->session()) << course->loadError().value_or(QString()).toStdString();
  auto* picker = course->findChild<QComboBox*>(QStringLiteral("course-lesson-picker"));
  Q_EMIT picker->activated(1);
  EXPECT_EQ(course->session()->lessonIndex(), 1);
  course->findChild<QCheckBox*>(QStringLiteral("course-lesson-done"))->click();
  auto* memo = course->findChild<QPlainTextEdit*>(QStringLiteral("course-memo"));
  memo->setFocus();
  for (const QChar ch : QString::fromUtf8("숨표 두 가지")) memo->insertPlainText(ch);  // key by key
  course->tabs()->setCurrentIndex(1);
  QWidget* pad = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (pad = journey::shownChild<QWidget>(window, "course-writing-pad")) != nullptr; }));
  QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(30, 40));
  QTest::mouseMove(pad, QPoint(200, 120));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(200, 120));

  // The practice: lesson 2's model ἐν ἀρχῇ, written without marks and with a capital.
  auto* input = course->findChild<QLineEdit*>(QStringLiteral("course-practice-input"));
  auto* check = course->findChild<QPushButton*>(QStringLiteral("course-check"));
  auto* message = course->findChild<QLabel*>(QStringLiteral("course-check-message"));
  auto* strict = course->findChild<QCheckBox*>(QStringLiteral("course-strict-check"));
  ASSERT_TRUE(strict->isChecked());
  strict->click();
  input->setText(QString::fromUtf8("Ἐν αρχη"));
  check->click();
  EXPECT_EQ(message->text(), QString::fromUtf8("맞았습니다. 본보기와 일치합니다."));
  // The final sigma's card as the model: σ is not ς.
  course->tabs()->setCurrentIndex(0);
  for (QPushButton* card : course->findChildren<QPushButton*>(QStringLiteral("course-letter-card")))
    if (card->property("glyph").toString() == QString::fromUtf8("ς")) card->click();
  course->tabs()->setCurrentIndex(1);
  input->setText(QString::fromUtf8("σ"));
  check->click();
  EXPECT_EQ(message->text(), QString::fromUtf8("아직 다릅니다. 글자 순서와 부호를 다시 확인하세요."));
  test::grabScreenshot(window, QStringLiteral("journey-language-practice-ko"));

  // The lectures tab: the lessons read aloud.
  course->tabs()->setCurrentIndex(2);
  test::settle();
  EXPECT_FALSE(course->findChild<QWidget*>(QStringLiteral("course-lectures-tab"))
                   ->findChildren<ListRow*>(QStringLiteral("course-resource-entry"))
                   .isEmpty());
  course->tabs()->setCurrentIndex(3);
  test::settle();
  EXPECT_FALSE(course->findChild<QWidget*>(QStringLiteral("course-resources-tab"))
                   ->findChildren<ListRow*>(QStringLiteral("course-resource-entry"))
                   .isEmpty());

  // Closed and opened again: the lesson, its tick, the memo and the stroke are back.
  ASSERT_TRUE(popPage(course));
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<AncientCoursePage>(window) == nullptr; }));
  test::settle();
  course = openCourse(window);
  ASSERT_NE(course, nullptr);
  ASSERT_TRUE(course->session());
  EXPECT_EQ(course->session()->lessonIndex(), 1);
  EXPECT_TRUE(course->findChild<QCheckBox*>(QStringLiteral("course-lesson-done"))->isChecked());
  EXPECT_EQ(course->findChild<QPlainTextEdit*>(QStringLiteral("course-memo"))->toPlainText(),
            QString::fromUtf8("숨표 두 가지"));
  EXPECT_EQ(course->session()->strokes().size(), 1u);
  EXPECT_TRUE(course->findChild<QLabel*>(QStringLiteral("course-progress-line"))
                  ->text()
                  .startsWith(QString::fromUtf8("한국어 기초 과정 · 1/")));
  ASSERT_TRUE(popPage(course));

  // Three parallels open: "나란히 읽기" on the Hebrew Bible says why it is not added.
  setParallelBibles(c, {QStringLiteral("en-web"), QStringLiteral("es-rv1909"), QStringLiteral("grc-sblgnt")});
  frame->rail()->entry(Section::language)->click();
  QTest::mouseClick(languageTile(window, "he"), Qt::LeftButton);
  ListRow* hebrew = shownNamed<ListRow>(window, "study-bible-hbo-oshb");
  ASSERT_TRUE(hebrew);
  hebrew->findChild<QPushButton*>(QStringLiteral("study-bible-parallel"))->click();
  ASSERT_TRUE(appMessenger().current());
  EXPECT_EQ(appMessenger().current()->text(), parallelsFullText());
  EXPECT_EQ(parallelIds(c).size(), 3);
  EXPECT_FALSE(parallelIds(c).contains(QStringLiteral("hbo-oshb")));
  ASSERT_TRUE(test::waitUntil([&] { return c.section == Section::bible; }));

  // The panel in English.
  setUiLang(UiLang::en);
  QEvent change(QEvent::LanguageChange);
  QApplication::sendEvent(&window, &change);
  frame->rail()->entry(Section::language)->click();
  ASSERT_TRUE(test::waitUntil([&] {
    auto* title = journey::shownChild<QLabel>(window, QStringLiteral("study-panel-title"));
    return title && title->text() == QLatin1String("Language study");
  }));
  EXPECT_EQ(languageTile(window, "he")->statusText(), "Available");
  test::grabScreenshot(window, QStringLiteral("journey-language-hebrew-en"));
  setUiLang(UiLang::ko);
}

}  // namespace
}  // namespace tarvene

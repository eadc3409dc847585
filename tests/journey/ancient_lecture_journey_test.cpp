// The Greek course's lectures through the program's own composition: the
// language section → Greek → "기초 과정 · 읽기 · 쓰기 · 듣기 · 자료실" → the
// lectures tab, where the first lesson's reading plays from the learner's own
// copy in the data folder (a tone this test writes there, taking the place of
// the reading the program ships). The platform player is a fake the test
// keeps, so the panel's three states, the rate, the seek to the nearest
// millisecond and the loop of repeat are seen as the player receives them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QtEndian>
#include <cmath>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/list_row.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning/course_resources.h"
#include "learning_ui/ancient_course_page.h"
#include "learning_ui/course_lecture_player.h"
#include "learning_ui/course_resource_browser.h"
#include "learning_ui/study_panel.h"
#include "main_window.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Twenty seconds of a 440 Hz tone, mono 16-bit PCM at 8 kHz, as a WAV file.
QByteArray lectureJourneyTone() {
  constexpr int kRate = 8000, kSeconds = 20;
  QByteArray pcm(kRate * kSeconds * 2, Qt::Uninitialized);
  for (int i = 0; i < kRate * kSeconds; ++i)
    qToLittleEndian(static_cast<qint16>(6000 * std::sin(2 * M_PI * 440 * i / kRate)), pcm.data() + 2 * i);
  QByteArray wav("RIFF");
  const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
  const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
  u32(36 + pcm.size());
  wav.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  wav.append("data");
  u32(pcm.size());
  return wav + pcm;
}

TEST(JourneyCourses, AncientLecture) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  const test::FakePlugins plugins = test::installFakePlugins();
  auto audio = std::make_shared<test::FakeAudioPlayer>();
  platform::registerAudioPlayerFactory([audio] { return audio; });
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  // Greek in the language section, then its course.
  frame->rail()->entry(Section::language)->click();
  auto* greek = journey::waitShown<StudyLanguageTile>(window, "study-language-grc");
  ASSERT_TRUE(greek);
  QTest::mouseClick(greek, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] {
    StudyPanel* panel = journey::shownChild<StudyPanel>(window);
    return panel && panel->language() == QLatin1String("grc");
  }));
  auto* open = journey::waitShown<QPushButton>(window, "study-ancient-course");
  ASSERT_TRUE(open);
  open->click();
  AncientCoursePage* course = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (course = journey::shownChild<AncientCoursePage>(window)) != nullptr; }));
  ASSERT_TRUE(course->session()) << course->loadError().value_or(QString()).toStdString();

  // The lectures tab lists the lessons' readings; the first one's file is the learner's own tone.
  course->tabs()->setCurrentIndex(2);
  auto* lectures = journey::waitShown<CourseResourceBrowser>(window, "course-lectures-tab");
  ASSERT_TRUE(lectures);
  ASSERT_GE(lectures->shown().size(), 1u);
  const CourseResource first = lectures->shown().front();
  ASSERT_TRUE(first.file);
  const QString tone = QDir(learningAssetsDataFolder(c.supportDir)).filePath(*first.file);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(tone).path()));
  test::writeFile(tone, lectureJourneyTone());

  auto* title = journey::waitShown<QLabel>(window, "course-player-current");
  auto* pause = lectures->findChild<QPushButton*>(QStringLiteral("course-player-pause"));
  auto* stop = lectures->findChild<QPushButton*>(QStringLiteral("course-player-stop"));
  auto* slider = lectures->findChild<QSlider*>(QStringLiteral("course-player-slider"));
  auto* rate = lectures->findChild<QComboBox*>(QStringLiteral("course-player-speed"));
  auto* repeat = lectures->findChild<QCheckBox*>(QStringLiteral("course-player-repeat"));
  ASSERT_TRUE(title && pause && stop && slider && rate && repeat);
  EXPECT_EQ(title->text(), QString::fromUtf8("강의를 선택하면 이곳에서 재생합니다."));
  EXPECT_FALSE(pause->isEnabled());

  // Playing: a tap on the entry, at the rate chosen first.
  rate->setCurrentIndex(0);
  Q_EMIT rate->activated(0);
  ListRow* row = lectures->findChildren<ListRow*>(QStringLiteral("course-resource-entry")).value(0);
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
  ASSERT_TRUE(test::waitUntil([&] { return title->text() == first.title; }));
  EXPECT_EQ(audio->source, QUrl::fromLocalFile(tone)) << "the learner's copy before the shipped reading";
  EXPECT_EQ(audio->current, platform::AudioPlayer::State::Playing);
  EXPECT_DOUBLE_EQ(audio->rate, 0.75);
  audio->length = 20000;
  Q_EMIT audio->durationChanged(20000);
  EXPECT_TRUE(pause->isEnabled() && stop->isEnabled() && slider->isEnabled());
  EXPECT_EQ(slider->maximum(), 20000);

  // Paused and resumed.
  pause->click();
  EXPECT_EQ(audio->current, platform::AudioPlayer::State::Paused);
  EXPECT_EQ(pause->toolTip(), QString::fromUtf8("계속 듣기"));
  pause->click();
  EXPECT_EQ(audio->current, platform::AudioPlayer::State::Playing);
  EXPECT_EQ(pause->toolTip(), QString::fromUtf8("잠시 멈춤"));

  // A seek to 12345.6 ms lands on 12346.
  EXPECT_EQ(course->lecturePlayer()->seek(12345.6), std::nullopt);
  EXPECT_EQ(audio->pos, 12346);
  EXPECT_EQ(slider->value(), 12346);

  // Repeat: the end starts the tone again and keeps it in the panel.
  repeat->click();
  ASSERT_TRUE(course->lecturePlayer()->repeat());
  audio->calls.clear();
  audio->finish();
  EXPECT_EQ(audio->calls, (QStringList{"seek", "play"}));
  EXPECT_EQ(title->text(), first.title);
  EXPECT_EQ(course->lecturePlayer()->position(), 0);
  audio->finish();
  EXPECT_EQ(title->text(), first.title) << "as often as it ends";
  test::grabScreenshot(window, QStringLiteral("journey-ancient-lecture-ko"));

  // Stopped: back to the hint.
  stop->click();
  EXPECT_EQ(title->text(), QString::fromUtf8("강의를 선택하면 이곳에서 재생합니다."));
  EXPECT_FALSE(pause->isEnabled());
  EXPECT_EQ(audio->current, platform::AudioPlayer::State::Stopped);

  // In English (the screens are built again) the course keeps its Korean texts and plays as before.
  const QPointer<AncientCoursePage> korean(course);
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(journey::crossFadeDone(window));
  ASSERT_TRUE(test::waitUntil([&] { return korean.isNull(); })) << "the page is made again in the new language";
  test::settle();
  AncientCoursePage* english = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (english = journey::shownChild<AncientCoursePage>(window)) != nullptr; }))
      << "the course stays open";
  english->tabs()->setCurrentIndex(2);
  CourseResourceBrowser* shown = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    shown = journey::shownChild<CourseResourceBrowser>(window, QStringLiteral("course-lectures-tab"));
    return shown != nullptr;
  }));
  auto* panelTitle = shown->findChild<QLabel*>(QStringLiteral("course-player-current"));
  ASSERT_TRUE(panelTitle);
  EXPECT_EQ(panelTitle->text(), QString::fromUtf8("강의를 선택하면 이곳에서 재생합니다."));
  shown->activate(shown->shown().front());
  EXPECT_EQ(panelTitle->text(), first.title);
  EXPECT_EQ(audio->current, platform::AudioPlayer::State::Playing);
  test::grabScreenshot(window, QStringLiteral("journey-ancient-lecture-en"));
}

}  // namespace
}  // namespace tarvene

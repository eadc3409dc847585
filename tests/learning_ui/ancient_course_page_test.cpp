// The course screen over assets of the test's own: lessons and their steps,
// the memo and the pad kept across a reopening, a broken record set aside,
// the letter practice typed on the pad's keys, and the lectures played from a
// tone the test writes (or refused when their file is missing or outside the
// folder).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QtEndian>
#include <cmath>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "core/ui/snackbar.h"
#include "learning/ancient_course.h"
#include "learning_ui/ancient_course_page.h"
#include "learning_ui/course_lecture_player.h"
#include "media/qt_audio_player.h"
#include "support/fake_plugins.h"
#include "learning_ui/course_resource_browser.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "unwritable_settings.h"

namespace tarvene {
namespace {

// A mono 16-bit PCM WAV of a 440 Hz tone.
QByteArray courseToneWav(int milliseconds) {
  constexpr int kRate = 16000;
  const int samples = kRate * milliseconds / 1000;
  QByteArray pcm(samples * 2, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i)
    qToLittleEndian(static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / kRate)), pcm.data() + 2 * i);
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

const char kCourse[] = R"({"grc": {"lessons": [
  {"id": "g1", "title": "1과", "body": "글자", "text": "ἐν", "meaning": "~안에"},
  {"id": "g2", "title": "2과", "body": "말씀", "text": "ὁ λόγος", "meaning": "말씀"},
  {"id": "g3", "title": "3과", "body": "생명", "text": "ἡ ζωή", "meaning": "생명"}],
 "letters": [{"glyph": "ς", "name": "끝 시그마", "roman": "s", "sound": "ㅅ"}, {"glyph": "ψ", "name": "프시", "roman": "ps", "sound": "ㅍㅅ"}]}})";

const char kResources[] = R"json([
 {"language": "grc", "kind": "audio", "title": "1강 · 글자", "author": "A", "license": "CC", "licenseUrl": "https://l", "source": "https://s", "file": "tone.wav"},
 {"language": "grc", "kind": "audio", "title": "2강 · 없는 파일", "author": "A", "license": "CC", "licenseUrl": "https://l", "source": "https://s", "file": "gone.wav"},
 {"language": "grc", "kind": "audio", "title": "3강 · 바깥 파일", "author": "A", "license": "CC", "licenseUrl": "https://l", "source": "https://s", "file": "../tone.wav"},
 {"language": "grc", "kind": "pdf", "title": "교재", "author": "B", "license": "CC", "licenseUrl": "https://l", "source": "https://s"},
 {"language": "grc", "kind": "pdf", "title": "내려받은 교재", "author": "B", "license": "CC", "licenseUrl": "https://l", "source": "https://s", "file": "book.pdf"},
 {"language": "grc", "kind": "lexicon", "title": "받지 않은 사전", "author": "C", "license": "PD", "licenseUrl": "javascript:alert(1)", "source": "https://s", "module": "lexicon-strongs"}
])json";

class AncientCoursePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(assets.isValid() && support.isValid());
    test::writeFile(assets.filePath("ancient_course.json"), kCourse);
    test::writeFile(assets.filePath("ancient_resources.json"), kResources);
    qputenv("TARVENE_LEARNING_ASSETS", assets.path().toUtf8());
    appMessenger().attach(&root);
    appMessenger().hideCurrent();
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    controller->supportDir = support.path();
    QDir(support.path()).mkpath("learning-assets");
    test::writeFile(support.filePath("learning-assets/tone.wav"), courseToneWav(300));
  }
  void TearDown() override {
    appMessenger().hideCurrent();
    qunsetenv("TARVENE_LEARNING_ASSETS");
  }
  std::unique_ptr<AncientCoursePage> open() {
    auto page = std::make_unique<AncientCoursePage>(controller, QStringLiteral("grc"));
    page->resize(900, 1000);
    page->show();
    test::settle();
    return page;
  }
  template <typename T>
  T* find(QWidget& page, const char* name) {
    return page.findChild<T*>(QString::fromLatin1(name));
  }
  QString snack() const { return appMessenger().current() ? appMessenger().current()->text() : QString(); }
  CourseProgress stored() const {
    return parseCourseProgress(controller->settings().text(QStringLiteral("ancient_course_v1_grc")), 3);
  }

  QWidget root;  // where the screen's snack bars show
  QTemporaryDir assets, support;
  std::shared_ptr<AppController> controller;
};

TEST_F(AncientCoursePageTest, LessonsStepTickAndKeepTheirMemoAndPadAcrossAReopening) {
  {
    auto page = open();
    ASSERT_TRUE(page->session()) << page->loadError().value_or(QString()).toStdString();
    auto* previous = find<QPushButton>(*page, "course-previous");
    auto* next = find<QPushButton>(*page, "course-next");
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    EXPECT_EQ(find<QLabel>(*page, "course-lesson-text")->text(), QString::fromUtf8("ὁ λόγος"));
    find<QCheckBox>(*page, "course-lesson-done")->click();
    EXPECT_EQ(find<QLabel>(*page, "course-progress-line")->text(), QString::fromUtf8("한국어 기초 과정 · 1/3 완료"));
    next->click();
    EXPECT_FALSE(next->isEnabled());
    Q_EMIT find<QComboBox>(*page, "course-lesson-picker")->activated(1);  // back to lesson 2
    // Typed key by key (QTest types ASCII only).
    for (const QChar ch : QString::fromUtf8("λόγος = 말씀")) find<QPlainTextEdit>(*page, "course-memo")->insertPlainText(ch);
    page->tabs()->setCurrentIndex(1);
    test::settle();
    QWidget* pad = find<QWidget>(*page, "course-writing-pad");
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mouseMove(pad, QPoint(pad->width() / 2, 120));
    QTest::mouseMove(pad, QPoint(pad->width() + 50, 300));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(pad->width() + 50, 300));
    ASSERT_EQ(page->session()->strokes().size(), 1u);
    EXPECT_EQ(page->session()->strokes().back().back(), QPointF(1, 1)) << "kept on the pad's border";
    test::grabScreenshot(*page, QStringLiteral("ancient-course-writing"));
  }
  const CourseProgress p = stored();
  EXPECT_EQ(p.lesson, 1);
  EXPECT_EQ(p.done, QStringList{"g2"});
  EXPECT_EQ(p.notes, QString::fromUtf8("λόγος = 말씀"));
  EXPECT_EQ(p.strokes.size(), 1u);
  auto reopened = open();
  EXPECT_EQ(find<QPlainTextEdit>(*reopened, "course-memo")->toPlainText(), QString::fromUtf8("λόγος = 말씀"));
  EXPECT_TRUE(find<QCheckBox>(*reopened, "course-lesson-done")->isChecked());
  EXPECT_EQ(reopened->session()->strokes().size(), 1u);
}

// A data folder the settings file cannot be written in: once the pause after
// the change has passed and the write is refused, the course says so and keeps
// what the learner set.
TEST_F(AncientCoursePageTest, ARefusedWriteOfTheRecordIsTold) {
  QTemporaryDir data;
  controller->settingsStore = test::unwritableSettings(data);
  auto page = open();
  ASSERT_TRUE(page->session());
  find<QCheckBox>(*page, "course-lesson-done")->click();
  ASSERT_TRUE(test::waitUntil([&] { return snack() == QString::fromUtf8("학습 기록을 저장하지 못했습니다."); }))
      << snack().toStdString();
  EXPECT_TRUE(page->session()->isDone(QStringLiteral("g1"))) << "the change stays in memory";
  EXPECT_EQ(stored().done, QStringList{"g1"});
}

TEST_F(AncientCoursePageTest, ABrokenRecordIsSetAsideWithANotice) {
  controller->settings().setString(QStringLiteral("ancient_course_v1_grc"), QStringLiteral("{\"lesson\": "));
  auto page = open();
  ASSERT_TRUE(page->session()) << "the course opens";
  EXPECT_EQ(snack(), QString::fromUtf8("학습 기록을 읽지 못해 따로 보관하고 새로 시작합니다."));
  EXPECT_EQ(page->session()->lessonIndex(), 0);
  // The broken text is kept beside the key, not lost, and the key itself is free for the fresh record.
  QStringList aside;
  for (const QString& key : controller->settings().keys())
    if (key.startsWith(QStringLiteral("ancient_course_v1_grc.broken-"))) aside << key;
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(controller->settings().text(aside.front()), QStringLiteral("{\"lesson\": "));
  EXPECT_FALSE(controller->settings().contains(QStringLiteral("ancient_course_v1_grc")));
  page.reset();
  EXPECT_TRUE(open()->session()) << "the fresh record opens";
}

TEST_F(AncientCoursePageTest, MissingAssetsShowWhyTheCourseCannotOpen) {
  QFile::remove(assets.filePath("ancient_course.json"));
  auto page = open();
  EXPECT_FALSE(page->session());
  auto* error = find<QLabel>(*page, "course-load-error");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->text().startsWith(QString::fromUtf8("학습 자료를 열지 못했습니다: ")));
}

TEST_F(AncientCoursePageTest, PracticeTypesOnTheKeysAndChecksInBothModes) {
  auto page = open();
  page->tabs()->setCurrentIndex(1);
  test::settle();
  auto* input = find<QLineEdit>(*page, "course-practice-input");
  auto* check = find<QPushButton>(*page, "course-check");
  auto* message = find<QLabel>(*page, "course-check-message");
  const auto key = [&](const char* text) {
    for (QPushButton* b : page->findChildren<QPushButton*>("course-letter-key"))
      if (b->property("key").toString() == QString::fromUtf8(text)) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  // The model is lesson 1's ἐν: "Ἐν" matches with the switch off, not with it on.
  input->setText(QString::fromUtf8("Ἐν"));
  check->click();
  EXPECT_EQ(message->text(), QString::fromUtf8("아직 다릅니다. 글자 순서와 부호를 다시 확인하세요."));
  find<QCheckBox>(*page, "course-strict-check")->click();
  EXPECT_EQ(message->text(), QString::fromUtf8("아직 다릅니다. 글자 순서와 부호를 다시 확인하세요.")) << "not recomputed";
  check->click();
  EXPECT_EQ(message->text(), QString::fromUtf8("맞았습니다. 본보기와 일치합니다."));
  // A letter card becomes the model: σ is not ς.
  page->tabs()->setCurrentIndex(0);
  for (QPushButton* card : page->findChildren<QPushButton*>("course-letter-card"))
    if (card->property("glyph").toString() == QString::fromUtf8("ς")) card->click();
  EXPECT_EQ(snack(), QString::fromUtf8("쓰기 연습 탭에서 선택한 글자를 연습하세요."));
  EXPECT_EQ(find<QLabel>(*page, "course-practice-model")->text(), QString::fromUtf8("ς"));
  EXPECT_TRUE(input->text().isEmpty());
  key("σ")->click();
  check->click();
  EXPECT_EQ(message->text(), QString::fromUtf8("아직 다릅니다. 글자 순서와 부호를 다시 확인하세요."));
  // A key replaces the selection; the space key appends.
  input->setText(QString::fromUtf8("αβγ"));
  input->setSelection(1, 1);
  key("ψ")->click();
  EXPECT_EQ(input->text(), QString::fromUtf8("αψγ"));
  find<QPushButton>(*page, "course-space-key")->click();
  EXPECT_EQ(input->text(), QString::fromUtf8("αψγ "));
  find<QPushButton>(*page, "course-back-to-lesson")->click();
  EXPECT_EQ(find<QLabel>(*page, "course-practice-model")->text(), QString::fromUtf8("ἐν"));
}

// The writing tab is made on its first show: a letter chosen on the reading
// tab before that is its model all the same.
TEST_F(AncientCoursePageTest, ALetterChosenBeforeTheWritingTabFirstShowsIsItsModel) {
  auto page = open();
  EXPECT_EQ(find<QLabel>(*page, "course-practice-model"), nullptr);
  for (QPushButton* card : page->findChildren<QPushButton*>("course-letter-card"))
    if (card->property("glyph").toString() == QString::fromUtf8("ς")) card->click();
  page->tabs()->setCurrentIndex(1);
  test::settle();
  auto* model = find<QLabel>(*page, "course-practice-model");
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->isVisible());
  EXPECT_EQ(model->text(), QString::fromUtf8("ς"));
  EXPECT_FALSE(page->findChildren<QPushButton*>("course-letter-key").isEmpty());
}

TEST_F(AncientCoursePageTest, LecturesPlayFromTheDataFolderAndRefuseWhatIsNotThere) {
  // The lecture plays through the program's real player; the fakes come back after.
  platform::registerAudioPlayerFactory([] { return std::make_shared<QtAudioPlayer>(); });
  const auto fakesBack = qScopeGuard([] { test::installFakePlugins(); });
  auto page = open();
  // The listening and resources tabs are made as they first show.
  EXPECT_EQ(find<CourseResourceBrowser>(*page, "course-resources-tab"), nullptr);
  page->tabs()->setCurrentIndex(3);
  test::settle();
  auto* resources = find<CourseResourceBrowser>(*page, "course-resources-tab");
  page->tabs()->setCurrentIndex(2);
  test::settle();
  auto* lectures = find<CourseResourceBrowser>(*page, "course-lectures-tab");
  ASSERT_TRUE(lectures && resources);
  EXPECT_TRUE(lectures->isVisible());
  ASSERT_EQ(lectures->shown().size(), 3u);
  EXPECT_EQ(resources->shown().size(), 3u);
  find<QCheckBox>(*lectures, "course-filter-offline")->click();
  EXPECT_EQ(lectures->shown().size(), 3u) << "all three name a file";
  EXPECT_EQ(resources->shown().size(), 3u) << "the other tab keeps its own filter";

  lectures->activate(lectures->shown()[1]);
  EXPECT_EQ(snack(), QString::fromUtf8("이 컴퓨터에 음성 파일이 없습니다. 공식 자료를 열어 들어 주세요."));
  lectures->activate(lectures->shown()[2]);
  EXPECT_EQ(snack(), QString::fromUtf8("음성을 재생하지 못했습니다: Invalid resource path"));
  EXPECT_FALSE(page->lecturePlayer()->currentLecture());

  CourseLecturePlayer* player = page->lecturePlayer();
  auto* pause = find<QPushButton>(*lectures, "course-player-pause");
  EXPECT_FALSE(pause->isEnabled());
  lectures->activate(lectures->shown()[0]);
  ASSERT_EQ(player->currentLecture().value_or(QString()), QString::fromUtf8("1강 · 글자"));
  EXPECT_TRUE(pause->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return player->duration() > 0 || !player->currentLecture(); }, 8000));
  if (!player->currentLecture()) GTEST_SKIP() << "no audio output: " << snack().toStdString();
  EXPECT_EQ(find<QLabel>(*lectures, "course-player-time")->text().right(4), "0:00");
  pause->click();
  EXPECT_TRUE(player->paused());
  EXPECT_EQ(pause->toolTip(), QString::fromUtf8("계속 듣기"));
  pause->click();
  ASSERT_TRUE(test::waitUntil([&] { return !player->currentLecture(); }, 8000)) << "the end clears the lecture";
  EXPECT_FALSE(pause->isEnabled());
  // With repeat on, the end keeps the lecture and goes back to 0:00.
  find<QCheckBox>(*lectures, "course-player-repeat")->click();
  lectures->activate(lectures->shown()[0]);
  test::waitUntil([] { return false; }, 900);
  EXPECT_TRUE(player->currentLecture());
  find<QPushButton>(*lectures, "course-player-stop")->click();
  EXPECT_FALSE(player->currentLecture());
  EXPECT_EQ(player->position(), 0);
}

// A platform player that can refuse to stop, shared with the test.
class LectureStopFailingAudio : public test::FakeAudioPlayer {
 public:
  bool failStop = false;
  void stop() override {
    if (failStop) throw std::runtime_error("the device does not answer");
    FakeAudioPlayer::stop();
  }
};

TEST_F(AncientCoursePageTest, TheLecturePanelGoesThroughItsThreeStates) {
  auto fake = std::make_shared<LectureStopFailingAudio>();
  platform::registerAudioPlayerFactory([fake] { return fake; });
  const auto fakesBack = qScopeGuard([] { test::installFakePlugins(); });
  auto page = open();
  page->tabs()->setCurrentIndex(2);
  test::settle();
  auto* lectures = find<CourseResourceBrowser>(*page, "course-lectures-tab");
  CourseLecturePlayer* player = page->lecturePlayer();
  auto* title = find<QLabel>(*lectures, "course-player-current");
  auto* pause = find<QPushButton>(*lectures, "course-player-pause");
  auto* stop = find<QPushButton>(*lectures, "course-player-stop");
  auto* slider = find<QSlider>(*lectures, "course-player-slider");
  auto* rate = find<QComboBox>(*lectures, "course-player-speed");
  auto* repeat = find<QCheckBox>(*lectures, "course-player-repeat");
  ASSERT_TRUE(title && pause && stop && slider && rate && repeat);
  const auto idle = [&] {
    return title->text() == QString::fromUtf8("강의를 선택하면 이곳에서 재생합니다.") && !pause->isEnabled() &&
           !stop->isEnabled() && !slider->isEnabled();
  };
  EXPECT_TRUE(idle());
  EXPECT_EQ(stop->toolTip(), QString::fromUtf8("정지"));
  QStringList rates;
  for (int i = 0; i < rate->count(); ++i) rates << rate->itemText(i);
  EXPECT_EQ(rates, (QStringList{"0.75 배속", "1.0 배속", "1.25 배속", "1.5 배속"}));
  EXPECT_EQ(rate->currentText(), QString::fromUtf8("1.0 배속"));

  // The rate chosen before the start applies to the lecture started next.
  rate->setCurrentIndex(3);
  Q_EMIT rate->activated(3);
  lectures->activate(lectures->shown()[0]);
  EXPECT_EQ(title->text(), QString::fromUtf8("1강 · 글자"));
  EXPECT_DOUBLE_EQ(fake->rate, 1.5);
  EXPECT_EQ(fake->current, platform::AudioPlayer::State::Playing);
  EXPECT_EQ(pause->toolTip(), QString::fromUtf8("잠시 멈춤"));
  EXPECT_TRUE(pause->isEnabled() && stop->isEnabled() && slider->isEnabled());
  // A lecture whose file is not on this computer leaves the playing one playing.
  lectures->activate(lectures->shown()[1]);
  EXPECT_EQ(snack(), QString::fromUtf8("이 컴퓨터에 음성 파일이 없습니다. 공식 자료를 열어 들어 주세요."));
  EXPECT_EQ(title->text(), QString::fromUtf8("1강 · 글자"));
  EXPECT_EQ(fake->current, platform::AudioPlayer::State::Playing);

  // Seeking: to the nearest millisecond, and with every move of the slider.
  fake->length = 20000;
  Q_EMIT fake->durationChanged(20000);
  EXPECT_EQ(slider->maximum(), 20000);
  EXPECT_EQ(player->seek(12345.6), std::nullopt);
  EXPECT_EQ(fake->pos, 12346);
  EXPECT_EQ(slider->value(), 12346);
  EXPECT_EQ(find<QLabel>(*lectures, "course-player-time")->text(), QStringLiteral("0:12 / 0:20"));
  slider->setValue(3000);
  EXPECT_EQ(fake->pos, 3000);
  // The player's own reports move the slider without seeking back.
  const int seeks = static_cast<int>(fake->calls.count(QStringLiteral("seek")));
  Q_EMIT fake->positionChanged(4000);
  EXPECT_EQ(slider->value(), 4000);
  EXPECT_EQ(fake->calls.count(QStringLiteral("seek")), seeks);

  // Paused, then stopped: the panel goes idle; a new start shows the pause button again.
  pause->click();
  EXPECT_EQ(fake->current, platform::AudioPlayer::State::Paused);
  EXPECT_EQ(pause->toolTip(), QString::fromUtf8("계속 듣기"));
  stop->click();
  EXPECT_TRUE(idle());
  EXPECT_EQ(player->position(), 0);
  lectures->activate(lectures->shown()[0]);
  EXPECT_FALSE(player->paused());
  EXPECT_EQ(pause->toolTip(), QString::fromUtf8("잠시 멈춤"));

  // With repeat on the end starts the file again: the title stays, the position is back at 0.
  repeat->click();
  Q_EMIT fake->positionChanged(19000);
  fake->finish();
  EXPECT_EQ(title->text(), QString::fromUtf8("1강 · 글자"));
  EXPECT_EQ(player->position(), 0);
  EXPECT_EQ(fake->calls.back(), QStringLiteral("play"));
  // Without it the end brings the hint back.
  repeat->click();
  fake->finish();
  EXPECT_TRUE(idle());

  // A player that cannot stop: the panel says so and keeps its lecture.
  lectures->activate(lectures->shown()[0]);
  fake->failStop = true;
  stop->click();
  fake->failStop = false;
  EXPECT_EQ(snack(), QString::fromUtf8("정지 실패: the device does not answer"));
  EXPECT_EQ(title->text(), QString::fromUtf8("1강 · 글자"));
  test::grabScreenshot(*page, QStringLiteral("ancient-course-lecture-player"));
}

TEST_F(AncientCoursePageTest, ResourcesOpenTheirFileTheirAddressOrSayWhyNot) {
  const test::FakePlugins plugins = test::installFakePlugins();
  test::writeFile(support.filePath("learning-assets/book.pdf"), "%PDF-1.4");
  auto page = open();
  page->tabs()->setCurrentIndex(3);
  test::settle();
  auto* resources = find<CourseResourceBrowser>(*page, "course-resources-tab");
  ASSERT_NE(resources, nullptr);
  ASSERT_EQ(resources->shown().size(), 3u);
  resources->activate(resources->shown()[0]);  // no file: its official address
  resources->activate(resources->shown()[1]);  // a file in the data folder
  ASSERT_EQ(plugins.urls->opened.size(), 2);
  EXPECT_EQ(plugins.urls->opened[0], QUrl("https://s"));
  EXPECT_EQ(plugins.urls->opened[1], QUrl::fromLocalFile(support.filePath("learning-assets/book.pdf")));
  resources->activate(resources->shown()[2]);
  EXPECT_EQ(snack(), QString::fromUtf8("이 자료는 아직 받지 않았습니다. 자료 화면에서 먼저 받아 주세요."));
  plugins.urls->succeed = false;
  resources->activate(resources->shown()[0]);
  EXPECT_EQ(snack(), QString::fromUtf8("자료를 열 수 없습니다. 출처 주소를 확인해 주세요."));
  // A terms-of-use address that is not a web address is never handed on.
  plugins.urls->succeed = true;
  plugins.urls->opened.clear();
  QToolButton* links = resources->findChildren<QToolButton*>("course-resource-links").at(2);
  links->menu()->actions().at(1)->trigger();
  EXPECT_TRUE(plugins.urls->opened.isEmpty());
  EXPECT_TRUE(snack().startsWith(QString::fromUtf8("링크 열기 실패: ")));
  links->menu()->actions().at(0)->trigger();
  EXPECT_EQ(plugins.urls->opened, QList<QUrl>{QUrl("https://s")});
}

}  // namespace
}  // namespace tarvene

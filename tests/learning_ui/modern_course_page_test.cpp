// The modern course over a course file of the test's own: the practice's
// listen-pause-repeat drill on a fake clock (nine playbacks and nine pauses,
// a stop in a pause, a missing recording, a refused name, a recording that
// never ends), the page's progress kept across a reopening, a broken record
// set aside, the dictionary's search and favourites, the dictation check and
// its character keys, and the resource links.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "core/ui/snackbar.h"
#include "learning/modern_course.h"
#include "learning_ui/modern_course_page.h"
#include "learning_ui/pronunciation_practice.h"
#include "media/qt_audio_player.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "unwritable_settings.h"

namespace tarvene {
namespace {

// Drives the course page and its pronunciation drill with files written to a temporary folder, a
// fake player and settings held in memory. The fixture fills the folder and points an environment
// variable at it before a page is opened; from then on the controller carries the learner's record
// from one page to the next. Drill tests alternate between ending a playback by hand and moving
// the fake clock, then compare the status texts, the player's call log and the messages. Page
// tests reach widgets by object name and check what the page shows against its session and the
// stored JSON. The closing test leaves the fakes aside and plays a recording through the real
// player.
QString modernU8(const char* text) { return QString::fromUtf8(text); }

// The words come in the order of the list's rows, so a comparison with a QStringList checks the
// filter and the order together.
QStringList modernWords(const ModernEntryList& list) {
  QStringList words;
  for (const ModernEntry* e : list.entries()) words << e->word;
  return words;
}

// Gives -1 when the word is not listed; a caller has to rule that out before asking the list for
// the rectangle of that row.
int modernRowOf(const ModernEntryList& list, const char* word) {
  return static_cast<int>(modernWords(list).indexOf(QString::fromUtf8(word)));
}

class ModernCourseTest : public ::testing::Test {
 protected:
  // The course file, its recordings and the environment variable have to be in place before open()
  // builds a page, because the page loads the course while it is being constructed. The
  // recordings' names are taken from the parsed course, so a change to the JSON fixture needs no
  // second list here.
  void SetUp() override {
    ASSERT_TRUE(assets.isValid());
    QFile fixture(test::sourceDir() + QStringLiteral("/tests/learning_ui/modern_course_fixture.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    courseJson = fixture.readAll();
    test::writeFile(assets.filePath("modern_course.json"), courseJson);
    QDir(assets.path()).mkpath("modern_audio");
    // The fake player decodes nothing: the files need only be there.
    for (const ModernAudio& a : parseModernCourse(courseJson, "es").audio)
      test::writeFile(assets.filePath("modern_audio/" + a.file), "ID3");
    // The variable belongs to the whole process, which is why TearDown removes it again: a later
    // suite would otherwise look for its course in a deleted temporary folder.
    qputenv("TARVENE_LEARNING_ASSETS", assets.path().toUtf8());
    plugins = test::installFakePlugins();
    // Every player of the course plays through the one fake the test watches.
    platform::registerAudioPlayerFactory([audio = plugins.audio] { return audio; });
    // Messages need a widget to appear on. Hiding the current one right after attaching keeps a
    // message left by an earlier test from being read by snack().
    appMessenger().attach(&root);
    appMessenger().hideCurrent();
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
  }
  void TearDown() override {
    appMessenger().hideCurrent();
    qunsetenv("TARVENE_LEARNING_ASSETS");
    test::installFakePlugins();
  }
  // Builds a new page on the shared controller. Calling it twice in one test is how a reopening is
  // played through: the second page knows of the first one only what the settings hold. The caller
  // owns the page, and letting go of the pointer closes it.
  std::unique_ptr<ModernCoursePage> open(const char* code = "es", int tab = 0) {
    auto page = std::make_unique<ModernCoursePage>(controller, QString::fromLatin1(code), tab);
    page->resize(900, 1000);
    page->show();
    test::settle();
    return page;
  }
  // Counts the "play" entries in the fake's call log. The number runs on over several runs within
  // a test, until a test clears the log itself, so a second run that starts properly is seen as 2,
  // not 1.
  int plays() const { return static_cast<int>(plugins.audio->calls.count(QStringLiteral("play"))); }
  // An empty string stands for no message, so a test can compare or print the result without
  // checking for null first.
  QString snack() const { return appMessenger().current() ? appMessenger().current()->text() : QString(); }
  // Gives null when no descendant has that name and type. Where a missing widget is a possible
  // outcome, the test asserts the pointer before using it.
  template <typename T>
  static T* child(QWidget& page, const char* name) {
    return page.findChild<T*>(QString::fromLatin1(name));
  }

  QWidget root;
  QTemporaryDir assets;
  QByteArray courseJson;
  test::FakePlugins plugins;
  std::shared_ptr<AppController> controller;
  // Governs a practice only once it has been handed over: the drill fixture passes it to the
  // constructor, a page test through setClock(). As a member of the base class it outlives the
  // drill fixture's practice.
  FakeClock clock;
};

// The practice on its own, on the fake clock: what it showed, in order.
class ModernPracticeDrillTest : public ModernCourseTest {
 protected:
  // The base set-up has to run first, since it reads courseJson and fills the audio folder that
  // the practice is given here. The last constructor argument is the hook the practice calls to
  // silence reading aloud; here it just counts.
  void SetUp() override {
    ModernCourseTest::SetUp();
    course = parseModernCourse(courseJson, "es");
    practice = std::make_unique<PronunciationPractice>(course, assets.filePath("modern_audio"), clock,
                                                        [this] { ++speechStops; });
    // The signal may come more than once while the status text stays the same, so repeats in a row
    // are dropped. The list then holds one entry per step, and the tests can count pauses and
    // address steps by index.
    QObject::connect(practice.get(), &PronunciationPractice::changed, [this] {
      if (statuses.isEmpty() || statuses.back() != practice->status()) statuses << practice->status();
    });
    QObject::connect(practice.get(), &PronunciationPractice::message, [this](const QString& m) { messages << m; });
  }
  // The texts serve as keys too: course.audio finds the recording by the exact sentence, accents
  // and punctuation included.
  QStringList lesson1() const { return {modernU8("¡Hola!"), modernU8("Buenos días."), modernU8("¿Cómo estás?")}; }

  // Declared before the practice, so it is destroyed after it.
  ModernCourse course;
  std::unique_ptr<PronunciationPractice> practice;
  QStringList statuses, messages;
  int speechStops = 0;
};

TEST_F(ModernPracticeDrillTest, ThreeSentencesThreeTimesGiveNinePlaybacksEachFollowedByItsPause) {
  // The braces hold the speed, the number of repeats and the pause in seconds. The true asks for
  // the drill; with false the repeats and the pause are left out, as the next test shows.
  practice->run(lesson1(), true, {1.0, 3, 4});
  EXPECT_EQ(speechStops, 1) << "reading aloud stops first";
  int pauses = 0;
  for (int n = 1; n <= 9; ++n) {
    ASSERT_EQ(plays(), n) << practice->status().toStdString() << " " << plugins.audio->calls.join(",").toStdString();
    // Three playbacks go to one sentence before the next has its turn: (n - 1) / 3 gives 0 for
    // playbacks 1 to 3, 1 for 4 to 6 and 2 for 7 to 9.
    EXPECT_EQ(plugins.audio->source.fileName(), course.audio.value(lesson1().at((n - 1) / 3)).file);
    plugins.audio->finish();
    ASSERT_EQ(practice->status(), pauseStatus(4)) << "playback " << n;
    ++pauses;
    // One millisecond short of the pause must start nothing; the single millisecond after it
    // brings the next playback, or the end of the run after the ninth. Together the two steps pin
    // the pause to exactly 4000 ms.
    clock.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(plays(), n) << "the pause lasts its four seconds";
    clock.advance(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(pauses, 9);
  EXPECT_EQ(plays(), 9);
  EXPECT_EQ(practice->status(), modernU8("연습 완료"));
  EXPECT_FALSE(practice->practising());
  EXPECT_EQ(statuses.at(1), modernU8("듣기 1/3 · 1/3회")) << "after 준비";
  EXPECT_EQ(statuses.count(pauseStatus(4)), 9);
  // The run leaves 20 statuses: the preparation, nine pairs of listening and pause, and the
  // completion. Counting back three from the end gives index 17, the ninth listening, with its
  // pause at 18 and the completion at 19.
  EXPECT_EQ(statuses.at(statuses.size() - 3), modernU8("듣기 3/3 · 3/3회"));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ModernPracticeDrillTest, OnePlaybackWithoutAPauseAndTheSpeedInTheTimeout) {
  // The options still ask for three repeats and a four-second pause, yet the status reads 1/1 for
  // both sentence and repeat: without the drill flag just the speed is taken from them.
  practice->run({modernU8("café")}, false, {1.25, 3, 4});
  EXPECT_EQ(practice->status(), modernU8("듣기 1/1 · 1/1회"));
  EXPECT_EQ(plugins.audio->rate, 1.25);
  plugins.audio->finish();
  EXPECT_EQ(practice->status(), modernU8("연습 완료"));
  EXPECT_EQ(clock.pendingTimers(), 0) << "no pause, and the timeout is gone with the playback";
  // A recording that never reports its end fails once its timeout (400 ms at 1.25 + 15 s) is over.
  practice->run({modernU8("café")}, false, {1.25, 3, 4});
  // 400 ms of sound and 15000 ms of grace make 15400 ms. At 15399 the run is still waiting, and
  // the one millisecond that follows fails it.
  clock.advance(std::chrono::milliseconds(15399));
  EXPECT_TRUE(practice->practising());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(practice->status(), modernU8("재생 실패"));
  // Comparing the whole list also shows that the first, completed run left no message behind.
  EXPECT_EQ(messages, QStringList{modernU8("저장된 발음을 재생할 수 없습니다. 앱 설치 파일과 출력 장치를 확인하세요.")});
}

TEST_F(ModernPracticeDrillTest, AStopInAPauseEndsTheRunAtOnce) {
  practice->run(lesson1(), true, {1.0, 3, 4});
  plugins.audio->finish();
  ASSERT_EQ(practice->status(), pauseStatus(4));
  // The refusal has to leave the run in progress as it is: the play count stays at 1, and the stop
  // below still finds a practice to end.
  practice->run(lesson1(), true, {1.0, 3, 4});
  EXPECT_EQ(plays(), 1) << "a second run is refused while one practises";
  practice->stop();
  EXPECT_EQ(practice->status(), modernU8("중지"));
  EXPECT_FALSE(practice->practising());
  // A minute is longer than the four-second pause and longer than the playback timeout, so a timer
  // that survived the stop would have fired by now and changed the count or the status.
  clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(plays(), 1) << "nothing plays after the stop";
  EXPECT_EQ(practice->status(), modernU8("중지"));
  // A stop while a recording plays: its end no longer moves anything.
  practice->run(lesson1(), true, {1.0, 3, 4});
  // The log was not cleared, so the first playback of this run is the second of the test.
  ASSERT_EQ(plays(), 2);
  practice->stop();
  // The player reports an end that belongs to a run already stopped. Taking it for a live one
  // would move the practice on to a pause and then to another playback.
  plugins.audio->finish();
  clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(plays(), 2);
  EXPECT_EQ(practice->status(), modernU8("중지"));
}

TEST_F(ModernPracticeDrillTest, WhatCannotBePlayedFailsTheRunWithItsMessage) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"Sin grabación.", "no audio entry"},
      {"pan", "an upper-case digit in the name"},
  };
  for (const auto& c : cases) {
    // The cases share one practice and one player, so messages and calls from the case before must
    // go, or the counts of 1 below would add up.
    messages.clear();
    plugins.audio->calls.clear();
    practice->run({modernU8("¡Hola!"), modernU8(c.text)}, false, {});
    plugins.audio->finish();  // the first one plays
    EXPECT_EQ(practice->status(), modernU8("재생 실패")) << c.why;
    EXPECT_FALSE(practice->practising()) << c.why;
    // The log holds one "source" entry, from the sentence that did play. The unplayable text is
    // turned down before the player is given a file, so the failure comes from the practice's own
    // checks and not from the player.
    EXPECT_EQ(plugins.audio->calls.count("source"), 1) << c.why << ": nothing more was opened";
    EXPECT_EQ(messages.size(), 1) << c.why;
  }
  // With nothing to practise the run is answered by a message that points to the favourites. The
  // messages of the last case are still in the list, hence back().
  practice->run({}, true, {});
  EXPECT_EQ(messages.back(), modernU8("먼저 사전에서 즐겨찾기 단어를 선택하세요."));
}

TEST_F(ModernCourseTest, ProgressAndFavouritesComeBackAfterAReopening) {
  {
    auto page = open();
    ASSERT_TRUE(page->session()) << page->loadError().value_or(QString()).toStdString();
    EXPECT_EQ(child<QLabel>(*page, "modern-course-title")->text(), modernU8("스페인어 첫걸음"));
    // Opening alone must not create a record; the key appears with the first change the learner
    // makes.
    EXPECT_FALSE(controller->settings().contains("modern_course_v1_es")) << "nothing written before a change";
    child<QCheckBox>(*page, "modern-lesson-done")->click();
    EXPECT_EQ(child<QLabel>(*page, "modern-course-done-line")->text(), modernU8("학습 완료 1 / 2"));
    // The chips come in lesson order, so index 1 is the second lesson. Moving to it also lets the
    // first chip be read while it is not the chosen one, with its tick.
    QAbstractButton* chip = page->findChildren<QAbstractButton*>("modern-lesson-chip").at(1);
    chip->click();
    EXPECT_EQ(page->findChildren<QAbstractButton*>("modern-lesson-chip").at(0)->text(), modernU8("1. 인사 ✓"));
    EXPECT_EQ(child<QLabel>(*page, "modern-lesson-title")->text(), modernU8("장소 묻기"));
    page->tabs()->setCurrentIndex(1);
    test::settle();
    auto* list = child<ModernEntryList>(*page, "modern-entry-list");
    const int cafe = modernRowOf(*list, "café");
    ASSERT_GE(cafe, 0);
    // The star is painted by the list and is no widget of its own, so the click has to go to the
    // viewport, at the middle of the rectangle the list reports for that row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->starRect(cafe).center());
    EXPECT_TRUE(page->session()->isStarred(modernU8("café")));
    test::grabScreenshot(*page, "modern-course-dictionary-ko");
  }
  // The first page is gone by now, so this is the text a reopening starts from. The comparison is
  // literal: the order of the fields, the compact form and the zero-based lesson number are all
  // part of it, and 1 means the second lesson.
  EXPECT_EQ(controller->settings().text("modern_course_v1_es"),
            modernU8(R"({"done":["es-01"],"stars":["café"],"lesson":1})"));
  auto page = open("es", 1);
  EXPECT_EQ(page->tabs()->currentIndex(), 1) << "the dictionary tab";
  EXPECT_EQ(page->session()->lessonIndex(), 1);
  EXPECT_TRUE(page->session()->isDone("es-01"));
  EXPECT_TRUE(page->session()->isStarred(modernU8("café")));
  child<QCheckBox>(*page, "modern-favourites-only")->click();
  EXPECT_EQ(modernWords(*child<ModernEntryList>(*page, "modern-entry-list")), QStringList{modernU8("café")});
  EXPECT_EQ(child<QCheckBox>(*page, "modern-favourites-only")->text(), modernU8("즐겨찾기만 · 1개 / 기초 사전 4개"));
  // The practice's favourites source takes the starred words.
  page->tabs()->setCurrentIndex(3);
  auto* source = child<QComboBox>(*page, "modern-practice-source");
  source->setCurrentIndex(1);
  // setCurrentIndex() changes the box without emitting activated(), which Qt keeps for a choice
  // made by the user. The test sends it by hand so that the page hears of the new source.
  Q_EMIT source->activated(1);
  EXPECT_EQ(child<QLabel>(*page, "modern-practice-selection")->text(),
            modernU8("선택: 장소 묻기 · 1개 항목. 단원은 기초 과정에서 바꿀 수 있습니다."));
}

// A data folder the settings file cannot be written in (read-only, or a file
// standing where the folder was): the course says the record was not saved and
// keeps what the learner set.
TEST_F(ModernCourseTest, ARefusedWriteOfTheRecordIsTold) {
  QTemporaryDir data;
  // The store is exchanged before the page opens, so the course works on the unwritable one from
  // its first access.
  controller->settingsStore = test::unwritableSettings(data);
  auto page = open();
  ASSERT_TRUE(page->session());
  child<QCheckBox>(*page, "modern-lesson-done")->click();
  // Waits for the message, as a failed write need not be reported before click() returns.
  ASSERT_TRUE(test::waitUntil([&] { return snack() == modernU8("학습 기록을 저장하지 못했습니다."); })) << snack().toStdString();
  EXPECT_TRUE(page->session()->isDone("es-01")) << "the change stays in memory";
  // The settings still answer with the new text although the file refused it, so the change is
  // kept for as long as the program runs.
  EXPECT_TRUE(controller->settings().text("modern_course_v1_es").contains(QStringLiteral("es-01")));
}

TEST_F(ModernCourseTest, ABrokenRecordIsSetAsideAndTheCourseOpensAfresh) {
  // Well-formed JSON with the wrong content: "done" has to list lesson ids as text, and here it
  // holds a number. The record is refused for its shape, not for a syntax error.
  controller->settings().setString("modern_course_v1_es", R"({"done": [1]})");
  auto page = open();
  ASSERT_TRUE(page->session()) << "the course opens";
  EXPECT_EQ(snack(), modernU8("학습 기록을 읽지 못해 따로 보관하고 새로 시작합니다."));
  EXPECT_TRUE(page->session()->done().isEmpty());
  bool kept = false;
  // The key of the copy goes on after ".broken-" with a part the test does not fix, so it looks
  // for the beginning of the key together with the untouched old text.
  for (const QString& key : controller->settings().keys())
    kept |= key.startsWith("modern_course_v1_es.broken-") && controller->settings().text(key) == R"({"done": [1]})";
  EXPECT_TRUE(kept) << "the old text is kept under another key";
}

// The course has two lessons, so a stored 99 becomes index 1 and a stored -4 becomes 0. The
// unknown id "gone" is counted beside es-01, which gives 2 / 2, and a record without "done" counts
// as none.
TEST_F(ModernCourseTest, AStoredLessonIsClampedAndAStaleDoneIdStillCounts) {
  const struct {
    const char* stored;
    int lesson;
    const char* doneLine;
  } cases[] = {
      {R"({"done":["gone","es-01"],"stars":[],"lesson":99})", 1, "학습 완료 2 / 2"},
      {R"({"lesson":-4})", 0, "학습 완료 0 / 2"},
  };
  for (const auto& c : cases) {
    controller->settings().setString("modern_course_v1_es", QString::fromUtf8(c.stored));
    auto page = open();
    EXPECT_EQ(page->session()->lessonIndex(), c.lesson) << c.stored;
    EXPECT_EQ(child<QLabel>(*page, "modern-course-done-line")->text(), modernU8(c.doneLine)) << c.stored;
    // The clamped lesson lives in the session alone; opening a course leaves the stored text as it
    // was until the learner changes something.
    EXPECT_EQ(controller->settings().text("modern_course_v1_es"), QString::fromUtf8(c.stored)) << "not rewritten on open";
  }
}

TEST_F(ModernCourseTest, AMissingCourseShowsTheLoadErrorInsteadOfTheTabs) {
  const struct {
    const char* code;
    bool removeFile;
  } cases[] = {{"es", true}, {"id", false}, {"fr", false}};
  // Two ways to fail end in the same label: the file is absent, or it is there but offers no
  // course for the code. Neither leaves a session or tabs, so a caller has to check both pointers
  // before use.
  for (const auto& c : cases) {
    if (c.removeFile) QFile::remove(assets.filePath("modern_course.json"));
    auto page = open(c.code);
    EXPECT_FALSE(page->session()) << c.code;
    EXPECT_FALSE(page->tabs()) << c.code;
    ASSERT_TRUE(child<QLabel>(*page, "modern-course-load-error")) << c.code;
    EXPECT_EQ(child<QLabel>(*page, "modern-course-load-error")->text(),
              modernU8("학습 자료를 열지 못했습니다. 앱을 다시 시작해 주세요."));
    // The file goes back before the next case, so that "id" and "fr" fail on their code and not on
    // a file still missing.
    if (c.removeFile) test::writeFile(assets.filePath("modern_course.json"), courseJson);
  }
}

TEST_F(ModernCourseTest, DictationChecksTheSentenceAndTheKeysTypeIntoTheField) {
  auto page = open();
  page->selectLesson(1);
  page->tabs()->setCurrentIndex(2);
  test::settle();
  auto* heading = child<QLabel>(*page, "modern-dictation-heading");
  auto* field = child<QPlainTextEdit>(*page, "modern-dictation-field");
  auto* check = child<QPushButton>(*page, "modern-dictation-check");
  auto* feedback = child<QLabel>(*page, "modern-dictation-feedback");
  EXPECT_EQ(heading->text(), modernU8("2. 장소 묻기 · 문장 1/5"));
  EXPECT_EQ(child<QLabel>(*page, "modern-dictation-ko")->text(), modernU8("화장실이 어디에 있어요?"));
  EXPECT_FALSE(child<QLabel>(*page, "modern-dictation-example")->isVisibleTo(page.get()));
  child<QPushButton>(*page, "modern-dictation-toggle")->click();
  EXPECT_TRUE(child<QLabel>(*page, "modern-dictation-example")->isVisibleTo(page.get()));
  EXPECT_EQ(child<QPushButton>(*page, "modern-dictation-toggle")->text(), modernU8("예문 숨기기"));
  // The right letters without their accents: the check must not accept them, although the
  // dictionary's search does find "café" under "cafe".
  field->setPlainText("donde esta el bano");
  check->click();
  EXPECT_EQ(feedback->text(), modernU8("예문과 다릅니다. 철자와 강세표를 확인하세요."));
  // Typed with the keys: "d", then ó from its key, …, then "ñ".
  field->setPlainText("  DONDE ESTÁ EL BAO ");
  QTextCursor cursor = field->textCursor();
  // Two blanks and the D take up positions 0 to 2, so the O lies between 3 and 4. With it selected
  // the key replaces a letter instead of adding one, and the caret ends up behind the new letter,
  // at 4.
  cursor.setPosition(3);
  cursor.setPosition(4, QTextCursor::KeepAnchor);  // the O of DONDE
  field->setTextCursor(cursor);
  // Finds a character key by its label and gives null when the course has none, so a label is
  // asserted before its first click.
  const auto key = [&](const char* c) {
    for (QPushButton* b : page->findChildren<QPushButton*>("modern-character-key"))
      if (b->text() == modernU8(c)) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  ASSERT_TRUE(key("ó"));
  key("ó")->click();
  EXPECT_EQ(field->toPlainText(), modernU8("  DóNDE ESTÁ EL BAO "));
  EXPECT_EQ(field->textCursor().position(), 4);
  cursor = field->textCursor();
  // Position 18 lies between the A and the O of BAO: the word starts at 16. With nothing selected
  // the key inserts, and BAO becomes BAñO.
  cursor.setPosition(18);
  field->setTextCursor(cursor);
  key("ñ")->click();
  EXPECT_EQ(field->toPlainText(), modernU8("  DóNDE ESTÁ EL BAñO "));
  // Accepted in mixed case, with blanks at both ends and without punctuation: the comparison
  // passes over these, while the accents tested above do count.
  check->click();
  EXPECT_EQ(feedback->text(), modernU8("정확합니다!"));
  test::grabScreenshot(*page, "modern-course-dictation-ko");
  // "다음 문장" goes round after the fifth and starts clean.
  for (int i = 0; i < 5; ++i) child<QPushButton>(*page, "modern-dictation-next")->click();
  EXPECT_EQ(heading->text(), modernU8("2. 장소 묻기 · 문장 1/5"));
  EXPECT_TRUE(field->toPlainText().isEmpty());
  EXPECT_FALSE(feedback->isVisibleTo(page.get()));
  EXPECT_FALSE(child<QLabel>(*page, "modern-dictation-example")->isVisibleTo(page.get()));
  // Malay has no character keys.
  auto malay = open("ms");
  EXPECT_TRUE(malay->findChildren<QPushButton*>("modern-character-key").isEmpty());
  EXPECT_EQ(child<QLabel>(*malay, "modern-practice-notice")->text(), modernU8("시험용 합성 음성"));
}

TEST_F(ModernCourseTest, TheDictionarySearchesFoldedAndShowsAnEntry) {
  auto page = open("es", 1);
  auto* search = child<QLineEdit>(*page, "modern-dictionary-search");
  EXPECT_EQ(search->placeholderText(), modernU8("한국어 또는 스페인어 검색"));
  auto* list = child<ModernEntryList>(*page, "modern-entry-list");
  const auto shown = [&] { return modernWords(*list); };
  // The search folds accents on its side, so the plain "cafe" finds "café".
  search->setText("cafe");
  test::settle();
  EXPECT_EQ(shown(), QStringList{modernU8("café")});
  search->setText("nino");
  test::settle();
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_TRUE(child<QLabel>(*page, "modern-dictionary-empty")->isVisibleTo(page.get()));
  // The search text is cleared before a category is chosen, so that the two words below come from
  // the category alone.
  search->clear();
  for (QAbstractButton* chip : page->findChildren<QAbstractButton*>("modern-category-chip"))
    if (chip->text() == modernU8("음식")) chip->click();
  test::settle();
  EXPECT_EQ(shown(), (QStringList{modernU8("café"), "pan"}));
  // The speaker plays the word once; the row elsewhere opens the entry.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->speakerRect(0).center());
  EXPECT_EQ(page->practice()->status(), modernU8("듣기 1/1 · 1/1회"));
  EXPECT_EQ(plugins.audio->source.fileName(), QStringLiteral("es_00000000000000000009.mp3"));
  plugins.audio->finish();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  auto* dialog = page->findChild<QDialog*>("modern-entry-dialog");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLabel*>("modern-entry-category")->text(), modernU8("분류: 음식"));
  // The dialog may be deleted once it closes. The guarded pointer then turns null, and the wait
  // accepts that as well as a dialog that is merely hidden.
  QPointer<QDialog> shownDialog(dialog);
  dialog->findChild<QPushButton*>("modern-entry-close")->click();
  EXPECT_TRUE(test::waitUntil([&] { return !shownDialog || !shownDialog->isVisible(); }));
}

TEST_F(ModernCourseTest, ChoosingALessonDuringPracticeStopsItAndResetsTheDictation) {
  auto page = open();
  // The page's practice takes the test's clock before it starts, so its pauses and timeout can be
  // run through without waiting.
  page->practice()->setClock(clock);
  page->tabs()->setCurrentIndex(3);
  child<QPushButton>(*page, "modern-practice-start")->click();
  EXPECT_TRUE(page->practice()->practising());
  // While a run is on, starting is locked and so is the speed, and the stop button in turn is
  // enabled.
  EXPECT_FALSE(child<QPushButton>(*page, "modern-practice-start")->isEnabled());
  EXPECT_TRUE(child<QToolButton>(*page, "modern-stop-listening")->isEnabled());
  EXPECT_FALSE(child<QComboBox>(*page, "modern-practice-speed")->isEnabled());
  EXPECT_EQ(child<QLabel>(*page, "modern-practice-status")->text(), modernU8("듣기 1/3 · 1/3회"));
  test::grabScreenshot(*page, "modern-course-practice-ko");
  page->selectLesson(1);
  EXPECT_FALSE(page->practice()->practising());
  EXPECT_EQ(child<QLabel>(*page, "modern-practice-status")->text(), modernU8("중지"));
  EXPECT_EQ(page->session()->sentenceIndex(), 0);
  // The end of the stopped recording arrives late and half a minute passes; neither may start
  // another playback for the lesson that was left.
  plugins.audio->finish();
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(plays(), 1);
  // Closing during a run stops the sound; nothing follows.
  child<QPushButton>(*page, "modern-practice-start")->click();
  ASSERT_EQ(plays(), 2);
  // Destroying the page in the middle of a playback has to stop the player. The player itself
  // lives on in the fixture, so its state can still be read afterwards.
  page.reset();
  EXPECT_EQ(plugins.audio->current, test::FakeAudioPlayer::State::Stopped);
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(plays(), 2);
}

// A player whose stop fails: the stop buttons end the run all the same and nothing reaches the error hooks.
class ModernFailingStopPlayer : public test::FakeAudioPlayer {
 public:
  // Switched on just around the click on a stop button, so that the page's other calls to the
  // player go through.
  bool failStop = false;
  void stop() override {
    if (failStop) throw std::runtime_error("the device went away");
    FakeAudioPlayer::stop();
  }
};

TEST_F(ModernCourseTest, AFailingStopEndsThePracticeWithoutAnUncaughtError) {
  auto failing = std::make_shared<ModernFailingStopPlayer>();
  // Registered before the page is opened, in place of the fixture's player; the practice then gets
  // the one whose stop can be made to fail.
  platform::registerAudioPlayerFactory([failing] { return failing; });
  QStringList log;
  setDebugLogSink([&log](const QString& line) { log << line; });
  // Declared after the log and before the page. Locals go in reverse order, so the page can still
  // write to the log while it closes, and the sink is taken away before the list it refers to is
  // gone.
  const auto sinkBack = qScopeGuard([] { setDebugLogSink(nullptr); });
  auto page = open();
  page->tabs()->setCurrentIndex(3);
  for (const char* stop : {"modern-practice-stop", "modern-stop-listening"}) {
    child<QPushButton>(*page, "modern-practice-start")->click();
    ASSERT_TRUE(page->practice()->practising());
    failing->failStop = true;
    child<QAbstractButton>(*page, stop)->click();
    failing->failStop = false;
    EXPECT_FALSE(page->practice()->practising()) << stop;
    EXPECT_EQ(child<QLabel>(*page, "modern-practice-status")->text(), modernU8("중지")) << stop;
    // The click threw before the fake could change its state. The qualified call stops it
    // directly, so the second button begins with a stopped player as well.
    failing->FakeAudioPlayer::stop();
  }
  // The failure has to be in the log as the practice's own report, with the player's reason, and
  // must not show up as an uncaught error.
  EXPECT_TRUE(log.filter(modernU8("잡지 못한 오류")).isEmpty()) << log.join('\n').toStdString();
  EXPECT_FALSE(log.filter(modernU8("발음 재생을 멈추지 못했습니다: the device went away")).isEmpty());
}

TEST_F(ModernCourseTest, ResourcesOpenWebAddressesOnly) {
  auto page = open();
  page->tabs()->setCurrentIndex(4);
  const QList<ListRow*> rows = page->findChildren<ListRow*>("modern-resource");
  ASSERT_EQ(rows.size(), 2);
  // Emits the row's signal directly, so what is tested is the page's handling of the address and
  // not the mouse path to the row.
  rows[0]->clicked();
  EXPECT_EQ(plugins.urls->opened, QList<QUrl>{QUrl("https://example.org/es")});
  rows[1]->clicked();
  // The count stays at 1 because the second address is turned down by the page and does not reach
  // the platform's opener.
  EXPECT_EQ(plugins.urls->opened.size(), 1) << "not handed on";
  EXPECT_EQ(snack(), localize("사이트를 열 수 없습니다. 인터넷 연결을 확인하세요."));
  plugins.urls->succeed = false;
  rows[0]->clicked();
  EXPECT_EQ(snack(), localize("사이트를 열 수 없습니다. 인터넷 연결을 확인하세요."));
  EXPECT_EQ(child<QLabel>(*page, "modern-resources-credit")->text(), modernU8("시험용 과정 · 이 프로그램의 시험을 위해 썼습니다."));
}

TEST_F(ModernCourseTest, EveryTabInKoreanAndEnglish) {
  for (UiLang lang : {UiLang::ko, UiLang::en}) {
    // The language is set before the page is built. It holds for the whole process, so the test
    // returns to Korean at its end for those that follow.
    setUiLang(lang);
    auto page = open();
    const char* names[] = {"course", "dictionary", "dictation", "practice", "resources"};
    for (int i = 0; i < 5; ++i) {
      page->tabs()->setCurrentIndex(i);
      test::settle();
      test::grabScreenshot(*page, QStringLiteral("modern-course-tab-%1-%2")
                                      .arg(QString::fromLatin1(names[i]), lang == UiLang::ko ? "ko" : "en"));
    }
    EXPECT_EQ(page->tabs()->tabText(1), modernU8("기초 사전")) << "the course's texts stay Korean";
  }
  setUiLang(UiLang::ko);
}

// A recording shipped beside the program, through the program's own player: its end finishes the run.
TEST(ModernCourseRecordings, AShippedRecordingPlaysToItsEndThroughTheProgramsPlayer) {
  platform::registerAudioPlayerFactory([] { return std::make_shared<QtAudioPlayer>(); });
  // This test stands outside the fixture and has no TearDown, so the guard brings the fakes back,
  // also when an assertion or the skip leaves the function early.
  const auto fakesBack = qScopeGuard([] { test::installFakePlugins(); });
  const QString folder = test::buildDir() + QStringLiteral("/runner/assets/learning");
  const ModernCourse course = loadModernCourse(folder, QStringLiteral("es"));
  const QString text = course.lessons.at(0).examples.at(0).text;
  ASSERT_TRUE(course.audio.contains(text));
  PronunciationPractice practice(course, modernAudioFolder(folder), Clock::instance(), {});
  QStringList messages;
  QObject::connect(&practice, &PronunciationPractice::message, [&](const QString& m) { messages << m; });
  practice.run({text}, false, {});
  ASSERT_TRUE(practice.practising());
  // Real time passes here, as the practice runs on the system's clock. A recording that plays but
  // reports no end is failed by the practice's own timeout, so the wait leaves room for that too.
  ASSERT_TRUE(test::waitUntil([&] { return !practice.practising(); }, 20000));
  // A machine without sound output fails the playback itself, which says nothing about the
  // program, so the test is skipped there.
  if (practice.status() == modernU8("재생 실패")) GTEST_SKIP() << "no audio output here";
  EXPECT_EQ(practice.status(), modernU8("연습 완료"));
  EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
}  // namespace tarvene

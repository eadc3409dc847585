// The course's data, progress and practice: the course file's shape, the
// progress record read back (clamped, bounded, a broken one moved aside and
// never lost), writes that wait for the learner to stop, and the letter
// checks in both modes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/settings_store.h"
#include "learning/ancient_course.h"

namespace tarvene {
namespace {

// Exercises the course from its parsers up to a learner's session, with settings in memory and a
// clock that moves only when a test advances it. courseJson builds a Greek course with the lesson
// ids l0, l1 and so on, which parseAncientCourse turns into the course a session runs on. The
// session hands its changes to a CourseProgressStore, which writes them to the settings after a
// pause or when the session is destroyed. Tests therefore end a session by scope or reset() before
// they parse the stored record again. The letter practice functions are checked directly through
// tables of cases.
QByteArray courseJson(int lessons) {
  QJsonArray list;
  for (int i = 0; i < lessons; ++i)
    list.append(QJsonObject{{"id", QStringLiteral("l%1").arg(i)},
                            {"title", QStringLiteral("Lesson %1").arg(i)},
                            {"text", QStringLiteral("ἐν ἀρχῇ %1").arg(i)}});
  return QJsonDocument(QJsonObject{{"grc", QJsonObject{{"lessons", list}, {"letters", QJsonArray{}}}}}).toJson();
}

// The ids are l0 to l2, so the 3 passed to parseCourseProgress below is the lesson count and 2 the
// last valid index.
AncientCourse threeLessons() { return parseAncientCourse(courseJson(3), QStringLiteral("grc")); }

// Each test gets a fresh controller, so no record carries over from one test to the next.
class CourseProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings and clock are put in place before any store is built on the controller.
    controller.settingsStore = SettingsStore::inMemory();
    controller.setClock(clock);
  }
  // The raw record, empty as long as nothing has been written; the tests use that to prove a write
  // is still waiting.
  QString stored() const { return controller.settings().text(QStringLiteral("ancient_course_v1_grc")); }
  // A second call within a test stands for reopening the course, as both sessions share the
  // controller's settings. The notice from restore() is dropped here; the test of a broken record
  // builds its own session to see it.
  std::unique_ptr<AncientCourseSession> session() {
    auto s = std::make_unique<AncientCourseSession>(
        threeLessons(), std::make_unique<CourseProgressStore>(controller, QStringLiteral("grc")));
    s->restore();
    return s;
  }
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  AppController controller;
};

TEST(AncientCourseData, CourseFilesThatCannotServeTheLanguageAreRefused) {
  const struct {
    const char* name;
    QByteArray json;
  } cases[] = {
      {"not JSON", "{lessons"},
      {"a list", "[]"},
      {"no member for the language", R"({"he": {"lessons": [{"id": "a"}]}})"},
      {"no lessons", R"({"grc": {"lessons": [], "letters": []}})"},
  };
  for (const auto& c : cases)
    EXPECT_THROW(parseAncientCourse(c.json, QStringLiteral("grc")), CourseDataError) << c.name;
  EXPECT_EQ(parseAncientCourse(courseJson(2), QStringLiteral("grc")).lessons.size(), 2u);
  EXPECT_EQ(courseLanguageFor(QStringLiteral("grc")), "grc");
  // The module's language code and the course's differ for Hebrew: "hbo" leads to "he", which the
  // course file and the progress key use.
  EXPECT_EQ(courseLanguageFor(QStringLiteral("hbo")), "he");
  EXPECT_EQ(courseProgressKey(QStringLiteral("he")), "ancient_course_v1_he");
}

TEST(AncientCourseData, StoredProgressIsReadBackClampedAndWithIntegerPoints) {
  const struct {
    const char* json;
    int lesson;
    int done;
    size_t strokes;
  } cases[] = {
      {"", 0, 0, 0},
      {"{}", 0, 0, 0},
      {R"({"lesson": 9})", 2, 0, 0},
      {R"({"lesson": -4})", 0, 0, 0},
      {R"({"lesson": 1, "done": ["l1", "gone", "l1"]})", 1, 2, 0},
      {R"({"strokes": [[[0, 1], [0.5, 0.25]], [[1, 0]]]})", 0, 0, 2},
  };
  // With 3 lessons, lesson 9 becomes 2 and -4 becomes 0. The done list drops the repeated "l1" but
  // keeps "gone", which is no lesson's id, so 2 remain. The last case holds two strokes, of two
  // points and one. Empty text reads as a fresh record, not a broken one.
  for (const auto& c : cases) {
    const CourseProgress p = parseCourseProgress(QString::fromUtf8(c.json), 3);
    EXPECT_EQ(p.lesson, c.lesson) << c.json;
    EXPECT_EQ(p.done.size(), c.done) << c.json;
    EXPECT_EQ(p.strokes.size(), c.strokes) << c.json;
  }
  const CourseProgress p =
      parseCourseProgress(QStringLiteral(R"({"strokes": [[[0, 1], [0.5, 0.25]]], "notes": "메모"})"), 3);
  EXPECT_EQ(p.strokes[0][0], QPointF(0, 1));
  EXPECT_EQ(p.strokes[0][1], QPointF(0.5, 0.25));
  EXPECT_EQ(parseCourseProgress(serializeCourseProgress(p), 3), p) << "written and read back unchanged";
  // Points stored as integers are written back as floating-point numbers, the members in their fixed order.
  const CourseProgress integers = parseCourseProgress(
      QString::fromUtf8(R"({"strokes": [[[3, 4]]], "notes": "메모", "done": ["l2", "l1"], "lesson": 2})"), 3);
  // Reading doesn't force points into the pad's 0 to 1 range: 3 and 4 come back as they were
  // stored.
  EXPECT_EQ(integers.strokes[0][0], QPointF(3.0, 4.0));
  // Compared as text, so a change of member order or number format fails here even if the record
  // would still parse. The done ids keep the order they were stored in.
  EXPECT_EQ(serializeCourseProgress(integers),
            QString::fromUtf8(R"({"lesson":2,"done":["l2","l1"],"notes":"메모","strokes":[[[3.0,4.0]]]})"));
}

// A wrong type is refused, unlike a lesson number that is merely out of range, which is clamped.
// In the last two cases a stroke's points are bare numbers, and a point has only one coordinate.
TEST(AncientCourseData, RecordsOfTheWrongShapeAreBroken) {
  for (const char* json : {"not json", "[1, 2]", R"({"lesson": "two"})", R"({"done": "l1"})", R"({"done": [3]})",
                           R"({"notes": 5})", R"({"strokes": [[1, 2]]})", R"({"strokes": [[[1]]]})"})
    EXPECT_THROW(parseCourseProgress(QString::fromUtf8(json), 3), BrokenProgressError) << json;
}

// The keys come 500 ms apart, less than the 800 ms wait, so each one starts the wait again. After
// the last key 500 ms pass in the loop and 300 more below, which makes exactly 800. A wait counted
// from the first key would have written during the typing.
TEST_F(CourseProgressTest, AMemoTypedKeyByKeyIsWrittenOnce800MsAfterTheLastKey) {
  auto s = session();
  for (const QString& text : {QStringLiteral("오"), QStringLiteral("오늘"), QStringLiteral("오늘 배운")}) {
    s->setMemo(text);
    clock->advance(std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(stored().isEmpty()) << "nothing written while the learner types";
  clock->advance(std::chrono::milliseconds(300));
  EXPECT_EQ(parseCourseProgress(stored(), 3).notes, "오늘 배운");
  // With nothing pending, closing the session has nothing left to save.
  EXPECT_FALSE(s->store().pending());
}

TEST_F(CourseProgressTest, ClosingTheCourseWritesWhatIsPending) {
  {
    // The clock is never advanced in this test, so the record can only come from the session's
    // destruction at the end of this block.
    auto s = session();
    s->goToLesson(1);
    // Marks the current lesson, which is why it follows goToLesson(1) and "l1" is the id stored.
    s->setDone(true);
    s->startStroke({0.1, 0.2});
    s->extendStroke({1.4, -0.3});
    s->endStroke();
    EXPECT_TRUE(stored().isEmpty());
  }
  const CourseProgress p = parseCourseProgress(stored(), 3);
  EXPECT_EQ(p.lesson, 1);
  EXPECT_EQ(p.done, QStringList{"l1"});
  ASSERT_EQ(p.strokes.size(), 1u);
  // The drag to (1.4, -0.3) is clamped on each axis to 0 to 1, giving (1, 0).
  EXPECT_EQ(p.strokes[0].back(), QPointF(1, 0)) << "a drag beyond the pad stays on its border";
  auto reopened = session();
  EXPECT_EQ(reopened->lessonIndex(), 1);
  EXPECT_TRUE(reopened->isDone("l1"));
  EXPECT_EQ(reopened->strokes().size(), 1u);
}

TEST_F(CourseProgressTest, ABrokenRecordIsMovedAsideAndTheCourseStartsAfresh) {
  // A record cut off in the middle of a string, which can't be parsed as JSON.
  controller.settings().setString(QStringLiteral("ancient_course_v1_grc"), QStringLiteral("{\"notes\": \"half"));
  auto s = std::make_unique<AncientCourseSession>(
      threeLessons(), std::make_unique<CourseProgressStore>(controller, QStringLiteral("grc")));
  const auto notice = s->restore();
  ASSERT_TRUE(notice);
  EXPECT_EQ(s->lessonIndex(), 0);
  // The old key has to be free, or the next save would overwrite the learner's only copy.
  EXPECT_FALSE(controller.settings().contains(QStringLiteral("ancient_course_v1_grc")));
  QStringList aside;
  // The key's ending isn't fixed, so the copy is found by its prefix.
  for (const QString& key : controller.settings().keys())
    if (key.startsWith(QStringLiteral("ancient_course_v1_grc.broken-"))) aside << key;
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(controller.settings().text(aside.front()), "{\"notes\": \"half") << "kept as it was";
  s->setMemo(QStringLiteral("새 메모"));
  s.reset();
  // After the move, saving goes on under the usual key.
  EXPECT_EQ(parseCourseProgress(stored(), 3).notes, "새 메모");
}

TEST_F(CourseProgressTest, ThePadKeepsItsLatestStrokesAndABoundedStroke) {
  auto s = session();
  // Five strokes too many: those with i from 0 to 4 are dropped, so the front one is i = 5 with y
  // = 0.005.
  for (size_t i = 0; i < kMaxPadStrokes + 5; ++i) {
    s->startStroke({0.5, double(i) / 1000});
    s->endStroke();
  }
  ASSERT_EQ(s->strokes().size(), kMaxPadStrokes);
  EXPECT_EQ(s->strokes().front().front().y(), 5.0 / 1000) << "the oldest strokes went";
  // extendStroke goes on with the last stroke even after endStroke. That stroke already has its
  // starting point, and points past the limit are ignored.
  for (size_t i = 0; i < kMaxStrokePoints + 50; ++i) s->extendStroke({0.5, 0.5});
  EXPECT_EQ(s->strokes().back().size(), kMaxStrokePoints);
  s->undoStroke();
  s->clearPad();
  s->undoStroke();  // on an empty pad: nothing to take, still saved
  s.reset();
  EXPECT_TRUE(parseCourseProgress(stored(), 3).strokes.empty());
}

TEST_F(CourseProgressTest, AnotherLessonOrLetterResetsThePracticeButNotTheSwitch) {
  auto s = session();
  // Until a letter is chosen, the lesson's own text is the model.
  EXPECT_EQ(s->practiceModelText(), "ἐν ἀρχῇ 0");
  s->chooseLetter(QStringLiteral("ψ"));
  EXPECT_EQ(s->practiceModelText(), "ψ");
  s->setPracticeInput(QStringLiteral("ψ"));
  EXPECT_EQ(s->check(), QString::fromUtf8("맞았습니다. 본보기와 일치합니다."));
  s->setStrictCheck(false);
  EXPECT_TRUE(s->checkMessage()) << "the switch does not recompute the message";
  s->goToLesson(2);
  EXPECT_EQ(s->practiceModelText(), "ἐν ἀρχῇ 2");
  // Changing the lesson clears the input and the message, but the loose mode set above stays.
  EXPECT_TRUE(s->practiceInput().isEmpty());
  EXPECT_FALSE(s->checkMessage());
  EXPECT_FALSE(s->strictCheck());
  s->chooseLetter(QStringLiteral("ω"));
  // Drops the chosen letter and returns to the text of the same lesson, still number 2.
  s->backToLesson();
  EXPECT_EQ(s->practiceModelText(), "ἐν ἀρχῇ 2");
}

TEST_F(CourseProgressTest, EachCourseWritesItsOwnRecord) {
  controller.settings().setString(QStringLiteral("ancient_course_v1_grc"), QStringLiteral(R"({"notes": "greek"})"));
  {
    // The Hebrew session ends with this block and so writes its memo; the Greek record planted
    // above must come through unchanged. The lesson needs neither a title nor a letters list to be
    // accepted.
    AncientCourseSession hebrew(parseAncientCourse(QByteArray(R"({"he": {"lessons": [{"id": "h1", "text": "א"}]}})"),
                                                   QStringLiteral("he")),
                                std::make_unique<CourseProgressStore>(controller, QStringLiteral("he")));
    hebrew.restore();
    hebrew.setMemo(QStringLiteral("hebrew"));
  }
  EXPECT_EQ(parseCourseProgress(controller.settings().text(QStringLiteral("ancient_course_v1_he")), 1).notes, "hebrew");
  EXPECT_EQ(parseCourseProgress(stored(), 3).notes, "greek");
}

// Loose mode ignores case, accents, breathings and Hebrew points, but not the letter itself: final
// ς and σ, or ך and כ, stay different.
TEST(LetterPractice, TheModelIsComparedInTheChosenMode) {
  const struct {
    const char* input;
    const char* model;
    bool strict;
    bool matches;
  } cases[] = {
      {"Ἐν", "ἐν", false, true},
      {"εν", "ἐν", false, true},
      {"Ἐν", "ἐν", true, false},
      {"σ", "ς", false, false},
      {"λογος", "λόγος", false, true},
      {"α\u0301", "\u03AC", true, true},            // α and the acute key for ά
      {"α\u0301\u0313", "\u1F04", true, false},    // acute typed before the breathing
      {"  ἐν   ἀρχῇ ", "ἐν ἀρχῇ", true, true},
      {"שׁ", "שׂ", false, true},
      {"שׁ", "שׂ", true, false},
      {"בּ", "ב", false, true},
      {"ך", "כ", false, false},
  };
  // Strict mode still treats canonically equal spellings as one, so α with a combining acute
  // matches ά. Two marks above a letter keep their typed order in Unicode normalization, so acute
  // before breathing isn't ἄ. Outer and repeated spaces don't count even in strict mode.
  for (const auto& c : cases)
    EXPECT_EQ(practiceMatches(QString::fromUtf8(c.input), QString::fromUtf8(c.model), c.strict), c.matches)
        << c.input << " / " << c.model << (c.strict ? " strict" : " loose");
}

TEST(LetterPractice, KeysReplaceTheSelectionAndTheSpaceGoesToTheEnd) {
  const struct {
    int start, end;
    const char* key;
    const char* text;
    int caret;
  } cases[] = {
      {1, 3, "ἐ", "ἀἐῇ", 2},      // the selected "ρχ" replaced
      {3, 1, "ἐ", "ἀἐῇ", 2},      // a selection made backwards
      {-1, -1, "χ", "ἀρχῇχ", 5},  // no valid selection: at the end
      {2, 2, "χ", "ἀρχχῇ", 3},    // at the caret
  };
  // The caret lands behind the inserted key: replacing positions 1 to 3 with one character gives 1
  // + 1 = 2, and an invalid selection in the four-character text appends and gives 5.
  for (const auto& c : cases) {
    const TextEdit edit = typeLetterKey(QString::fromUtf8("ἀρχῇ"), c.start, c.end, QString::fromUtf8(c.key));
    EXPECT_EQ(edit.text, QString::fromUtf8(c.text)) << c.start << "-" << c.end;
    EXPECT_EQ(edit.caret, c.caret) << c.start << "-" << c.end;
  }
  // typeSpace takes no selection, so the caret always ends behind the appended space.
  const TextEdit space = typeSpace(QStringLiteral("ab"));
  EXPECT_EQ(space.text, "ab ");
  EXPECT_EQ(space.caret, 3);
  const QStringList greek = letterPadKeys(QStringLiteral("grc"));
  EXPECT_EQ(greek.indexOf(QString::fromUtf8("ς")), greek.indexOf(QString::fromUtf8("σ")) + 1);
  EXPECT_EQ(greek.size(), 25 + 16 + 6);
  EXPECT_EQ(letterPadKeys(QStringLiteral("he")).size(), 27 + 14);
}

}  // namespace
}  // namespace tarvene

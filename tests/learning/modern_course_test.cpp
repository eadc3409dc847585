// The modern course's rules without a screen: the dictation check keeps
// accents and ñ but forgives case, marks and blanks; the dictionary search
// folds accents but keeps ñ; only a course recording's exact name is
// accepted; the record's shape is checked and a broken one is set aside with
// its text kept; the course file's shape is checked.
#include <gtest/gtest.h>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "learning/ancient_course.h"
#include "learning/modern_course.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Calls the course functions directly, mostly with tables of inputs and expected results. Search
// and parsing work on one small Spanish course held as JSON text, which each test parses for
// itself. Only the test of a broken record needs a controller, and it gives it an in-memory
// settings store before the first read. Progress goes from stored text through the parser to a
// value and back, and loading adds the step that moves unreadable text to another key.
QString modernRulesU8(const char* text) { return QString::fromUtf8(text); }

// The four words give the search an accent, an ñ and two plain words, in two categories that
// alternate. Only the first sentence has a recording, and the course must still be accepted.
const char kModernFixture[] = R"({"es": {"name": "스페인어", "credit": "c",
 "lessons": [{"id": "l1", "title": "인사", "note": "n", "examples": [{"text": "¡Hola!", "ko": "안녕"}]},
             {"id": "l2", "title": "장소", "note": "n", "examples": [{"text": "¿Dónde está el baño?", "ko": "화장실"}]}],
 "entries": [{"word": "café", "ko": "커피", "category": "음식"}, {"word": "niño", "ko": "아이", "category": "가족"},
             {"word": "pan", "ko": "빵", "category": "음식"}, {"word": "madre", "ko": "어머니", "category": "가족"}],
 "audio": {"¡Hola!": {"file": "es_0123456789abcdef0123.mp3", "durationMs": 900}},
 "resources": [{"title": "t", "note": "n", "url": "https://example.org/"}]}})";

TEST(ModernCourseRules, DictationForgivesCaseMarksAndBlanksButNotAccents) {
  const QString model = modernRulesU8("¿Dónde está el baño?");
  // The model itself has marks and a capital, so both sides are normalized before they are
  // compared. Equal results mean that the answer counts as right.
  const struct {
    const char* typed;
    bool right;
  } cases[] = {
      {"donde esta el bano", false},            // accents and ñ count
      {"dónde está el bano", false},            // ñ is not n
      {"  DÓNDE   ESTÁ  EL   BAÑO  ", true},   // capitals and blanks forgiven, marks not needed
      {"¿Dónde está el baño?", true},
      {"do\u0301nde esta\u0301 el ban\u0303o", true},  // decomposed letters count as the composed ones
      {"¿ Dónde está el baño ?", true},         // a mark typed apart leaves no blank behind
      {"dónde está el baño.", true},
      {"dónde está baño", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(normalizeDictation(modernRulesU8(c.typed)) == normalizeDictation(model), c.right) << c.typed;
}

TEST(ModernCourseRules, DictionarySearchFoldsAccentsButKeepsTheTilde) {
  const ModernCourse course = parseModernCourse(kModernFixture, QStringLiteral("es"));
  // The defaults search the whole dictionary, since \"전체\" is the category that leaves nothing
  // out. The matches are pointers to entries, so the words are copied out while the course is
  // alive.
  const auto words = [&](const char* query, const char* category = "전체", QStringList favourites = {},
                         bool favouritesOnly = false) {
    QStringList out;
    for (const ModernEntry* e : matchingEntries(course, favourites, modernRulesU8(query), modernRulesU8(category), favouritesOnly))
      out << e->word;
    return out;
  };
  EXPECT_EQ(words("cafe"), QStringList{modernRulesU8("café")});
  // Folding works on both sides: a query with an accent and capitals finds the same word as the
  // bare one.
  EXPECT_EQ(words("CAFÉ"), QStringList{modernRulesU8("café")});
  EXPECT_TRUE(words("nino").isEmpty()) << "ñ stays apart from n";
  EXPECT_EQ(words("niño"), QStringList{modernRulesU8("niño")});
  EXPECT_EQ(words("NIÑO"), QStringList{modernRulesU8("niño")});
  EXPECT_EQ(words("nin\u0303o"), QStringList{modernRulesU8("niño")}) << "a decomposed ñ";
  // Two syllables of the meaning \"어머니\" are enough, so a part of the meaning matches.
  EXPECT_EQ(words("어머"), QStringList{"madre"}) << "the Korean meaning";
  EXPECT_EQ(words("   ", "음식"), (QStringList{modernRulesU8("café"), "pan"})) << "blanks: the whole category";
  // With favourites only and none chosen the result is empty; an empty list does not mean no
  // filter.
  EXPECT_TRUE(words("", "전체", {}, true).isEmpty());
  EXPECT_EQ(words("", "전체", {"pan", "madre"}, true), (QStringList{"pan", "madre"})) << "dictionary order";
  // The category for everything leads, then each category once in the order of first appearance.
  // \"pan\" brings \"음식\" a second time and adds nothing.
  EXPECT_EQ(courseCategories(course), (QStringList{modernRulesU8("전체"), modernRulesU8("음식"), modernRulesU8("가족")}));
}

TEST(ModernCourseRules, OnlyACourseRecordingsExactNameIsAccepted) {
  // Most refused names differ from a good one in a single point: case, language, length, a folder
  // or something at the end. The trailing line break has its own row because a pattern closed with
  // a dollar sign alone would let it through.
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"es_0123456789abcdef0123.mp3", true},
      {"ms_0123456789abcdef0123.mp3", true},
      {"id_0123456789abcdef0123.mp3", true},
      {"ES_0123456789abcdef0123.mp3", false},
      {"es_0123456789ABCDEF0123.mp3", false},
      {"fr_0123456789abcdef0123.mp3", false},
      {"es_0123456789abcdef012.mp3", false},
      {"es_0123456789abcdef0123.MP3", false},
      {"../es_0123456789abcdef0123.mp3", false},
      {"es/../es_0123456789abcdef0123.mp3", false},
      {"es_0123456789abcdef0123.mp3\n", false},
      {"es_0123456789abcdef0123.mp3.wav", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPronunciationName(modernRulesU8(c.name)), c.ok) << c.name;
}

TEST(ModernCourseRules, PracticeTimeoutsStatusesAndLabels) {
  // The length is divided by the speed, rounded, and given 15 seconds on top: 2000 / 0.75 is
  // 2666.7, so 2667 + 15000 ms.
  EXPECT_EQ(pronunciationTimeout(2000, 0.75).count(), 2667 + 15000);
  EXPECT_EQ(pronunciationTimeout(1000, 1.25).count(), 15800);
  EXPECT_EQ(pronunciationTimeout(1000, 1.0).count(), 16000);
  EXPECT_EQ(playingStatus(2, 3, 1, 3), modernRulesU8("듣기 2/3 · 1/3회"));
  EXPECT_EQ(pauseStatus(4), modernRulesU8("따라 읽으세요 · 4초"));
  EXPECT_EQ(speedLabel(0.75), modernRulesU8("속도 0.75배"));
  EXPECT_EQ(speedLabel(1.0), modernRulesU8("속도 1.0배"));
  EXPECT_EQ(speedLabel(1.25), modernRulesU8("속도 1.25배"));
  EXPECT_EQ(modernCourseTitle("es"), modernRulesU8("스페인어 첫걸음"));
  EXPECT_EQ(modernCourseTitle("id"), modernRulesU8("인도네시아어 첫걸음"));
}

TEST(ModernCourseProgress, ReadsClampsAndRefusesWrongShapes) {
  const struct {
    const char* stored;
    // The index is checked against 16 lessons, so 99 becomes the last index, 15, and -3 becomes 0.
    // A number out of range is pulled in, but a wrong type or a fraction is refused, and so is a
    // list item that is not text.
    std::optional<int> lesson;  // none: refused
  } cases[] = {
      {"", 0},
      {"{}", 0},
      {R"({"lesson": 99})", 15},
      {R"({"lesson": -3})", 0},
      {R"({"lesson": 4, "done": ["a", "b"], "stars": ["café"]})", 4},
      {"[]", std::nullopt},
      {"{\"lesson\": ", std::nullopt},
      {R"({"done": [1]})", std::nullopt},
      {R"({"stars": "café"})", std::nullopt},
      {R"({"lesson": 1.5})", std::nullopt},
      {R"({"lesson": "2"})", std::nullopt},
  };
  for (const auto& c : cases) {
    if (!c.lesson) {
      EXPECT_THROW(parseModernProgress(modernRulesU8(c.stored), 16), BrokenProgressError) << c.stored;
      continue;
    }
    EXPECT_EQ(parseModernProgress(modernRulesU8(c.stored), 16).lesson, *c.lesson) << c.stored;
  }
  // \"gone\" is the id of no lesson in particular; it has to survive the round trip below, so
  // finished ids are not filtered against the course.
  const ModernProgress p{{"l2", "gone"}, {modernRulesU8("café"), "pan"}, 1};
  EXPECT_EQ(serializeModernProgress(p), modernRulesU8(R"({"done":["l2","gone"],"stars":["café","pan"],"lesson":1})"));
  // With 2 lessons the index 1 is the last valid one, so the limit leaves it as it is and the
  // values can be equal.
  EXPECT_EQ(parseModernProgress(serializeModernProgress(p), 2), p);
}

TEST(ModernCourseProgress, ABrokenRecordIsSetAsideWithItsTextAndTheCourseStartsAfresh) {
  AppController controller;
  controller.settingsStore = SettingsStore::inMemory();
  const QString key = QStringLiteral("modern_course_v1_es");
  // The record is valid JSON with a number where a lesson id belongs, one of the shapes the parser
  // refuses.
  controller.settings().setString(key, QStringLiteral("{\"done\": [3]}"));
  const LoadedModernProgress loaded = loadModernProgress(controller, QStringLiteral("es"), 2);
  ASSERT_TRUE(loaded.movedAsideTo);
  EXPECT_TRUE(loaded.movedAsideTo->startsWith(key + QStringLiteral(".broken-")));
  EXPECT_EQ(controller.settings().text(*loaded.movedAsideTo), QStringLiteral("{\"done\": [3]}"));
  // The old key has to be gone, or the next load would meet the same broken text and move it
  // again.
  EXPECT_FALSE(controller.settings().contains(key));
  EXPECT_EQ(loaded.progress, ModernProgress{});
  // A record of another type than text is set aside as well.
  controller.settings().setInt(key, 7);
  // The two calls look alike but depend on their order: this one moves the number away, so the
  // next finds no record and has nothing to report.
  EXPECT_TRUE(loadModernProgress(controller, QStringLiteral("es"), 2).movedAsideTo);
  EXPECT_FALSE(loadModernProgress(controller, QStringLiteral("es"), 2).movedAsideTo) << "nothing stored now";
}

TEST(ModernCourseFile, ReadsTheTablesAndRefusesWhatTheScreenCannotShow) {
  const ModernCourse course = parseModernCourse(kModernFixture, QStringLiteral("es"));
  EXPECT_EQ(course.name, modernRulesU8("스페인어"));
  ASSERT_EQ(course.lessons.size(), 2u);
  EXPECT_EQ(course.lessons[1].examples[0].text, modernRulesU8("¿Dónde está el baño?"));
  EXPECT_EQ(course.entries.size(), 4u);
  EXPECT_EQ(course.audio.value(modernRulesU8("¡Hola!")).durationMs, 900);
  EXPECT_FALSE(course.audioNotice);
  EXPECT_EQ(course.resources.at(0).url, "https://example.org/");
  // Each text breaks one thing: the syntax, the language, the list of lessons, the sentences of a
  // lesson, the credit, or the length of a recording. One incomplete audio entry is enough to
  // refuse the whole course.
  const char* refused[] = {
      "not json",
      R"({"ms": {}})",  // no course for es
      R"({"es": {"name": "n", "credit": "c", "lessons": []}})",
      R"({"es": {"name": "n", "credit": "c", "lessons": [{"id": "a", "title": "t", "note": "n", "examples": []}]}})",
      R"({"es": {"name": "n", "lessons": [{"id": "a", "title": "t", "note": "n", "examples": [{"text": "x", "ko": "y"}]}]}})",
      R"({"es": {"name": "n", "credit": "c", "audio": {"x": {"file": "f"}},
          "lessons": [{"id": "a", "title": "t", "note": "n", "examples": [{"text": "x", "ko": "y"}]}]}})",
  };
  for (const char* json : refused) EXPECT_THROW(parseModernCourse(json, QStringLiteral("es")), CourseDataError) << json;
}

}  // namespace
}  // namespace tarvene

/*
 * Covers the rules of single records apart from export and import: when a mark or note counts as
 * empty, how JSON texts for ink, looks and lessons are read and written, and what is kept of a
 * rich body from outside. Two policies meet here. Looks fall back to defaults and rich bodies lose
 * their bad parts, whereas ink points and daily lessons throw. Most tests call the functions
 * directly, and only the one on colours goes through database rows.
 */
#include <gtest/gtest.h>

#include "userdb/records_json.h"
#include "userdb/user_errors.h"
#include "userdb_fixture.h"

namespace tarvene::test {
namespace {

using json = nlohmann::json;
using RecordsTest = UserDbTest;

TEST_F(RecordsTest, EmptyMarks) {
  // A note made of spaces counts as no note, while a single star is enough to make the mark worth
  // keeping.
  VerseMark m{1, 1, 1, false, {}, false, QStringLiteral("   "), 0, at(9)};
  EXPECT_TRUE(isEmptyMark(m));
  m.stars = 1;
  EXPECT_FALSE(isEmptyMark(m));
  m.stars = 0;
  m.note = QStringLiteral(" x ");
  EXPECT_FALSE(isEmptyMark(m));
}

TEST_F(RecordsTest, MarkRowsReadOnlyColourIndexesZeroToThree) {
  const std::pair<const char*, std::optional<HighlightColor>> cases[] = {
      {"0", HighlightColor::yellow}, {"3", HighlightColor::pink}, {"4", {}}, {"-1", {}}, {"NULL", {}}, {"'blue'", {}}};
  for (const auto& [color, expected] : cases) {
    userDb->execute("DELETE FROM marks");
    // SQL is used because the column can hold values that HighlightColor cannot express. A bad
    // colour reads as no colour and does not cost the row. The columns left out, such as stars,
    // read as zero.
    userDb->execute(std::string("INSERT INTO marks (book, chapter, verse, bookmark, color, updated) "
                                "VALUES (1, 1, 1, 1, ") +
                    color + ", '2026-01-05T09:00:00.000')");
    const auto mark = userDb->findVerseMark(1, 1, 1);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->highlight, expected) << color;
    EXPECT_EQ(mark->stars, 0);
  }
}

TEST_F(RecordsTest, InkPointText) {
  // Coordinates are rounded to three decimals, halves away from zero, so -0.0005 becomes -0.001,
  // and whole numbers keep a decimal point.
  EXPECT_EQ(encodeInkPoints({{0.1234, 2.5}}), "[0.123,2.5]");
  EXPECT_EQ(encodeInkPoints({{1, -0.0005}}), "[1.0,-0.001]");
  // The list is flat, x and y in turn; an odd number at the end has no partner and is dropped.
  EXPECT_EQ(decodeInkPoints("[1,2,3]"), (std::vector<InkPoint>{{1, 2}}));
  EXPECT_TRUE(decodeInkPoints("[]").empty());
  EXPECT_THROW(decodeInkPoints("{\"x\":1}"), TypeError);
  EXPECT_THROW(decodeInkPoints("[1,\"2\"]"), TypeError);
  EXPECT_THROW(decodeInkPoints("points"), FormatError);
}

TEST_F(RecordsTest, NoteStickiesAndLooks) {
  // Positions are cut to their range, 3 to 1.0 for x and -5 to 0.0 for y, and a missing id is
  // replaced by a new one. A member of the wrong type throws.
  const NoteSticky s = parseNoteSticky(json{{"x", 3}, {"y", -5}});
  EXPECT_EQ(s.x, 1.0);
  EXPECT_EQ(s.y, 0.0);
  EXPECT_EQ(s.color, StickyColor::yellow);
  EXPECT_EQ(s.text, "");
  EXPECT_EQ(s.id.size(), 16);
  EXPECT_THROW(parseNoteSticky(json{{"text", 5}}), TypeError);

  NoteLook look;
  look.font = QStringLiteral("serif");
  look.stickies.push_back({"a", StickyColor::pink, "t", 0.5, 30});
  const QString text = noteLookToJson(look);
  EXPECT_EQ(
      text,
      R"({"paper":"lined","font":"serif","size":17.0,"lineSpacing":1.7,"stickies":[{"id":"a","color":"pink","text":"t","x":0.5,"y":30.0}]})");
  EXPECT_EQ(parseNoteLook(text), look);
  // A text that cannot be used gives the default look as a whole; one wrong member, such as a size
  // given as text, is enough.
  for (const char* bad : {"", "nonsense", "[]", R"({"size":"big"})"})
    EXPECT_EQ(parseNoteLook(QString(bad)), NoteLook{});
  // Numbers out of range are cut and not refused: size 99 becomes 48 and line spacing 0 becomes
  // 1.3, while the valid paper is kept.
  EXPECT_EQ(parseNoteLook(QStringLiteral(R"({"paper":"kraft","size":99,"lineSpacing":0})")),
            (NoteLook{NotePaper::kraft, {}, 48, 1.3, {}}));
}

TEST_F(RecordsTest, BlankNotes) {
  Note n = initNote();
  n.title = "  ";
  EXPECT_TRUE(isBlankNote(n));
  // An embedded object such as a table counts as content although it holds no plain text; a lone
  // line break does not. A sticky alone also keeps a note from being blank.
  n.rich = QStringLiteral(R"([{"insert":{"tarvene-table":"{}"}}])");
  EXPECT_FALSE(isBlankNote(n));
  n.rich = QStringLiteral(R"([{"insert":"\n"}])");
  EXPECT_TRUE(isBlankNote(n));
  n.look.stickies.push_back(initNoteSticky(StickyColor::blue, 10));
  EXPECT_FALSE(isBlankNote(n));
}

TEST_F(RecordsTest, RichBodiesFromOutsideAreSanitised) {
  // Text that is no list of entries gives nothing at all, whereas a bad entry in a good list is
  // dropped alone. Images stay only with the tarvene-img: prefix, so opening a note does not fetch
  // from the web. A body must end in a line break: once the video is gone, the text ends in "a"
  // and gets one added.
  const std::pair<const char*, std::optional<const char*>> cases[] = {
      {R"([{"insert":"a\n"}])", R"([{"insert":"a\n"}])"},
      {"not json", {}},
      {R"({"insert":"a"})", {}},
      {R"([{"insert":"a"},{"insert":{"video":"http://x"}}])", R"([{"insert":"a"},{"insert":"\n"}])"},
      {R"([{"insert":{"image":"https://tracker.example/p.png"}},{"insert":"b\n"}])", R"([{"insert":"b\n"}])"},
      {R"([{"insert":{"image":"tarvene-img:abc"}},{"insert":"b\n"}])",
       R"([{"insert":{"image":"tarvene-img:abc"}},{"insert":"b\n"}])"},
      {R"([5,{"insert":"b\n"}])", R"([{"insert":"b\n"}])"},
  };
  for (const auto& [in, out] : cases) {
    const auto result = sanitizeRichBody(QString::fromUtf8(in));
    ASSERT_EQ(result.has_value(), out.has_value()) << in;
    if (out) {
      EXPECT_EQ(*result, QString::fromUtf8(*out)) << in;
    }
  }
  EXPECT_FALSE(sanitizeRichBody(std::nullopt));
}

// A valid lesson from which the test derives its broken ones. Its seven different words matter:
// one fewer, or one twice, makes it invalid.
json lesson() {
  json words = json::array();
  for (const char* w : {"a", "b", "c", "d", "e", "f", "g"})
    words.push_back({{"word", w}, {"reading", ""}, {"meaning", "m"}});
  return {{"date", "2026-01-05"}, {"language", "en"}, {"bank_version", 1}, {"words", words},
          {"sentence", "s"},      {"meaning", ""},    {"ref", {43, 3, 16}}};
}

TEST_F(RecordsTest, DailyLessonRules) {
  const DailyLesson ok = parseDailyLesson(lesson());
  EXPECT_EQ(parseDailyLesson(json::parse(dailyLessonContent(ok).toStdString())), ok);
  EXPECT_TRUE(dailyLessonContent(ok).startsWith(R"({"date":"2026-01-05","language":"en","bank_version":1,"words":)"));

  // Each change is applied to a fresh lesson, so every invalid case has exactly one fault.
  auto broken = [](auto change) {
    json l = lesson();
    change(l);
    return l;
  };
  // The faults are six words, a repeated word, a day that does not exist, book 67, a language in
  // capitals and an empty sentence. An empty meaning is allowed, as the valid lesson has one.
  const json invalid[] = {
      broken([](json& l) { l["words"].erase(0); }),      broken([](json& l) { l["words"][1]["word"] = "a"; }),
      broken([](json& l) { l["date"] = "2026-02-30"; }), broken([](json& l) { l["ref"] = {67, 1, 1}; }),
      broken([](json& l) { l["language"] = "EN"; }),     broken([](json& l) { l["sentence"] = ""; }),
  };
  for (const auto& l : invalid) EXPECT_THROW(parseDailyLesson(l), FormatError) << l.dump();
  // Wrong types and missing members are expected as TypeError, apart from values that have the
  // right type but break a rule.
  EXPECT_THROW(parseDailyLesson(broken([](json& l) { l["ref"] = {43, "3", 16}; })), TypeError);
  EXPECT_THROW(parseDailyLesson(broken([](json& l) { l.erase("bank_version"); })), TypeError);
}

}  // namespace
}  // namespace tarvene::test

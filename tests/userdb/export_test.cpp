/*
 * Pins the text that exportUserData() produces, down to member names, member order and number
 * format. Rows go into the fixture's userDb through its own methods or by raw SQL and are read
 * back through the export. exported() parses into ordered_json, which keeps members in the order
 * of the text, so dump() compares order as well as values. Records given no time of their own
 * carry the fixture clock's, noon on 5 January 2026, which is why 12:00 recurs in the expected
 * texts.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "support/test_support.h"
#include "userdb_fixture.h"

namespace tarvene::test {
namespace {

using ExportTest = UserDbTest;

nlohmann::ordered_json exported(UserDatabase& db) {
  return nlohmann::ordered_json::parse(db.exportUserData().toStdString());
}

TEST_F(ExportTest, EmptyDatabaseMatchesTheGoldenText) {
  const QByteArray golden = readFile(sourceDir() + "/tests/userdb/golden/empty_export.json");
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(userDb->exportUserData(), golden);
}

// A mark's place and updated time are written even when nothing else is set; false, null and zero
// members are left out. Colour 7 vanishes without a substitute, while index 3 becomes the name
// pink. Times such as T1 pass through unparsed.
TEST_F(ExportTest, MarkRowsExportOnlyWhatIsSet) {
  // Rows an older file may hold: nothing set, and a colour index out of range.
  userDb->execute(
      "INSERT INTO marks (book, chapter, verse, bookmark, color, underline, note, stars, updated) "
      "VALUES (1, 1, 1, 0, NULL, 0, NULL, 0, 'T1'), (1, 1, 2, 1, 7, 1, 'memo', 2, 'T2'), "
      "(1, 1, 3, 0, 3, 0, NULL, 0, 'T3')");
  const auto marks = exported(*userDb)["marks"];
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].dump(), R"({"b":1,"c":1,"v":1,"updated":"T1"})");
  EXPECT_EQ(marks[1].dump(),
            R"({"b":1,"c":1,"v":2,"bookmark":true,"underline":true,"note":"memo","stars":2,"updated":"T2"})");
  EXPECT_EQ(marks[2].dump(), R"({"b":1,"c":1,"v":3,"color":"pink","updated":"T3"})");
}

TEST_F(ExportTest, RecordsExportInTheirFixedForms) {
  userDb->upsertVocab(initVocabEntry("en", "word", {}, "뜻", {.uid = QStringLiteral("1111111111111111")}));
  userDb->upsertVocab(initVocabEntry("en", "verse", QStringLiteral("r"), "뜻",
                                     {.book = 43,
                                      .chapter = 3,
                                      .sentence = QStringLiteral("s"),
                                      .created = at(13),
                                      .uid = QStringLiteral("2222222222222222")}));
  userDb->insertInkStroke({"3333333333333333", 43, 3, 16, 0xFF000000u, 1.0, true, {{0.5, 12.25}}, at(9)});
  Note note = initNote();
  note.uid = "4444444444444444";
  note.title = "제목";
  userDb->storeNote(note, {{43, 3, 16, 17}});
  userDb->setPlanDayDone("p", 1, true);

  const auto doc = exported(*userDb);
  // This word was inserted second yet comes out first, so the index does not follow insertion
  // order. Its verse is unset, and ref keeps its three places with null in the last; the other
  // word has no place and so no ref member.
  EXPECT_EQ(doc["vocab"][0].dump(),
            R"({"uid":"2222222222222222","lang":"en","word":"verse","reading":"r","meaning":"뜻","ref":[43,3,null],)"
            R"("sentence":"s","box":0,"due":"2026-01-05T12:00:00.000","created":"2026-01-05T13:00:00.000",)"
            R"("updated":"2026-01-05T12:00:00.000"})");
  EXPECT_FALSE(doc["vocab"][1].contains("ref"));
  // The points member is a text that itself holds JSON, not a nested list, and colour 0xFF000000
  // is written as the unsigned decimal 4278190080.
  EXPECT_EQ(doc["ink"][0].dump(),
            R"({"uid":"3333333333333333","b":43,"c":3,"v":16,"color":4278190080,"width":1.0,"marker":true,)"
            R"("points":"[0.5,12.25]","created":"2026-01-05T09:00:00.000"})");
  EXPECT_EQ(
      doc["notes"][0].dump(),
      R"({"uid":"4444444444444444","title":"제목","body":"","look":"{\"paper\":\"lined\",\"size\":17.0,\"lineSpacing\":1.7}",)"
      R"("created":"2026-01-05T12:00:00.000","updated":"2026-01-05T12:00:00.000","refs":[[43,3,16,17]]})");
  EXPECT_EQ(doc["plan_progress"][0].dump(),
            R"({"plan":"p","day":1,"done_at":"2026-01-05T12:00:00.000","mode":"read"})");
}

TEST_F(ExportTest, TwoExportsDifferOnlyInExportedAt) {
  userDb->recordVisit(at(9));
  userDb->upsertSticky(initSticky(1, 2, 3, StickyColor::green, "붙임"));
  const QByteArray first = userDb->exportUserData();
  // Without this second both stamps would be equal and the inequality check below would fail.
  clock->advance(std::chrono::seconds(1));
  const QByteArray second = userDb->exportUserData();
  EXPECT_NE(first, second);
  static const QRegularExpression stamp(QStringLiteral("\"exported_at\": \"[^\"]*\""));
  EXPECT_EQ(QString::fromUtf8(first).remove(stamp), QString::fromUtf8(second).remove(stamp));
  EXPECT_TRUE(first.startsWith("{\n \"format\": \"tarvene-user\""));
}

}  // namespace
}  // namespace tarvene::test

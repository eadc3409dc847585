/*
 * Exercises the merge of an export document into a user database: which record wins, what deletes
 * what, which rows are dropped, and that a refused or failed import leaves the data as it was.
 * Short cases build a document from JSON members and send it through merge(), which returns the
 * counts of changed records. Larger ones fill() a database with many kinds of record, export it
 * and import the bytes into a second one. Expected times rest on the fixture clock, which starts
 * at 12:00 on 5 January 2026 and moves only when a test advances it.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "notes/attached_store_links.h"
#include "support/test_support.h"
#include "userdb/user_errors.h"
#include "userdb/user_import.h"
#include "userdb_fixture.h"

namespace tarvene::test {
namespace {

using json = nlohmann::json;

// Supplies the envelope that importUserData() demands. The given members are laid over it, so a
// test can replace an envelope member too: passing a version of 99 overrides the 8 here.
QByteArray document(json members) {
  json doc = {{"format", "tarvene-user"}, {"version", 8}};
  doc.update(members);
  return QByteArray::fromStdString(doc.dump());
}

class ImportTest : public UserDbTest {
 protected:
  ImportCounts merge(json members) { return userDb->importUserData(document(std::move(members))); }
  // Stores a mark with a bookmark and nothing else. The missing colour matters to the tests that
  // recognise an incoming mark by its blue highlight.
  void storeMark(int b, int c, int v, const QDateTime& updated) {
    userDb->storeVerseMark(VerseMark{b, c, v, true, {}, false, {}, 0, updated});
  }
};

TEST_F(ImportTest, RejectsWhatIsNoExportDocument) {
  EXPECT_THROW(userDb->importUserData("not json"), NotJsonError);
  // These parse as JSON but are no export: a list, another format name, a missing format name and
  // a bare string. They must raise a different error from text that does not parse at all.
  for (const char* text : {"[1, 2]", R"({"format": "other", "marks": []})", R"({"marks": []})", "\"tarvene-user\""})
    EXPECT_THROW(userDb->importUserData(text), NotBackupError) << text;
  // A higher version number is no ground for refusal. The visit is merged although the counts stay
  // at their defaults, so zero counts do not prove that nothing was written.
  EXPECT_EQ(merge({{"version", 99}, {"visits", {"2026-01-04"}}}), ImportCounts{});
  EXPECT_EQ(userDb->visitDates(), (std::set<QString>{"2026-01-04"}));
}

// The later updated time wins. On equal times the content decides, so that two devices merging
// each other's data settle on the same mark: a local bookmark beats an incoming colour alone, but
// loses to a bookmark plus colour. A tombstone wins a tie, so a mark must be strictly newer to
// come back after deletion.
TEST_F(ImportTest, MarksFollowLastWriterWins) {
  struct Case {
    const char* name;
    std::optional<QDateTime> local;  // a bookmarked local mark at 1:1:1
    std::optional<QDateTime> tombstone;
    json incoming;
    bool storedIncoming;
    int counted;
  };
  const Case cases[] = {
      {"newer replaces",
       at(10),
       {},
       {{"b", 1}, {"c", 1}, {"v", 1}, {"color", "blue"}, {"updated", iso(at(11))}},
       true,
       1},
      {"tie keeps the greater local content",
       at(10),
       {},
       {{"b", 1}, {"c", 1}, {"v", 1}, {"color", "blue"}, {"updated", iso(at(10))}},
       false,
       0},
      {"tie takes the greater incoming content",
       at(10),
       {},
       {{"b", 1}, {"c", 1}, {"v", 1}, {"bookmark", true}, {"color", "blue"}, {"updated", iso(at(10))}},
       true,
       1},
      {"older tombstone loses",
       {},
       at(10),
       {{"b", 1}, {"c", 1}, {"v", 1}, {"color", "blue"}, {"updated", iso(at(11))}},
       true,
       1},
      {"equal tombstone wins",
       {},
       at(10),
       {{"b", 1}, {"c", 1}, {"v", 1}, {"color", "blue"}, {"updated", iso(at(10))}},
       false,
       0},
      {"no time is the epoch", {}, {}, {{"b", 1}, {"c", 1}, {"v", 1}, {"color", "blue"}}, true, 1},
      {"place must be integers", {}, {}, {{"b", "1"}, {"c", 1}, {"v", 1}, {"color", "blue"}}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh database, or the mark and tombstone of the case before would take
    // part in the comparison.
    userDb = openMemory();
    if (c.local) storeMark(1, 1, 1, *c.local);
    if (c.tombstone) userDb->addTombstone("mark", "1:1:1", *c.tombstone);
    EXPECT_EQ(merge({{"marks", {c.incoming}}}).marks, c.counted);
    const auto stored = userDb->findVerseMark(1, 1, 1);
    // The local mark has no colour, so a blue one can only be the incoming mark. A missing mark
    // also gives false, which covers the tombstone cases.
    EXPECT_EQ(stored && stored->highlight == HighlightColor::blue, c.storedIncoming);
  }
}

// The clock stands at 12:00 on 5 January and the mark claims noon the next day, so it is stored as
// 12:10. Without the cut, a device with a fast clock would win over later edits made elsewhere.
TEST_F(ImportTest, FutureTimesAreCutToTenMinutesFromNow) {
  merge({{"marks", {{{"b", 1}, {"c", 1}, {"v", 1}, {"bookmark", true}, {"updated", "2026-01-06T12:00:00"}}}}});
  EXPECT_EQ(userDb->findVerseMark(1, 1, 1)->updated, at(12, 10));
}

// An equal time is enough for a tombstone to delete: the mark, the stroke and the plan day all
// have exactly the tombstone's time. A stroke is judged by its created time and a plan day by its
// done_at.
TEST_F(ImportTest, TombstonesDeleteRecordsThatAreNotNewer) {
  storeMark(3, 16, 2, at(10));
  userDb->upsertSticky(initSticky(1, 1, 1, StickyColor::pink, "s", {}, QStringLiteral("s1"), at(9), at(11)));
  userDb->insertInkStroke({"k1", 1, 1, 1, 1, 0.12, false, {{1, 2}}, at(9)});
  userDb->setPlanDayDone("p:x", 2, true);  // done at 12:00
  // The key p:x:2 means day 2 of plan p:x, so the day has to be split off at the last colon. The
  // key 3:16 lacks a verse, :5 lacks a plan name, and the tombstone for 1:1:1 has no time.
  const auto counts = merge({{"deleted",
                              {{{"kind", "mark"}, {"key", "3:16:2"}, {"at", iso(at(10))}},
                               {{"kind", "sticky"}, {"key", "s1"}, {"at", iso(at(10))}},  // sticky is newer: stays
                               {{"kind", "ink"}, {"key", "k1"}, {"at", iso(at(9))}},
                               {{"kind", "plan"}, {"key", "p:x:2"}, {"at", iso(at(12))}},
                               {{"kind", "mark"}, {"key", "3:16"}, {"at", iso(at(10))}},
                               {{"kind", "plan"}, {"key", ":5"}, {"at", iso(at(10))}},
                               {{"kind", "mark"}, {"key", "1:1:1"}},
                               {{"kind", "future"}, {"key", "x"}, {"at", iso(at(9))}}}}});
  // Deletions count as changes: one mark, one stroke and one plan day, with nothing for the sticky
  // that stayed.
  EXPECT_EQ(counts, (ImportCounts{1, 1, 0, 0, 1}));
  EXPECT_FALSE(userDb->findVerseMark(3, 16, 2));
  EXPECT_EQ(userDb->listStickies().size(), 1u);
  EXPECT_TRUE(userDb->inkForChapter(1, 1).empty());
  EXPECT_EQ(count("plan_progress"), 0);
  // Malformed keys and a tombstone without a time write nothing; unknown kinds are kept.
  EXPECT_EQ(count("deleted"), 5);
  // Eight tombstones came in and three were unusable, which leaves five. The one for the surviving
  // sticky is among them, so a tombstone is kept even when it deletes nothing.
  EXPECT_TRUE(userDb->tombstoneTime("future", "x"));
}

// A mark with a place and a time but no content stands for a cleared mark. It takes the local one
// away, counts as a change, and leaves a tombstone with the incoming time rather than the time of
// the import.
TEST_F(ImportTest, AnIncomingEmptyMarkDeletesTheOlderLocalOne) {
  storeMark(1, 1, 1, at(9));
  EXPECT_EQ(merge({{"marks", {{{"b", 1}, {"c", 1}, {"v", 1}, {"updated", iso(at(10))}}}}}).marks, 1);
  EXPECT_FALSE(userDb->findVerseMark(1, 1, 1));
  EXPECT_EQ(userDb->tombstoneTime("mark", "1:1:1"), at(10));
}

TEST_F(ImportTest, RowRules) {
  Note local = initNote();
  local.title = "local";
  local.updated = at(9);
  userDb->storeNote(local, {});
  userDb->setPlanDayDone("p", 1, true, QStringLiteral("kjv"), QStringLiteral("listen"));

  // Of the visits, 30 February is no date, 6 January lies after the clock's today and 5 is no
  // text, so one remains. The incoming note is newer than the local one, yet it is blank and must
  // not wipe it.
  const auto counts = merge({
      {"visits", {"2026-02-30", "2026-01-06", "2026-01-05", 5}},
      {"plan_progress",
       {{{"plan", "p"}, {"day", 1}, {"done_at", iso(at(8))}, {"mode", "read"}},
        {{"plan", "p"}, {"day", 2}, {"done_at", iso(at(8))}}}},
      {"notes", {{{"uid", local.uid.toStdString()}, {"title", " "}, {"body", ""}, {"updated", iso(at(11))}}}},
      {"note_images",
       {{{"id", "i1"}, {"note", "nowhere"}, {"data", "AAEC"}},
        {{"id", "i2"}, {"note", local.uid.toStdString()}, {"data", "not base64!"}},
        {{"id", "i3"}, {"note", local.uid.toStdString()}, {"data", "AAEC"}}}},
      {"vocab", {{{"uid", "v1"}, {"lang", "en"}, {"word", "a"}, {"meaning", "m"}, {"box", 9}, {"ref", {43, "3", 16}}}}},
  });
  // Day 1 exists already and keeps its local time, version and mode, although the incoming done_at
  // is earlier; only day 2 is new and counted.
  EXPECT_EQ(counts.planDays, 1);
  EXPECT_EQ(counts.notes, 0);
  EXPECT_EQ(userDb->visitDates(), (std::set<QString>{"2026-01-05"}));
  auto plan =
      userDb->connection().prepare("SELECT done_at, version, mode FROM plan_progress WHERE plan = 'p' AND day = 1");
  ASSERT_TRUE(plan.step());
  EXPECT_EQ(plan.text(0), text(at(12)));
  EXPECT_EQ(plan.text(1), "kjv");
  EXPECT_EQ(plan.text(2), "listen");
  EXPECT_EQ(userDb->findNoteByUid(local.uid)->title, "local");
  // Image i1 names a note that does not exist and i2 holds broken Base64, so i3 alone is stored.
  EXPECT_EQ(*userDb->connection().scalarText("SELECT group_concat(id) FROM note_images"), "i3");
  const auto vocab = userDb->findVocab("en", "a");
  ASSERT_TRUE(vocab);
  // Box 9 is cut to 6. A single wrong type in ref, here the text "3", costs the whole reference
  // and not just the chapter, while the word itself is kept.
  EXPECT_EQ(vocab->box, 6);
  EXPECT_FALSE(vocab->book);
}

// Words match by language and text, not by uid, so the same word learnt on two devices becomes one
// row. The newer meaning and its time come in, while the uid under which this database knows the
// word stays.
TEST_F(ImportTest, AReplacedWordKeepsTheLocalUidAndTheIncomingTime) {
  const VocabEntry local = initVocabEntry("en", "grace", {}, "은혜", {.updated = at(9)});
  userDb->upsertVocab(local);
  merge({{"vocab",
          {{{"uid", "remote"}, {"lang", "en"}, {"word", "grace"}, {"meaning", "은총"}, {"updated", iso(at(10))}}}}});
  const auto stored = userDb->findVocab("en", "grace");
  EXPECT_EQ(stored->uid, local.uid);
  EXPECT_EQ(stored->meaning, "은총");
  EXPECT_EQ(stored->updated, at(10));
}

// Every kind of record, as a device would hold them.
void fill(UserDatabase& db) {
  db.recordVisit(at(9).addDays(-1));
  db.recordVisit(at(9));
  db.insertDailyLesson({"2026-01-05",
                        "en",
                        "For God so loved the world",
                        "하나님이 세상을 이처럼 사랑하사",
                        {{"God", "gɒd", "하나님"},
                         {"so", "", "이처럼"},
                         {"loved", "", "사랑하사"},
                         {"the", "", "그"},
                         {"world", "", "세상"},
                         {"for", "", "왜냐하면"},
                         {"that", "", "그것"}},
                        {43, 3, 16},
                        2});
  VerseMark m{43, 3, 16, true, HighlightColor::green, true, QStringLiteral("memo"), 2, at(9)};
  db.storeVerseMark(m);
  // This mark is empty: no bookmark, colour, underline, note or stars. It adds nothing to the
  // counts, which is why the round trip below expects one mark and not two.
  db.storeVerseMark(VerseMark{1, 1, 1, false, {}, false, {}, 0, at(9)});
  db.setPlanDayDone("mcheyne:2026", 5, true, QStringLiteral("kjv"));
  db.upsertSticky(initSticky(43, 3, 16, StickyColor::orange, "붙임쪽지", {}, {}, at(8), at(9)));
  Note note = initNote();
  note.title = "설교 메모";
  note.body = "본문";
  note.rich = QStringLiteral(R"([{"insert":"본문\n"}])");
  note.look.stickies.push_back(initNoteSticky(StickyColor::blue, 40));
  db.storeNote(note, {{43, 3, 16, 18}});
  // The image goes in by SQL and is tied to the note through note.uid, so the note is stored
  // first.
  db.execute("INSERT INTO note_images VALUES (?, ?, ?, ?)", QStringLiteral("abcdabcdabcdabcd"), note.uid,
             QByteArray("\x89PNG\r\n", 6), text(at(9)));
  db.insertInkStroke({newRecordUid(), 43, 3, 16, 0x80FF0000u, 0.12, false, {{0.25, 1.5}, {0.75, 2.125}}, at(9)});
  db.upsertVocab(
      initVocabEntry("grc", "λόγος", QStringLiteral("logos"), "말씀", {.book = 43, .chapter = 1, .verse = 1}));
  db.upsertSticky(initSticky(1, 1, 1, StickyColor::yellow, "지울 것"));
  // Adding and deleting a sticky leaves a tombstone, so the export has a deletion to carry. The
  // lookup by yellow finds the right one because the other sticky is orange.
  db.deleteSticky(db.listStickies(StickyColor::yellow).front().uid);
}

// Drops the one member that changes with the clock, so that exports made at different moments can
// be compared as text.
QString withoutStamp(const QByteArray& doc) {
  static const QRegularExpression stamp(QStringLiteral("\"exported_at\": \"[^\"]*\""));
  return QString::fromUtf8(doc).remove(stamp);
}

TEST_F(ImportTest, RoundTripIntoAnEmptyDatabaseAndAgainChangesNothing) {
  fill(*userDb);
  const QByteArray a = userDb->exportUserData();
  auto b = open(path("b.sqlite"));
  const auto first = b->importUserData(a);
  EXPECT_EQ(first, (ImportCounts{1, 1, 1, 1, 1}));
  // The clock moves so that a record stamped with the time of import or export, instead of keeping
  // its own, would show up as a difference between the two texts.
  clock->advance(std::chrono::minutes(5));
  const QByteArray exportB = b->exportUserData();
  EXPECT_EQ(withoutStamp(exportB), withoutStamp(a));

  // Importing the same data again meets equal times and equal content everywhere, and neither may
  // count as a change. The second line does the same with the document that has gone through the
  // other database.
  EXPECT_EQ(b->importUserData(a), ImportCounts{});
  EXPECT_EQ(b->importUserData(exportB), ImportCounts{});
  EXPECT_EQ(withoutStamp(b->exportUserData()), withoutStamp(a));
}

// Stands in for a linked store that breaks during a merge. Exporting still works and yields empty
// sections; only mergeFrom() throws, which makes importUserData() fail after the document has been
// accepted.
struct FailingStore : AttachedStore {
  void exportInto(nlohmann::ordered_json& doc) override {
    doc["prayers"] = nlohmann::ordered_json::array();
    doc["prayer_deleted"] = nlohmann::ordered_json::array();
  }
  int mergeFrom(const json&) override { throw std::runtime_error("disk gone"); }
};

TEST_F(ImportTest, AFailureMidMergeLeavesTheFileUnchanged) {
  fill(*userDb);
  const QByteArray incoming = userDb->exportUserData();
  // The link is shared state read while a database opens. It is set just for this open() and
  // cleared at once, so that databases opened later do not get the failing store.
  attachedStoreLinks().prayers = [](db::Database&) { return std::make_shared<FailingStore>(); };
  auto target = open(path("target.sqlite"));
  attachedStoreLinks().prayers = nullptr;
  // Gives the target a row of its own, so that the comparison covers existing data and not just an
  // empty schema.
  target->storeVerseMark(VerseMark{2, 2, 2, true, {}, false, {}, 0, at(9)});
  const QByteArray before = readFile(path("target.sqlite"));

  EXPECT_THROW(target->importUserData(incoming), std::runtime_error);
  EXPECT_EQ(readFile(path("target.sqlite")), before);
  // The incoming document holds a sticky, so an empty list shows that no part of the merge was
  // kept.
  EXPECT_TRUE(target->listStickies().empty());
  // The connection is usable afterwards.
  EXPECT_TRUE(target->recordVisit(at(9).addDays(-3)));
}

// The stepped merge of a text ends where the whole merge ends, whatever the
// step, and refuses a text that is no document before it merges any row.
TEST_F(ImportTest, TheSteppedMergeOfTheTextEndsAsTheWholeMerge) {
  fill(*userDb);
  userDb->storeVerseMark(VerseMark{1, 1, 2, true, {}, false, {}, 0, at(9)});
  userDb->storeVerseMark(VerseMark{1, 1, 2, false, {}, false, {}, 0, at(10)});  // a tombstone that wins
  const QByteArray incoming = userDb->exportUserData();
  const auto withoutTime = [](QByteArray doc) {
    static const QRegularExpression exported(QStringLiteral(R"("exported_at": "[^"]*")"));
    return QString::fromUtf8(doc).remove(exported);
  };
  auto whole = open(path("whole.sqlite"));
  // The target's bookmark is from 08:00 and the incoming tombstone from 10:00, so the merge has a
  // deletion to perform as well as rows to add.
  whole->storeVerseMark(VerseMark{1, 1, 2, true, {}, false, {}, 0, at(8)});
  whole->importUserData(incoming);
  // The sizes run from one row per step, the most interruptions possible, to a step larger than
  // the whole document.
  for (const std::size_t rows : {std::size_t(1), std::size_t(2), std::size_t(1000)}) {
    SCOPED_TRACE(rows);
    auto stepped = open(path(QStringLiteral("stepped-%1.sqlite").arg(rows)));
    stepped->storeVerseMark(VerseMark{1, 1, 2, true, {}, false, {}, 0, at(8)});
    stepped->importUserTextInSteps(incoming, rows);
    EXPECT_EQ(withoutTime(stepped->exportUserData()), withoutTime(whole->exportUserData()));
  }
  // In order: cut in half, trailing text after the document, marks turned into a number, and
  // another format name. The third moves the old list under a new key x so that the text remains
  // valid JSON and fails on its shape alone.
  const QByteArray broken[] = {incoming.left(incoming.size() / 2), incoming + "x",
                               QByteArray(incoming).replace("\"marks\": [", "\"marks\": 5, \"x\": ["),
                               QByteArray(incoming).replace("tarvene-user", "other")};
  for (const QByteArray& text : broken) {
    auto target = open(path("target.sqlite"));
    EXPECT_THROW(target->importUserTextInSteps(text, 1), FormatError);
    // fill() put a mark at 43:3:16 into the document. A step of one row would have let early rows
    // through if the check came after the merge began.
    EXPECT_FALSE(target->findVerseMark(43, 3, 16));
  }
}

TEST_F(ImportTest, ABadRowLosesOnlyItself) {
  userDb->upsertVocab(initVocabEntry("en", "taken", {}, "m", {.uid = QStringLiteral("same")}));
  int walked = 0;
  // The number 3 is no object and never reaches the callback, so four elements give three walks.
  // The first walk writes a visit and then breaks a constraint, yet the later rows still get their
  // turn.
  importEachRowTolerant(*userDb, json::array({json::object(), 3, json::object(), json::object()}), [&](const json&) {
    ++walked;
    userDb->execute("INSERT INTO visits VALUES ('2026-01-01')");
    if (walked == 1) userDb->execute("INSERT INTO vocab (uid) VALUES ('same')");  // constraint error after a write
  });
  EXPECT_EQ(walked, 3);
  EXPECT_EQ(count("visits"), 1);
  // The stricter variant passes the database error on to its caller instead of dropping the row.
  EXPECT_THROW(importEachRow(*userDb, json::array({json::object()}),
                             [&](const json&) { userDb->execute("INSERT INTO vocab (uid) VALUES ('same')"); }),
               db::SqliteError);
}

// Each hostile document is refused before anything is written: the data and
// the tombstones read back exactly as before.
TEST_F(ImportTest, HostileDocumentsAreRefusedWhole) {
  fill(*userDb);
  const QByteArray before = userDb->exportUserData();
  // Inside this test the name open means these bytes and hides the fixture's open() function.
  const QByteArray open(200000, '['), close(200000, ']');
  // Places the deep value in an otherwise ordinary row, so the outer shape is right and the
  // nesting alone is at fault.
  auto withRow = [&](const char* section, const QByteArray& member) {
    return QByteArray(R"({"format": "tarvene-user", ")") + section + R"(": [{"uid": "x", "title": "t", "deep": )" +
           member + "}]}";
  };
  struct Case {
    const char* name;
    QByteArray text;
    int kind;  // 0 too deep, 1 not a backup, 2 not JSON
  };
  // Unclosed nesting counts as too deep, not as broken JSON, because the depth limit is reached
  // long before the end of the text. The shape cases cover sections of the linked stores as well,
  // such as sermons and prayer_deleted.
  const Case cases[] = {
      {"sermon nested 200000 deep", withRow("sermons", open + close), 0},
      {"prayer nested 200000 deep", withRow("prayers", open + close), 0},
      {"mark nested 200000 deep", withRow("marks", open + close), 0},
      {"unclosed nesting", withRow("notes", open), 0},
      {"list", "[]", 1},
      {"other object", R"({"foo": 1})", 1},
      {"marks not a list", R"({"format": "tarvene-user", "marks": 5})", 1},
      {"notes an object", R"({"format": "tarvene-user", "notes": {"uid": "n", "title": "t"}})", 1},
      {"sermons a text", R"({"format": "tarvene-user", "sermons": "s"})", 1},
      {"prayer tombstones an object", R"({"format": "tarvene-user", "prayer_deleted": {}})", 1},
      {"visits a number", R"({"format": "tarvene-user", "visits": 20260101})", 1},
      {"not JSON", "tarvene-user", 2},
      {"cut short", R"({"format": "tarvene-user", "marks": [)", 2},
  };
  for (const Case& c : cases) {
    // C++ takes the first catch clause that fits, so if one of these types derives from another,
    // the derived one has to stand first. An exception of another type leaves the loop and fails
    // the test.
    try {
      userDb->importUserData(c.text);
      ADD_FAILURE() << c.name << ": imported";
    } catch (const TooDeepJsonError&) {
      EXPECT_EQ(c.kind, 0) << c.name;
    } catch (const NotBackupError&) {
      EXPECT_EQ(c.kind, 1) << c.name;
    } catch (const NotJsonError& e) {
      EXPECT_EQ(c.kind, 2) << c.name;
      EXPECT_NE(std::string(e.what()).find("parse error"), std::string::npos) << e.what();
    }
    // The texts are compared with exported_at included, which works because the clock does not
    // move here.
    EXPECT_EQ(userDb->exportUserData(), before) << c.name;
  }
}

// Text members that hold JSON of their own (a note's rich text, its look, ink
// points) are read with the same bound: the row loses that member or itself,
// the program goes on.
TEST_F(ImportTest, DeepJsonInsideTextMembersCostsOnlyThatMember) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const ImportCounts counts = merge({
      {"notes", {{{"uid", "n1"}, {"title", "kept"}, {"rich", deep}, {"look", deep}, {"updated", iso(at(8))}}}},
      {"ink",
       {{{"uid", "k1"}, {"b", 1}, {"c", 1}, {"v", 1}, {"color", 1}, {"width", 2.0}, {"points", deep}}}},
  });
  // The note survives on its title, having lost its rich text. A stroke is nothing without its
  // points, so there the whole row goes and is counted as skipped.
  EXPECT_EQ(counts.notes, 1);
  EXPECT_EQ(counts.ink, 0);
  EXPECT_EQ(counts.skipped, 1);  // the stroke, whose points cannot be read
  const auto note = userDb->findNoteByUid("n1");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->title, "kept");
  EXPECT_FALSE(note->rich);
}

TEST_F(ImportTest, RowsThatCannotBeReadAreCounted) {
  // Both images belong to note n1 from the same document, so the broken Base64 is the only thing
  // that sets them apart. The mark has no time and is still accepted.
  const ImportCounts counts = merge({
      {"notes", {{{"uid", "n1"}, {"title", "t"}, {"updated", iso(at(8))}}}},
      {"note_images",
       {{{"id", "bad"}, {"note", "n1"}, {"data", "not base64!"}}, {{"id", "good"}, {"note", "n1"}, {"data", "AAAA"}}}},
      {"daily_lessons", {{{"date", "2026-01-01"}}}},
      {"marks", {{{"b", 1}, {"c", 1}, {"v", 1}, {"bookmark", true}}}},
  });
  EXPECT_EQ(counts.notes, 1);
  EXPECT_EQ(counts.marks, 1);
  EXPECT_EQ(counts.skipped, 2);  // the image with broken Base64, the lesson without its texts
  EXPECT_EQ(count("note_images"), 1);
}

}  // namespace
}  // namespace tarvene::test

/*
 * Checks how the user database stores, merges, lists and deletes marks, stickies, notes, ink,
 * vocabulary, visits, lessons and plan days. A test writes through userDb, reads back through its
 * finders and listings, and in places looks at the tables themselves with count() or raw SQL. The
 * fixture's clock stands at 12:00 on 2026-01-05 until a test advances it, so an expected time
 * comes either from the record or from that clock. Deletions are followed through tombstoneTime,
 * which takes a kind and a key.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "userdb/user_errors.h"
#include "userdb_fixture.h"

namespace tarvene::test {
namespace {

using RepositoryTest = UserDbTest;

// Leaves everything but the place and the time unset. Storing such a value over an existing mark
// is how a mark gets cleared.
VerseMark mark(int b, int c, int v, const QDateTime& updated) {
  return VerseMark{b, c, v, false, {}, false, {}, 0, updated};
}

TEST_F(RepositoryTest, ClearingAStoredMarkLeavesOneTombstoneAtItsTime) {
  VerseMark m = mark(3, 16, 2, at(9));
  m.highlight = HighlightColor::pink;
  // The blanks around the memo and the star count of 7 are both corrected on the way in: "memo"
  // and 3 come back.
  m.note = QStringLiteral("  memo  ");
  m.stars = 7;
  userDb->storeVerseMark(m);
  const auto stored = userDb->findVerseMark(3, 16, 2);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->note, QStringLiteral("memo"));
  EXPECT_EQ(stored->stars, 3);

  // An empty mark removes the row, and the tombstone takes the mark's own time, 10:00, not the
  // clock's 12:00.
  userDb->storeVerseMark(mark(3, 16, 2, at(10)));
  EXPECT_FALSE(userDb->findVerseMark(3, 16, 2));
  EXPECT_EQ(userDb->tombstoneTime("mark", "3:16:2"), at(10));
  // Clearing a mark that was never stored leaves nothing.
  userDb->storeVerseMark(mark(1, 1, 1, at(11)));
  // Still the tombstone of 3:16:2 alone.
  EXPECT_EQ(count("deleted"), 1);
}

TEST_F(RepositoryTest, TombstoneTimesOnlyMoveLater) {
  userDb->upsertSticky(initSticky(1, 1, 1, StickyColor::blue, "note", {}, QStringLiteral("aaaaaaaaaaaaaaaa")));
  userDb->deleteSticky("aaaaaaaaaaaaaaaa");
  // The sticky is already gone, so the second delete must not stamp 13:00 over the 12:00 of the
  // first.
  clock->advance(std::chrono::hours(1));
  userDb->deleteSticky("aaaaaaaaaaaaaaaa");
  EXPECT_EQ(count("deleted"), 1);
  EXPECT_EQ(userDb->tombstoneTime("sticky", "aaaaaaaaaaaaaaaa"), at(12));
  // An earlier time, 8:00, is ignored; the later 14:00 below replaces 12:00. The key keeps a
  // single row throughout.
  userDb->addTombstone("sticky", "aaaaaaaaaaaaaaaa", at(8));
  EXPECT_EQ(userDb->tombstoneTime("sticky", "aaaaaaaaaaaaaaaa"), at(12));
  userDb->addTombstone("sticky", "aaaaaaaaaaaaaaaa", at(14));
  EXPECT_EQ(userDb->tombstoneTime("sticky", "aaaaaaaaaaaaaaaa"), at(14));
}

TEST_F(RepositoryTest, StickiesKeepPlaceAndCreatedAndABlankTextDeletes) {
  // The uid is left to initSticky; the copy below shares it, which makes the second upsert an
  // update of the same row.
  Sticky s = initSticky(43, 3, 16, StickyColor::orange, " first ", {}, {}, at(9), at(9));
  userDb->upsertSticky(s);
  Sticky moved = s;
  moved.verse = 17;
  moved.created = at(10);
  moved.updated = at(11);
  moved.text = "second";
  userDb->upsertSticky(moved);
  const auto list = userDb->listStickies();
  ASSERT_EQ(list.size(), 1u);
  // Of the four changed fields, the text and the updated time are taken over, while the verse
  // stays 16 and the creation time 9:00.
  EXPECT_EQ(list[0].verse, 16);
  EXPECT_EQ(list[0].created, at(9));
  EXPECT_EQ(list[0].updated, at(11));
  EXPECT_EQ(list[0].text, "second");
  EXPECT_EQ(userDb->listStickies(StickyColor::orange).size(), 1u);
  EXPECT_TRUE(userDb->listStickies(StickyColor::yellow).empty());

  // Blank text turns the upsert into a deletion, and that leaves a tombstone too.
  moved.text = "   ";
  userDb->upsertSticky(moved);
  EXPECT_TRUE(userDb->listStickies().empty());
  EXPECT_TRUE(userDb->tombstoneTime("sticky", s.uid));
}

TEST_F(RepositoryTest, ChapterStickiesGroupByVerseInCreationOrder) {
  // Stored before the earlier sticky on purpose: an order by insertion would put "later" first and
  // fail.
  userDb->upsertSticky(initSticky(1, 2, 5, StickyColor::pink, "later", {}, {}, at(10), at(10)));
  userDb->upsertSticky(initSticky(1, 2, 5, StickyColor::pink, "earlier", {}, {}, at(9), at(9)));
  userDb->upsertSticky(initSticky(1, 2, 3, StickyColor::pink, "three", {}, {}, at(11), at(11)));
  userDb->upsertSticky(initSticky(1, 3, 5, StickyColor::pink, "other chapter", {}, {}, at(8), at(8)));
  const auto byVerse = userDb->stickiesForChapter(1, 2);
  // The keys are verses 5 and 3; the sticky at 1:3:5 belongs to another chapter and must not join
  // verse 5.
  ASSERT_EQ(byVerse.size(), 2u);
  ASSERT_EQ(byVerse.at(5).size(), 2u);
  EXPECT_EQ(byVerse.at(5)[0].text, "earlier");
  EXPECT_EQ(byVerse.at(5)[1].text, "later");
  EXPECT_EQ(byVerse.at(3)[0].text, "three");
}

TEST_F(RepositoryTest, NotesListNewestFirstAndSearchExactCase) {
  // Returns the uid so that the expected lists can be written in terms of a, b and c.
  auto note = [&](const char* title, const char* body, const QDateTime& updated) {
    Note n = initNote();
    n.title = title;
    n.body = body;
    n.updated = updated;
    userDb->storeNote(n, {});
    return n.uid;
  };
  const QString a = note("abc title", "", at(9));
  const QString b = note("other", "has ABC", at(10));
  const QString c = note("third", "and abc here", at(10));
  auto uids = [](const std::vector<Note>& notes) {
    QStringList out;
    for (const auto& n : notes) out << n.uid;
    return out;
  };
  EXPECT_EQ(uids(userDb->listNotes()), QStringList({c, b, a}));  // equal times: higher row id first
  // A query of blanks alone counts as no query and lists everything.
  EXPECT_EQ(uids(userDb->listNotes(QStringLiteral("   "))), QStringList({c, b, a}));
  // The query is trimmed to "abc". It matches the title of a and the body of c, but not the "ABC"
  // in b.
  EXPECT_EQ(uids(userDb->listNotes(QStringLiteral(" abc "))), QStringList({c, a}));
}

TEST_F(RepositoryTest, NoteLinksAreDeduplicatedAndExpandToVerses) {
  Note n = initNote();
  n.title = "links";
  // Five links go in and four are kept, since 43:3:5-7 is given twice. The reversed range 9-8 is
  // kept as a link but covers no verse, and 43:4 lies outside the chapter asked for, which leaves
  // 5, 6, 7 and 16.
  userDb->storeNote(n, {{43, 3, 5, 7}, {43, 3, 5, 7}, {43, 3, 16, 16}, {43, 3, 9, 8}, {43, 4, 1, 2}});
  EXPECT_EQ(userDb->noteRefsOf(n.uid).size(), 4u);
  EXPECT_EQ(userDb->notedVersesForChapter(43, 3), (std::set<int>{5, 6, 7, 16}));
  // Storing again replaces the links.
  userDb->storeNote(n, {{1, 1, 1, 1}});
  EXPECT_EQ(userDb->noteRefsOf(n.uid), (std::vector<NoteLink>{{1, 1, 1, 1}}));
  // A blank note is deleted with its links and always leaves a tombstone.
  n.title = " ";
  // False tells the caller that no note was kept.
  EXPECT_FALSE(userDb->storeNote(n, {}));
  EXPECT_FALSE(userDb->findNoteByUid(n.uid));
  EXPECT_EQ(count("note_refs"), 0);
  EXPECT_TRUE(userDb->tombstoneTime("note", n.uid));
}

TEST_F(RepositoryTest, InkWithoutPointsIsNotStoredAndAStoredUidStays) {
  InkStroke k{"bbbbbbbbbbbbbbbb", 1, 1, 1, 0xFF112233u, 0.12, false, {}, at(9)};
  EXPECT_FALSE(userDb->insertInkStroke(k));
  // Coordinates are rounded to three decimals when stored, so 0.1234 comes back as 0.123.
  k.points = {{0.1234, 2.5}, {1, 2}};
  EXPECT_TRUE(userDb->insertInkStroke(k));
  InkStroke other = k;
  other.color = 1;
  // The uid is taken, so the stroke is refused and the stored colour stays as it was.
  EXPECT_FALSE(userDb->insertInkStroke(other));
  const auto strokes = userDb->inkForChapter(1, 1);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].color, 0xFF112233u);
  EXPECT_EQ(strokes[0].points, (std::vector<InkPoint>{{0.123, 2.5}, {1, 2}}));
}

TEST_F(RepositoryTest, VocabUpsertKeepsUidAndCreated) {
  const VocabEntry first = initVocabEntry("en", "grace", {}, "은혜", {.created = at(9), .updated = at(9)});
  userDb->upsertVocab(first);
  // Matches the first entry by language and word. Meaning and box are replaced, but the uid and
  // the creation time of 9:00 survive the 11:00 given here.
  VocabEntry second = initVocabEntry("en", "grace", QStringLiteral("greɪs"), "은총", {.box = 2, .created = at(11)});
  userDb->upsertVocab(second);
  const auto stored = userDb->findVocab("en", "grace");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->uid, first.uid);
  EXPECT_EQ(stored->created, at(9));
  EXPECT_EQ(stored->meaning, "은총");
  EXPECT_EQ(stored->box, 2);
  userDb->deleteVocabEntry(first.uid);
  EXPECT_TRUE(userDb->listVocab().empty());
  EXPECT_TRUE(userDb->tombstoneTime("vocab", first.uid));
}

TEST_F(RepositoryTest, VisitsLessonsAndPlanDays) {
  EXPECT_TRUE(userDb->recordVisit(at(8)));
  // Visits count by local date: 8:00 and 20:00 fall on the same day, so the second adds nothing
  // and returns false.
  EXPECT_FALSE(userDb->recordVisit(at(20)));
  EXPECT_EQ(userDb->visitDates(), (std::set<QString>{"2026-01-05"}));

  DailyLesson lesson{"2026-01-05", "en", "first", "", {}, {43, 3, 16}, 1};
  userDb->insertDailyLesson(lesson);
  // A second lesson for the same date and language does not replace the first.
  lesson.sentence = "second";
  userDb->insertDailyLesson(lesson);
  EXPECT_TRUE(userDb->connection().scalarText("SELECT content FROM daily_lessons")->contains("first"));

  userDb->setPlanDayDone("plan:a", 3, true, QStringLiteral("kjv"));
  EXPECT_EQ(count("plan_progress"), 1);
  userDb->setPlanDayDone("plan:a", 3, false);
  userDb->setPlanDayDone("plan:a", 4, false);  // nothing removed, no tombstone
  EXPECT_EQ(count("plan_progress"), 0);
  // The key is the plan name and the day joined by a colon; the plan name here has a colon of its
  // own.
  EXPECT_TRUE(userDb->tombstoneTime("plan", "plan:a:3"));
  EXPECT_FALSE(userDb->tombstoneTime("plan", "plan:a:4"));
}

TEST_F(RepositoryTest, DamagedRowsReachTheCaller) {
  // Raw SQL gets around the checks of the store methods. A text that is no time gives FormatError;
  // a value of the wrong storage type, the blob below, gives TypeError.
  userDb->execute("INSERT INTO marks (book, chapter, verse, bookmark, updated) VALUES (1, 1, 1, 1, 'soon')");
  EXPECT_THROW(userDb->marksForChapter(1, 1), FormatError);
  userDb->execute("UPDATE marks SET updated = x'00'");
  EXPECT_THROW(userDb->marksForChapter(1, 1), TypeError);
}

// The listing reads its rows by position; a mark read alone reads it by name.
// Whatever a row holds, both must agree: the same mark, or the same refusal.
TEST_F(RepositoryTest, TheListingReadsEachMarkAsItIsReadAlone) {
  // The values are pasted into the INSERT as SQL literals, so one column can hold an integer in
  // one row and a text, a blob or NULL in another.
  struct Row {
    const char* values;  // bookmark, color, underline, note, stars, updated
    const char* shows;
  };
  const Row rows[] = {
      {"1, 2, 0, 'memo', 3, '2024-05-06T07:08:09.010'", "every field"},
      {"0, NULL, 1, NULL, 0, '2024-05-06T07:08:09Z'", "no colour or memo, a UTC time"},
      {"0, 'pink', 0, NULL, 0, '2024-05-06'", "a colour written as a text is none"},
      {"0, 7, 0, NULL, 0, '2024-05-06'", "a colour index out of range is none"},
      {"0, 1.5, 0, NULL, 0, '2024-05-06'", "a real colour is none"},
      {"5, 1, -1, NULL, 1, '2024-05-06'", "flags other than one"},
      {"0, 1, 0, x'41', 0, '2024-05-06'", "a memo that is a blob"},
      {"0, 1, 0, NULL, 'three', '2024-05-06'", "stars that are a text"},
      {"0, 1, 0, NULL, 0, 'soon'", "an unreadable time"},
      {"0, 1, 0, NULL, 0, x'00'", "a time that is a blob"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shows);
    // The rows share the place 2:3:4, and the listing is expected to hold exactly one mark.
    userDb->execute("DELETE FROM marks");
    userDb->execute(std::string("INSERT INTO marks (book, chapter, verse, bookmark, color, underline, note, stars, "
                                "updated) VALUES (2, 3, 4, ") +
                    row.values + ")");
    std::optional<VerseMark> alone;
    std::string aloneError;
    try {
      alone = userDb->findVerseMark(2, 3, 4);
    } catch (const std::exception& error) {
      // The dynamic type of the exception is kept, so a FormatError and a TypeError count as
      // different refusals. Without an exception the name stays empty.
      aloneError = typeid(error).name();
    }
    try {
      const std::vector<VerseMark> listed = userDb->listVerseMarks();
      // The listing succeeded, so the lone read must have succeeded too.
      EXPECT_EQ(aloneError, "");
      ASSERT_EQ(listed.size(), 1u);
      // Stops before the dereference below if the lone read found nothing or threw.
      ASSERT_TRUE(alone);
      EXPECT_EQ(listed.front(), *alone);
    } catch (const std::exception& error) {
      // If the lone read had succeeded, its name would be empty and this comparison would fail, so
      // a refusal by the listing alone is caught as well.
      EXPECT_EQ(typeid(error).name(), aloneError);
    }
  }
}

}  // namespace
}  // namespace tarvene::test

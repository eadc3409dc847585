/*
 * Runs the operations that save and remove verse marks, stickies and ink strokes, and checks their
 * effect in the user database, in the reader's state and in the signals sent out. Most tests wrap
 * an operation in a round-trip check that compares counters before and after it. Removals are
 * checked through tombstones, whose times come from the same hand-driven clock as the records. The
 * last tests need no reader or database: they check the functions that build and copy records and
 * turn stored colours into values.
 */
#include <gtest/gtest.h>

// Changes are written as designated initializers naming only what they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/clock.h"
#include "core/sync_links.h"
#include "core/notices.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/annotations/annotation_records_ops.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader_fixture.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;

// A reader at John 3 over an in-memory user database, on a clock that stands
// still, counting the store's notices, the controller's notifications and sync
// requests.
class AnnotationTest : public test::ReaderTest {
 protected:
  AnnotationTest() {
    // Functions that take no controller read the time from this global instance, while the
    // controller and the database get the same clock directly. All three must agree for the exact
    // time comparisons below.
    Clock::setInstance(clock);
    controller.setClock(clock);
    previousSyncEnabled = syncLinks().syncEnabled;
    // The stub counts how often sync is asked about and answers no. It captures this test object,
    // so the destructor must put the previous function back before the object goes.
    syncLinks().syncEnabled = [this](AppController&) {
      ++syncRequests;
      return false;
    };
    controller.userDatabase = UserDatabase::init(db::Database::openMemory(), [this] { return clock->now(); });
    registry->addCore(test::standardCore());
    openCoreModule(controller);
    install("kjv", "en", {43}, 4);
    openBibleVersion(controller, "kjv");
    // The reader stands at book 43, chapter 3 before the chapter is loaded. Annotations for any
    // other place must stay out of its state.
    state().book = 43;
    state().chapter = 3;
    loadChapter(controller);
    // Connected last, so nothing announced during set-up is counted.
    QObject::connect(&notices(controller), &Notices::annotationsChanged, [this](const AnnotationChange& change) {
      ++noticeCount;
      lastNotice = change;
    });
  }
  ~AnnotationTest() override {
    syncLinks().syncEnabled = previousSyncEnabled;
    Clock::setInstance(nullptr);
  }

  UserDatabase& userDb() { return *controller.userDatabase; }
  std::optional<QDateTime> tombstone(const QString& kind, const QString& key) {
    return userDb().tombstoneTime(kind, key);
  }
  // Each operation gives exactly one notice and one sync request, and no
  // notification to every screen.
  void expectOneRoundTrip(const std::function<void()>& operation, const char* what) {
    // Differences are taken, not totals, so earlier saves in the same test do not disturb the
    // check.
    const int n = notifications;
    const int k = noticeCount;
    const int s = syncRequests;
    operation();
    EXPECT_EQ(noticeCount - k, 1) << what;
    EXPECT_EQ(notifications - n, 0) << what;
    EXPECT_EQ(syncRequests - s, 1) << what;
  }
  // The kinds are compared as a whole value: a notice that carried a second kind besides the
  // expected one would fail.
  void expectNotice(int book, int chapter, int verse, AnnotationKind kind) {
    EXPECT_EQ(lastNotice.book, book);
    EXPECT_EQ(lastNotice.chapter, chapter);
    EXPECT_EQ(lastNotice.verses, std::set<int>{verse});
    EXPECT_EQ(lastNotice.kinds, static_cast<unsigned>(kind));
  }
  // Starts from what the reader holds for the verse, or an empty mark, so a change naming one
  // property keeps the others.
  VerseMark mark(int verse, VerseMarkChange change) {
    return copyVerseMarkWith(verseMarkOrEmpty(controller, verse), change);
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::function<bool(AppController&)> previousSyncEnabled;
  int syncRequests = 0;
  int noticeCount = 0;
  AnnotationChange lastNotice;
};

TEST_F(AnnotationTest, SavingAMarkStoresReloadsAndNotifiesOnce) {
  expectOneRoundTrip([&] { saveVerseMark(controller, mark(16, {.highlight = HighlightColor::blue, .stars = 2})); },
                     "save");
  expectNotice(43, 3, 16, AnnotationKind::mark);
  ASSERT_TRUE(state().marks.contains(16));
  EXPECT_EQ(state().marks.at(16).highlight, HighlightColor::blue);
  EXPECT_EQ(state().marks.at(16).stars, 2);
  EXPECT_EQ(state().marks.at(16).updated, clock->now());
  EXPECT_EQ(verseMarkOrEmpty(controller, 16).highlight, HighlightColor::blue);
}

TEST_F(AnnotationTest, ClearingTheLastPropertyDeletesWithATombstone) {
  saveVerseMark(controller, mark(16, {.bookmark = true}));
  // Moves the clock so that the tombstone's time can be told from the time of the save.
  clock->advance(5s);
  expectOneRoundTrip([&] { saveVerseMark(controller, mark(16, {.bookmark = false})); }, "clear");
  EXPECT_FALSE(state().marks.contains(16));
  EXPECT_EQ(tombstone("mark", "43:3:16"), clock->now());

  // An empty mark on a verse without one stores nothing, yet it still gives its notice and sync
  // request.
  expectOneRoundTrip([&] { saveVerseMark(controller, mark(17, {})); }, "empty mark");
  EXPECT_FALSE(tombstone("mark", "43:3:17")) << "no row went: no tombstone";
}

TEST_F(AnnotationTest, BlankMemoIsNoneAndAMemoOnlyMarkGoes) {
  // The underline keeps this mark alive although its memo is only spaces; without it the mark
  // would be deleted, as for verse 6 below.
  saveVerseMark(controller, mark(5, {.underline = true, .note = "   "}));
  EXPECT_FALSE(state().marks.at(5).note);
  saveVerseMark(controller, mark(6, {.note = "a memo"}));
  EXPECT_EQ(state().marks.at(6).note, "a memo");
  saveVerseMark(controller, mark(6, {.note = " \t "}));
  EXPECT_FALSE(state().marks.contains(6));
  EXPECT_TRUE(tombstone("mark", "43:3:6"));
}

TEST_F(AnnotationTest, MarkOfAnotherChapterLeavesTheReaderState) {
  saveVerseMark(controller, mark(1, {.bookmark = true}));
  const auto before = state().marks;
  // Built by hand because mark() looks in the reader's current chapter, and this one is for
  // Genesis 1:1.
  VerseMark other;
  other.book = 1;
  other.chapter = 1;
  other.verse = 1;
  expectOneRoundTrip([&] { saveVerseMark(controller, copyVerseMarkWith(other, {.bookmark = true})); }, "other");
  expectNotice(1, 1, 1, AnnotationKind::mark);
  EXPECT_EQ(state().marks, before);
  EXPECT_TRUE(userDb().findVerseMark(1, 1, 1));
}

// Follows one sticky from saving through a change to removal by blank text, then covers a sticky
// that was never stored and one in another chapter.
TEST_F(AnnotationTest, StickiesAreSavedChangedAndPeeledOff) {
  Sticky sticky = initSticky(43, 3, 16, StickyColor::orange, "for God so loved");
  expectOneRoundTrip([&] { saveSticky(controller, sticky); }, "save sticky");
  expectNotice(43, 3, 16, AnnotationKind::sticky);
  ASSERT_EQ(state().stickies.at(16).size(), 1u);
  clock->advance(1min);
  saveSticky(controller, copyStickyWith(state().stickies.at(16).front(), QString("changed"), StickyColor::blue));
  EXPECT_EQ(state().stickies.at(16).front().text, "changed");
  EXPECT_EQ(state().stickies.at(16).front().updated, clock->now());

  // Saving text of spaces only works as a removal: the sticky leaves the state and its uid gets a
  // tombstone.
  expectOneRoundTrip([&] { saveSticky(controller, copyStickyWith(state().stickies.at(16).front(), QString("  "))); },
                     "blank sticky");
  EXPECT_FALSE(state().stickies.contains(16));
  EXPECT_TRUE(tombstone("sticky", sticky.uid));

  // Empty from the start, this sticky never gets a row, so neither this save nor the removal at
  // the end may leave a tombstone.
  Sticky never = initSticky(43, 3, 2, StickyColor::pink, "");
  saveSticky(controller, never);
  EXPECT_FALSE(tombstone("sticky", never.uid));

  // Any chapter's sticky is announced; the reader's chapter keeps its stickies.
  const auto shown = state().stickies;
  Sticky elsewhere = initSticky(1, 1, 1, StickyColor::green, "elsewhere");
  expectOneRoundTrip([&] { saveSticky(controller, elsewhere); }, "other chapter");
  expectNotice(1, 1, 1, AnnotationKind::sticky);
  EXPECT_EQ(state().stickies, shown);
  expectOneRoundTrip([&] { removeSticky(controller, elsewhere); }, "remove");
  EXPECT_TRUE(tombstone("sticky", elsewhere.uid));
  // Removing what is not there still announces and asks for sync once, so callers need not check
  // first.
  expectOneRoundTrip([&] { removeSticky(controller, never); }, "remove missing");
  EXPECT_FALSE(tombstone("sticky", never.uid));
}

TEST_F(AnnotationTest, InkStrokesAreStoredOnceAndRemovedWithTombstones) {
  const InkStroke stroke = initInkStroke(43, 3, 16, 0xFF1F2937u, 0.12, {{0.1234, 1.0}, {2.5, 3.25}});
  expectOneRoundTrip([&] { addInkStroke(controller, stroke); }, "add");
  expectNotice(43, 3, 16, AnnotationKind::ink);
  // The second add carries the same uid and must not make a second stroke.
  addInkStroke(controller, stroke);
  ASSERT_EQ(state().inkStrokes.size(), 1u);
  // Storage may round coordinates, so a small tolerance is allowed: 0.123 read back for 0.1234
  // differs by 0.0004 and passes.
  EXPECT_NEAR(state().inkStrokes[0].points[0].first, 0.1234, 0.0005);

  // A stroke without points is not stored, but the operation still counts as one round trip.
  expectOneRoundTrip([&] { addInkStroke(controller, initInkStroke(43, 3, 1, 0, 0.12, {})); }, "no points");
  EXPECT_EQ(state().inkStrokes.size(), 1u);

  expectOneRoundTrip([&] { removeInkStroke(controller, stroke); }, "remove");
  EXPECT_TRUE(state().inkStrokes.empty());
  EXPECT_EQ(tombstone("ink", stroke.uid), clock->now());

  // Kept before the clock moves an hour, to show that the second removal leaves the first
  // tombstone's time alone.
  const QDateTime removedAt = clock->now();
  clock->advance(1h);
  expectOneRoundTrip([&] { removeInkStroke(controller, stroke); }, "remove again");
  EXPECT_EQ(tombstone("ink", stroke.uid), removedAt) << "nothing went: no new tombstone";
}

TEST_F(AnnotationTest, DatabaseErrorsReachTheCallerBeforeAnyNotification) {
  // With the table gone the next write of a mark must fail inside SQLite, which stands for any
  // database error.
  userDb().connection().exec("DROP TABLE marks");
  const int n = noticeCount;
  EXPECT_ANY_THROW(saveVerseMark(controller, mark(1, {.bookmark = true})));
  EXPECT_EQ(noticeCount, n);
  // Checked against zero, not a difference, since the failed save is the only operation here: the
  // error must come out before sync is asked for.
  EXPECT_EQ(syncRequests, 0);
}

TEST(AnnotationRecordsTest, CopyVerseMarkWithClampsAndClears) {
  VerseMark base;
  base.book = 1;
  base.chapter = 2;
  base.verse = 3;
  base.highlight = HighlightColor::pink;
  base.note = "keep";
  // The clear flag wins over a colour given in the same change.
  EXPECT_FALSE(copyVerseMarkWith(base, {.highlight = HighlightColor::blue, .clearHighlight = true}).highlight);
  EXPECT_EQ(copyVerseMarkWith(base, {.highlight = HighlightColor::blue}).highlight, HighlightColor::blue);
  EXPECT_EQ(copyVerseMarkWith(base).highlight, HighlightColor::pink);
  // Stars are held within 0 to 3: 7 becomes 3 and -1 becomes 0.
  EXPECT_EQ(copyVerseMarkWith(base, {.stars = 7}).stars, 3);
  EXPECT_EQ(copyVerseMarkWith(base, {.stars = -1}).stars, 0);
  // A change that does not name the note keeps it, while one that names it as empty removes it.
  EXPECT_EQ(copyVerseMarkWith(base).note, "keep");
  EXPECT_FALSE(copyVerseMarkWith(base, {.note = ""}).note);
  const VerseMark copy = copyVerseMarkWith(base, {.bookmark = true});
  EXPECT_EQ(std::tuple(copy.book, copy.chapter, copy.verse), std::tuple(1, 2, 3));
}

TEST(AnnotationRecordsTest, CopyStickyWithKeepsIdentity) {
  auto clock = std::make_shared<FakeClock>();
  // initSticky and copyStickyWith take no clock argument, so the test clock must be installed
  // globally and taken out again below.
  Clock::setInstance(clock);
  const Sticky sticky = initSticky(1, 2, 3, StickyColor::blue, "text", 42);
  clock->advance(1h);
  const Sticky copy = copyStickyWith(sticky);
  EXPECT_EQ(copy.id, 42);
  EXPECT_EQ(copy.uid, sticky.uid);
  EXPECT_EQ(copy.color, StickyColor::blue);
  EXPECT_EQ(copy.text, "text");
  EXPECT_EQ(copy.created, sticky.created);
  // A copy keeps id, uid and creation time but counts as changed now, one hour after the original,
  // even when no property is named.
  EXPECT_EQ(copy.updated, clock->now());
  EXPECT_NE(copy.updated, sticky.updated);
  Clock::setInstance(nullptr);

  const InkStroke stroke = initInkStroke(1, 1, 1, 0xFF000000u, 0.12, {{1, 2}});
  EXPECT_EQ(stroke.uid.size(), 16);
  EXPECT_FALSE(stroke.marker);
  // A uid passed in is kept as it is; the stroke above had none and was given one of 16
  // characters.
  EXPECT_EQ(initInkStroke(1, 1, 1, 0, 0.3, {}, true, QString("abc")).uid, "abc");
}

TEST(AnnotationRecordsTest, StoredColoursOutOfRangeReadAsDefaults) {
  // An index past the last colour and a missing one both give no highlight, whereas an unknown
  // sticky name falls back to yellow, because a sticky has to have some colour.
  EXPECT_FALSE(highlightColorAt(4));
  EXPECT_FALSE(highlightColorAt(std::nullopt));
  EXPECT_EQ(highlightColorAt(2), HighlightColor::blue);
  EXPECT_EQ(stickyColorByName("purple"), StickyColor::yellow);
  EXPECT_EQ(stickyColorByName("orange"), StickyColor::orange);
  EXPECT_EQ(highlightColorValue(HighlightColor::pink), QColor("#FFA8C5"));
  EXPECT_EQ(stickyPaperColor(StickyColor::blue, true), QColor("#2B4560"));
  EXPECT_EQ(stickyColorLabel(StickyColor::green), "연두");
}

}  // namespace
}  // namespace tarvene

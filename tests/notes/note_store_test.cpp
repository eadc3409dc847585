// Storing, deleting, copying and labelling notes over a real user database and
// the bundled book names.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextDocument>

#include "core/notices.h"
#include "notes/note_images.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes_fixture.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "support/test_support.h"
#include "userdb/record_time.h"

namespace tarvene {
namespace {

using test::noteTime;

class NoteStoreTest : public test::NotesTest {
 protected:
  Note note(const QString& title, const QString& body) {
    Note n = initNote();
    n.title = title;
    n.body = body;
    return n;
  }
  std::optional<QDateTime> tombstone(const QString& uid) { return db().tombstoneTime("note", uid); }
};

TEST_F(NoteStoreTest, DefaultLookIsWrittenExactlyAndParsingNeverMixesValuesWithDefaults) {
  EXPECT_EQ(noteLookToJson(NoteLook{}), R"({"paper":"lined","size":17.0,"lineSpacing":1.7})");
  EXPECT_EQ(noteLookToJson(initNote().look), R"({"paper":"lined","size":17.0,"lineSpacing":1.7})");

  const NoteLook defaults;
  // Not JSON, wrong top level or one value of the wrong type: the whole look is the default.
  for (const char* text : {"", "not json", "[1]", R"({"paper":3,"size":20})", R"({"paper":"grid","size":"20"})",
                           R"({"paper":"grid","font":5})", R"({"paper":"grid","stickies":{}})",
                           R"({"paper":"grid","stickies":[{"text":3}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseNoteLook(QString::fromUtf8(text)), defaults);
  }
  EXPECT_EQ(parseNoteLook(std::nullopt), defaults);

  // Unknown paper and an oversized size: lined, clamped to 48, spacing default.
  const NoteLook clamped = parseNoteLook(QStringLiteral(R"({"paper":"papyrus","size":99})"));
  EXPECT_EQ(clamped.paper, NotePaper::lined);
  EXPECT_EQ(clamped.size, 48);
  EXPECT_EQ(clamped.lineSpacing, 1.7);

  // A number among the stickies is skipped; an unknown colour reads as yellow with every default.
  const NoteLook withSticky = parseNoteLook(QStringLiteral(R"({"stickies":[5,{"color":"violet"}]})"));
  ASSERT_EQ(withSticky.stickies.size(), 1u);
  const NoteSticky& s = withSticky.stickies[0];
  EXPECT_EQ(s.color, StickyColor::yellow);
  EXPECT_EQ(s.id.size(), 16);
  EXPECT_EQ(s.text, "");
  EXPECT_EQ(s.x, 0.6);
  EXPECT_EQ(s.y, 24);

  // Every field written reads back.
  NoteLook full;
  full.paper = NotePaper::blackboard;
  full.font = QStringLiteral("system:Noto Serif");
  full.size = 20.5;
  full.lineSpacing = 2;
  full.stickies.push_back(initNoteSticky(StickyColor::pink, 120, QStringLiteral("0123456789abcdef"), "기도", 0.25));
  EXPECT_EQ(noteLookToJson(full),
            R"({"paper":"blackboard","font":"system:Noto Serif","size":20.5,"lineSpacing":2.0,"stickies":)"
            R"([{"id":"0123456789abcdef","color":"pink","text":"기도","x":0.25,"y":120.0}]})");
  EXPECT_EQ(parseNoteLook(noteLookToJson(full)), full);
}

TEST_F(NoteStoreTest, SaveFindsLinksDropsDuplicatesAndAppliesTheVerseEndRules) {
  Note n = note("  John 3:16 묵상  ",
                "John 3:16 again, Romans 8:28-30, Genesis 1:5-3 and Psalm 23 without a verse.\n"
                "요 3:16 is the same verse.");
  const auto stored = saveNoteWithRefs(*controller, n);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->id);
  EXPECT_EQ(stored->title, "John 3:16 묵상");  // trimmed
  EXPECT_EQ(stored->body, n.body);             // unchanged
  // Sorted by place; the repeated John 3:16 is one row; an end not after the verse is the verse.
  EXPECT_EQ(db().noteRefsOf(n.uid), (std::vector<NoteLink>{{1, 1, 5, 5}, {43, 3, 16, 16}, {45, 8, 28, 30}}));
  EXPECT_EQ(count("note_refs"), 3);
  EXPECT_EQ(notifications, 1);

  // Links are found afresh: a reference taken out of the text loses its link.
  n.title = QString();
  n.body = QStringLiteral("Romans 8:28-30");
  saveNoteWithRefs(*controller, n);
  EXPECT_EQ(db().noteRefsOf(n.uid), (std::vector<NoteLink>{{45, 8, 28, 30}}));
}

// The store announces the note by uid, and the reader's verses whose note mark
// came or went; an edit that keeps the links names no verse.
TEST_F(NoteStoreTest, SavingAndDeletingAnnounceTheNoteAndTheNoteMarks) {
  goToChapter(*controller, 43, 3);
  std::vector<AnnotationChange> changes;
  QStringList uids;
  QObject::connect(&notices(*controller), &Notices::annotationsChanged,
                   [&](const AnnotationChange& change) { changes.push_back(change); });
  QObject::connect(&notices(*controller), &Notices::noteChanged, [&](const QString& uid) { uids << uid; });
  Note n = note(QStringLiteral("묵상"), QStringLiteral("John 3:16"));
  saveNoteWithRefs(*controller, n);
  EXPECT_EQ(uids, QStringList{n.uid});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].inChapter(43, 3));
  EXPECT_EQ(changes[0].verses, std::set<int>{16});
  EXPECT_TRUE(changes[0].has(AnnotationKind::noteLink));
  EXPECT_TRUE(controller->state<ReaderState>().noteVerses.contains(16));

  n.title = QStringLiteral("다시");
  saveNoteWithRefs(*controller, n);
  EXPECT_EQ(uids.size(), 2);
  EXPECT_EQ(changes.size(), 1u) << "the same links: no verse changes its mark";

  deleteNote(*controller, n.uid);
  EXPECT_EQ(uids.size(), 3);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].verses, std::set<int>{16});
  EXPECT_FALSE(controller->state<ReaderState>().noteVerses.contains(16));
}

TEST_F(NoteStoreTest, ResavingKeepsCreatedAndCopyReplacesOnlyWhatIsGiven) {
  Note n = note("제목", "본문");
  n.created = n.updated = noteTime(1);
  saveNoteWithRefs(*controller, n);

  clock->setNow(noteTime(7, 8, 30));
  NoteChanges changes;
  changes.body = QStringLiteral("새 본문");
  changes.rich = std::nullopt;  // not given: the old rich body stays
  Note copy = copyNoteWith(n, changes, controller->clock().now());
  EXPECT_EQ(copy.uid, n.uid);
  EXPECT_EQ(copy.title, n.title);
  EXPECT_EQ(copy.body, "새 본문");
  EXPECT_EQ(copy.updated, noteTime(7, 8, 30));
  EXPECT_EQ(copy.created, noteTime(1));

  copy.created = noteTime(6);  // a later store never moves the row's created time
  const auto stored = saveNoteWithRefs(*controller, copy);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->created, noteTime(1));
  EXPECT_EQ(stored->updated, noteTime(7, 8, 30));
  EXPECT_EQ(stored->body, "새 본문");
}

TEST_F(NoteStoreTest, BlankNotesAreDeletedWithTombstoneOrLeaveNoTraceWhenNeverStored) {
  // Never stored and blank: nothing is written at all.
  Note fresh = note("  ", " \n\t ");
  EXPECT_FALSE(saveNoteWithRefs(*controller, fresh));
  EXPECT_EQ(count("notes"), 0);
  EXPECT_EQ(count("deleted"), 0);

  // Stored, then emptied: row, links and pictures go, a "note" tombstone stays.
  Note n = note("John 3:16", "본문");
  saveNoteWithRefs(*controller, n);
  addNoteImage(db(), n.uid, "png");
  clock->setNow(noteTime(6));
  n.title = QStringLiteral(" ");
  n.body = QStringLiteral("\n");
  EXPECT_FALSE(saveNoteWithRefs(*controller, n));
  EXPECT_FALSE(db().findNoteByUid(n.uid));
  EXPECT_EQ(count("note_refs"), 0);
  EXPECT_EQ(count("note_images"), 0);
  EXPECT_EQ(tombstone(n.uid), noteTime(6));

  // Empty title and body but one embed of ours: stored.
  for (const char* rich : {R"([{"insert":{"image":"tarvene-img:0011223344556677"}},{"insert":"\n"}])",
                           R"([{"insert":{"tarvene-table":"{\"cells\":[[\"\"]]}"}},{"insert":"\n"}])",
                           R"([{"insert":{"tarvene-shape":"{}"}},{"insert":"\n"}])"}) {
    Note embed = note("", "");
    embed.rich = QString::fromUtf8(rich);
    EXPECT_TRUE(saveNoteWithRefs(*controller, embed)) << rich;
  }
}

TEST_F(NoteStoreTest, DeleteRunsAsOneTransaction) {
  Note n = note("Romans 8:28", "본문");
  saveNoteWithRefs(*controller, n);
  const QString image = addNoteImage(db(), n.uid, "bytes");
  n.rich = QStringLiteral(R"([{"insert":{"image":")") + image + QStringLiteral(R"("}},{"insert":"\n"}])");
  saveNoteWithRefs(*controller, n);

  // A failure after the first statements (the pictures, then the tombstone) leaves the note whole.
  for (const char* trigger :
       {"CREATE TEMP TRIGGER fail BEFORE DELETE ON note_images BEGIN SELECT RAISE(ABORT, 'injected'); END",
        "CREATE TEMP TRIGGER fail BEFORE INSERT ON deleted BEGIN SELECT RAISE(ABORT, 'injected'); END"}) {
    SCOPED_TRACE(trigger);
    db().connection().exec(trigger);
    EXPECT_THROW(db().deleteNoteByUid(n.uid), db::SqliteError);
    db().connection().exec("DROP TRIGGER fail");
    EXPECT_TRUE(db().findNoteByUid(n.uid));
    EXPECT_EQ(db().noteRefsOf(n.uid).size(), 1u);
    EXPECT_EQ(count("note_images", n.uid), 1);
    EXPECT_FALSE(tombstone(n.uid));
  }
  db().deleteNoteByUid(n.uid);
  EXPECT_FALSE(db().findNoteByUid(n.uid));
  EXPECT_EQ(count("note_refs"), 0);
  EXPECT_EQ(count("note_images"), 0);
  EXPECT_TRUE(tombstone(n.uid));
}

TEST_F(NoteStoreTest, DeletingANoteNeverStoredRemovesItsPastedPicturesOnly) {
  const Note unsaved = initNote();
  const Note other = initNote();
  addNoteImage(db(), unsaved.uid, "a");
  addNoteImage(db(), other.uid, "b");
  db().deleteNoteByUid(unsaved.uid);
  EXPECT_EQ(count("note_images", unsaved.uid), 0);
  EXPECT_EQ(count("note_images", other.uid), 1);
  EXPECT_FALSE(tombstone(unsaved.uid));  // no other device ever saw it
}

TEST_F(NoteStoreTest, SanitizeKeepsCleanBodiesByteForByteAndDropsVideos) {
  // Spacing and key order of a clean body survive untouched.
  const QString clean = QStringLiteral(
      R"([ {"insert":"a", "attributes":{"bold":true}}, {"insert":{"image":"tarvene-img:00ff"}}, {"insert":"\n"} ])");
  EXPECT_EQ(sanitizeRichBody(clean), clean);
  EXPECT_EQ(sanitizeRichBody(QStringLiteral(R"([{"insert":{"video":"x"}},{"insert":"a"}])")),
            QStringLiteral(R"([{"insert":"a"},{"insert":"\n"}])"));
  EXPECT_EQ(sanitizeRichBody(QStringLiteral(R"([{"insert":{"image":"https://x/y.png"}}])")),
            QStringLiteral(R"([{"insert":"\n"}])"));
  const QString small = QStringLiteral("data:image/png;base64,") + QString(524288 - 22, QLatin1Char('A'));
  const QString big = small + QLatin1Char('A');
  const QString withSmall =
      QStringLiteral(R"([{"insert":{"image":")") + small + QStringLiteral(R"("}},{"insert":"\n"}])");
  EXPECT_EQ(sanitizeRichBody(withSmall), withSmall);
  EXPECT_EQ(
      sanitizeRichBody(QStringLiteral(R"([{"insert":{"image":")") + big + QStringLiteral(R"("}},{"insert":"\n"}])")),
      QStringLiteral(R"([{"insert":"\n"}])"));
  EXPECT_FALSE(sanitizeRichBody(QStringLiteral("{}")));
  EXPECT_FALSE(sanitizeRichBody(QStringLiteral("not json")));
  EXPECT_FALSE(sanitizeRichBody(std::nullopt));
}

TEST_F(NoteStoreTest, LabelsAndDates) {
  EXPECT_EQ(formatNoteDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7), Qt::LocalTime)), "2024.03.05 09:07");
  EXPECT_EQ(formatNoteDateTime(QDateTime(QDate(2024, 12, 25), QTime(23, 59, 59), Qt::LocalTime)), "2024.12.25 23:59");

  Note n = initNote();
  n.body = QStringLiteral("\n   둘째 줄이 제목  \n셋째");
  EXPECT_EQ(noteDisplayTitle(n), "둘째 줄이 제목");
  n.title = QStringLiteral("  제목  ");
  EXPECT_EQ(noteDisplayTitle(n), "제목");
  EXPECT_EQ(noteDisplayTitle(initNote()), "제목 없는 노트");
}


// The editor's store as the program runs it: a user database in a file, the
// work on a worker with a connection of its own.
class NoteStoreOffThreadTest : public NoteStoreTest {
 protected:
  void SetUp() override {
    NoteStoreTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dir.isValid());
    auto fake = clock;
    controller->userDatabase =
        UserDatabase::init(db::Database::open(dir.filePath(QStringLiteral("user.sqlite")), db::OpenMode::ReadWriteCreate),
                           [fake] { return fake->now(); });
  }
  // A note of about `bytes` UTF-16 units with a verse reference in every line.
  static QString longBody(int bytes, const QString& line) {
    QString body;
    body.reserve(bytes + line.size());
    while (body.size() < bytes) body += line;
    return body;
  }
  QTemporaryDir dir;
};

TEST_F(NoteStoreOffThreadTest, ALongNoteIsStoredAfterTheEventLoopHasItsTurnBackWithItsLinksAndNotice) {
  const QString body = longBody(1 << 20, QStringLiteral("John 3:16 묵상, Romans 8:28-30 다시.\n"));
  QTextDocument document;
  document.setPlainText(body);
  Note n = note(QStringLiteral("Genesis 1:1"), QString());
  test::Started<NoteStoreResult> saving(saveNoteOffThread(controller.get(), n, noteRunsFromDocument(document)));
  // The caller has its turn back before the write has landed: nothing announced yet.
  EXPECT_FALSE(saving.done());
  EXPECT_EQ(notifications, 0);
  const NoteStoreResult result = saving.result();
  ASSERT_TRUE(result.stored);
  EXPECT_EQ(notifications, 1);
  const auto stored = db().findNoteByUid(n.uid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, body.trimmed());
  EXPECT_TRUE(stored->rich);
  EXPECT_EQ(*stored, *result.stored);
  EXPECT_EQ(db().noteRefsOf(n.uid), (std::vector<NoteLink>{{1, 1, 1, 1}, {43, 3, 16, 16}, {45, 8, 28, 30}}));

  // Links taken out are diffed away, the rest stay.
  n.title = QStringLiteral("Psalm 23:1");
  n.body = QStringLiteral("Romans 8:28-30");
  test::Started<NoteStoreResult> again(saveNoteOffThread(controller.get(), n));
  again.result();
  EXPECT_EQ(db().noteRefsOf(n.uid), (std::vector<NoteLink>{{19, 23, 1, 1}, {45, 8, 28, 30}}));
  EXPECT_EQ(count("note_refs"), 2);
}

// Saves asked for one after the other land in that order, off the UI thread or
// on it: the older never overwrites the newer, whichever finishes its work first.
TEST_F(NoteStoreOffThreadTest, QuickSavesLandInTheOrderTheyWereAskedFor) {
  Note older = note(QStringLiteral("묵상"), longBody(2 << 20, QStringLiteral("John 3:16 older\n")));
  Note newer = copyNoteWith(older, {std::nullopt, QStringLiteral("Romans 8:28 newer"), std::nullopt, std::nullopt},
                            noteTime(5, 12, 1));
  {
    test::Started<NoteStoreResult> first(saveNoteOffThread(controller.get(), older));
    test::Started<NoteStoreResult> second(saveNoteOffThread(controller.get(), newer));
    first.result();
    second.result();
  }
  EXPECT_EQ(db().findNoteByUid(older.uid)->body, newer.body);
  EXPECT_EQ(db().noteRefsOf(older.uid), (std::vector<NoteLink>{{45, 8, 28, 28}}));

  // A store on the UI thread waits for the one still on its way.
  test::Started<NoteStoreResult> late(saveNoteOffThread(controller.get(), older));
  saveNoteWithRefs(*controller, newer);
  late.result();
  EXPECT_EQ(db().findNoteByUid(older.uid)->body, newer.body);
  EXPECT_EQ(db().noteRefsOf(older.uid), (std::vector<NoteLink>{{45, 8, 28, 28}}));

  // And a delete cannot be undone by a write that lands after it.
  test::Started<NoteStoreResult> lost(saveNoteOffThread(controller.get(), older));
  deleteNote(*controller, older.uid);
  lost.result();
  EXPECT_FALSE(db().findNoteByUid(older.uid));
}

}  // namespace
}  // namespace tarvene

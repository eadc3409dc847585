// The commentary module and the study pane's commentary source: the reading
// rules on a small module, and Matthew Henry's commentary installed from the
// bundled library through the real registry (skipped when it was not built).
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/db/compact_columns.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "modules/module_install.h"
#include "reader/reader_state.h"
#include "study/commentary_module.h"
#include "study/study_commentary_source.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using Language = test::ScopedUiLang;

// Leaves the subject empty, since the matching and label tests depend only on the verse range and
// the body.
CommentaryEntry entry(int verse, std::optional<int> end, const char* body) { return {verse, end, {}, body}; }

// Returns just the bodies, so an expected list checks which entries matched and in what order. The
// entry limit stays at its default here, and `first` is the verse that counts as the chapter's
// opening one.
QStringList bodiesAt(const std::vector<CommentaryEntry>& chapter, int verse, int first = 1) {
  QStringList out;
  for (const CommentaryEntry& e : commentaryEntriesOfVerse(chapter, verse, first)) out << e.body;
  return out;
}

TEST(CommentaryMatching, RangesSingleVersesAndWholeChapterNotesEachOnce) {
  // In the chapter's order: verse, then entry id.
  const std::vector<CommentaryEntry> chapter = {
      entry(0, std::nullopt, "chapter"), entry(0, 5, "zero to five"), entry(3, 5, "three to five"),
      entry(4, std::nullopt, "four"),    entry(4, 4, "four again"),
  };
  // Each body in the chapter is a distinct text, so comparing the lists also shows a duplicate or
  // a swapped order.
  struct Case {
    int verse;
    QStringList bodies;
  };
  // An entry without an end covers its own verse alone, so "four" is missing at 3 and 5. The verse
  // 0 note without an end appears at verse 1 and nowhere else, while 0-5 continues to verse 5.
  // Verse 6 lies past every range and gives an empty list.
  const Case cases[] = {
      // The note written as 0-5 belongs to verses 1-5 and shows once at the first verse.
      {1, {"chapter", "zero to five"}},
      {2, {"zero to five"}},
      {3, {"zero to five", "three to five"}},
      // Four entries cover verse 4: the first three in order.
      {4, {"zero to five", "three to five", "four"}},
      {5, {"zero to five", "three to five"}},
      {6, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(bodiesAt(chapter, c.verse), c.bodies) << c.verse;
  // A chapter that starts at verse 2 (a source without verse 1) shows its notes there.
  EXPECT_EQ(bodiesAt(chapter, 2, 2), (QStringList{"chapter", "zero to five"}));
  // With the limit raised to 10, verse 4 returns 0-5, 3-5, "four" and "four again". The fourth
  // entry is therefore absent from the table above because of the default limit, not because a
  // range ending on its own start fails to match.
  EXPECT_EQ(commentaryEntriesOfVerse(chapter, 4, 1, 10).size(), 4u);
}

// A range whose end equals its start reads like a single verse, and verse 0 is printed as it
// stands rather than given a wording of its own.
TEST(CommentaryMatching, VerseLabels) {
  Language ko(UiLang::ko);
  EXPECT_EQ(commentaryVerseLabel(entry(3, 5, "")), QStringLiteral("3-5절"));
  EXPECT_EQ(commentaryVerseLabel(entry(3, 3, "")), QStringLiteral("3절"));
  EXPECT_EQ(commentaryVerseLabel(entry(3, std::nullopt, "")), QStringLiteral("3절"));
  EXPECT_EQ(commentaryVerseLabel(entry(0, std::nullopt, "")), QStringLiteral("0절"));
  // Declared while the Korean override is still alive, so the two are undone in reverse order at
  // the end of the test.
  Language en(UiLang::en);
  EXPECT_EQ(commentaryVerseLabel(entry(3, 5, "")), QStringLiteral("Verses 3-5"));
  EXPECT_EQ(commentaryVerseLabel(entry(4, std::nullopt, "")), QStringLiteral("Verse 4"));
}

// Writes small module files on disk for the tests to open. The directory is a fixture member, so
// it outlives the modules a test holds as locals.
class CommentaryFile : public ::testing::Test {
 protected:
  // The counter gives each call its own file name, so one test can make several files. `info` is
  // run as SQL after the tables exist, which lets a test leave out or malform the id or title.
  QString make(const char* info) {
    const QString path = dir.path() + QStringLiteral("/c%1.sqlite").arg(++files_);
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    // The rows are deliberately out of reading order: id 2 has no verse, id 3 starts before id 1,
    // and ids 1 and 5 share verse 2. Id 4 sits in the next chapter, so a read of chapter 3 has to
    // leave it out.
    db.exec(
        "CREATE TABLE module_info (key TEXT, value TEXT);"
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, book INTEGER, chapter INTEGER, verse INTEGER,"
        " verse_end INTEGER, subject TEXT, body TEXT NOT NULL);"
        "INSERT INTO entries VALUES (1, 43, 3, 2, NULL, '  Second  ', 'b'), (2, 43, 3, NULL, NULL, '   ', 'whole'),"
        " (3, 43, 3, 1, 3, NULL, 'range\n\nafter a blank line'), (4, 43, 4, 1, NULL, NULL, 'next chapter'),"
        " (5, 43, 3, 2, NULL, NULL, 'b2');");
    db.exec(info);
    return path;
  }
  QTemporaryDir dir;
  int files_ = 0;
};

TEST_F(CommentaryFile, OpensWithIdAndTitlesAndReadsAChapterInVerseOrder) {
  auto module = openCommentaryModule(
      make("INSERT INTO module_info VALUES ('id', 'c-test'), ('title', '{\"ko\":\"시험 주석\",\"en\":\"Test\"}')"));
  EXPECT_EQ(module->id(), "c-test");
  EXPECT_EQ(module->titleIn("ko"), QStringLiteral("시험 주석"));
  // The title has no Chinese name, and the fallback is the module id, not one of the other
  // languages.
  EXPECT_EQ(module->titleIn("zh"), "c-test");
  const auto entries = commentaryEntriesForChapter(*module, 43, 3);
  // Four of the five rows belong to chapter 3. Sorted by verse they come as ids 2, 3, 1, 5, with
  // verses 0, 1, 2, 2.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], (CommentaryEntry{0, std::nullopt, "", "whole"}));  // NULL verse first, blank subject none
  EXPECT_EQ(entries[1], (CommentaryEntry{1, 3, "", "range\n\nafter a blank line"}));
  EXPECT_EQ(entries[2], (CommentaryEntry{2, std::nullopt, "Second", "b"}));
  // Ids 1 and 5 are both at verse 2, so this checks that the lower id comes first.
  EXPECT_EQ(entries[3].body, "b2");
  module->close();
  module->close();  // a second close does nothing
  EXPECT_FALSE(module->isOpen());
}

// Bodies stored compressed against the file's dictionary read as the plain
// ones; a damaged one stops the chapter with an error instead of showing garbage.
TEST_F(CommentaryFile, ReadsCompressedBodiesAndRefusesADamagedOne) {
  const QString path =
      make("INSERT INTO module_info VALUES ('id', 'c-test'), ('title', '{\"en\":\"Test\"}')");
  const QByteArray dictionary = QByteArrayLiteral("a range after a blank line, the whole chapter, the next chapter");
  {
    // The inner scope ends the writing connection before the module opens the file.
    auto db = db::Database::open(path, db::OpenMode::ReadWrite);
    db.exec("CREATE TABLE body_dictionary (bytes BLOB NOT NULL)");
    db.prepare("INSERT INTO body_dictionary VALUES (?)").bind(1, dictionary).run();
    // Must be built from the same bytes stored in body_dictionary, because the reader has only
    // that table to decompress with.
    db::TextCodec codec(dictionary);
    auto rows = db.prepare("SELECT id, body FROM entries");
    // Collects the packed bodies first, so the updates start only after the SELECT has run through
    // the table.
    std::vector<std::pair<int, QByteArray>> packed;
    while (rows.step()) packed.emplace_back(rows.integer(0), codec.compress(rows.text(1)));
    for (const auto& [id, body] : packed) db.prepare("UPDATE entries SET body = ? WHERE id = ?").bind(1, body).bind(2, id).run();
  }
  auto module = openCommentaryModule(path);
  const auto entries = commentaryEntriesForChapter(*module, 43, 3);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1], (CommentaryEntry{1, 3, "", "range\n\nafter a blank line"}));
  EXPECT_EQ(entries[3].body, "b2");
  // Closed before the file is altered, so the damaged body is met through a newly opened module.
  module->close();
  {
    auto db = db::Database::open(path, db::OpenMode::ReadWrite);
    // Cuts the end off entry 5 alone. It belongs to chapter 3, so that chapter fails as a whole,
    // while chapter 4 with the intact entry 4 still reads.
    db.exec("UPDATE entries SET body = substr(body, 1, length(body) - 2) WHERE id = 5");
  }
  module = openCommentaryModule(path);
  // Opening succeeded above: the damage surfaces only when the chapter holding it is read.
  EXPECT_THROW(commentaryEntriesForChapter(*module, 43, 3), LocalizedError);
  EXPECT_EQ(commentaryEntriesForChapter(*module, 43, 4).at(0).body, "next chapter");
}

// Small compressed bodies that inflate to megabytes each: a chapter stops
// with its error once it holds far more than a real one, instead of taking
// gigabytes; one body past its bound is refused alone.
TEST_F(CommentaryFile, BodiesThatInflateWithoutEndAreRefused) {
  const QString path = make("INSERT INTO module_info VALUES ('id', 'c-bomb'), ('title', '{\"en\":\"Bomb\"}')");
  const QByteArray dictionary = QByteArrayLiteral("a dictionary of sorts, as the real files have one");
  {
    auto db = db::Database::open(path, db::OpenMode::ReadWrite);
    db.exec("CREATE TABLE body_dictionary (bytes BLOB NOT NULL)");
    db.prepare("INSERT INTO body_dictionary VALUES (?)").bind(1, dictionary).run();
    db::TextCodec codec(dictionary);
    const QByteArray big = codec.compress(QString(3 * 1024 * 1024, QLatin1Char('a')), 1);
    const QByteArray huge = codec.compress(QString(5 * 1024 * 1024, QLatin1Char('a')), 1);
    // Uses book 1, apart from the fixture's rows in book 43, and leaves the id out so that SQLite
    // assigns the next one.
    const auto insert = [&](int chapter, int verse, const QByteArray& body) {
      db.prepare("INSERT INTO entries (book, chapter, verse, body) VALUES (1, ?, ?, ?)").bindAll(chapter, verse, body).run();
    };
    // Each body has the size that chapter 3 reads without trouble, so the refusal of this chapter
    // comes from the sum, 6 x 3 MiB.
    for (int verse = 1; verse <= 6; ++verse) insert(1, verse, big);  // 18 MiB in one chapter
    insert(2, 1, huge);
    insert(3, 1, big);
  }
  auto module = openCommentaryModule(path);
  EXPECT_THROW(commentaryEntriesForChapter(*module, 1, 1), LocalizedError);
  EXPECT_THROW(commentaryEntriesForChapter(*module, 1, 2), LocalizedError);
  EXPECT_EQ(commentaryEntriesForChapter(*module, 1, 3).at(0).body.size(), 3 * 1024 * 1024);
}

// The three files lack an id, lack a title, and carry a title that is valid JSON but an array
// instead of an object.
TEST_F(CommentaryFile, AFileWithoutIdOrTitleObjectDoesNotOpen) {
  EXPECT_THROW(openCommentaryModule(make("INSERT INTO module_info VALUES ('title', '{}')")), LocalizedError);
  EXPECT_THROW(openCommentaryModule(make("INSERT INTO module_info VALUES ('id', 'x')")), LocalizedError);
  EXPECT_THROW(openCommentaryModule(make("INSERT INTO module_info VALUES ('id', 'x'), ('title', '[\"ko\"]')")),
               LocalizedError);
}

// One installation of the bundled commentary for the suite; each test has a controller of its own.
class BundledCommentary : public test::BundledSuite<BundledCommentary> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"commentary-mhcc"}); }

 protected:
  // Places the reader at John 3. The source takes book and chapter from this state, which is why
  // its calls pass neither.
  void prepare() override {
    auto& reader = controller->state<ReaderState>();
    reader.book = 43;
    reader.chapter = 3;
  }
};

TEST_F(BundledCommentary, JohnThreeSixteenHasMatthewHenrysNote) {
  StudyCommentarySource source(*controller);
  const auto chapter = source.entriesForChapter();
  // Verse 16 has no note of its own; it is found through the one that runs from 1 to 21.
  const auto notes = commentaryEntriesOfVerse(chapter, 16, 1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].verse, 1);
  EXPECT_EQ(notes[0].verseEnd, 21);
  EXPECT_EQ(notes[0].subject, "Christ's discourse with Nicodemus");
  EXPECT_TRUE(
      notes[0].body.startsWith("Nicodemus was afraid, or ashamed to be seen with Christ, therefore came in the night."))
      << notes[0].body.left(120).toStdString();
  EXPECT_TRUE(notes[0].body.contains("God so loved the world"));
  EXPECT_FALSE(notes[0].body.contains('<'));  // no markup left
  EXPECT_FALSE(notes[0].body.contains("#("));
  // At the chapter's first verse the chapter's outline comes first.
  const auto first = commentaryEntriesOfVerse(chapter, 1, 1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].verse, 0);
  EXPECT_EQ(first[0].subject, "Chapter Outline");
  EXPECT_TRUE(first[0].body.contains("Christ's discourse with Nicodemus. (1-21)"));
  ASSERT_TRUE(source.openCommentary());
  EXPECT_EQ(source.openCommentary()->titleIn("ko"), QStringLiteral("매튜 헨리 간추린 주석"));
}

TEST_F(BundledCommentary, MovingBetweenVersesReadsNothingAndTheModuleCallbackReleasesTheHandle) {
  StudyCommentarySource source(*controller);
  source.entriesForChapter();
  // The second call for the same chapter is answered from what the first one read, so the count
  // stays at 1.
  source.entriesForChapter();
  EXPECT_EQ(source.reads(), 1);
  // Changed without any notification: the source compares the reader's place when it is next
  // asked.
  controller->state<ReaderState>().chapter = 4;
  EXPECT_FALSE(source.entriesForChapter().empty());
  EXPECT_EQ(source.reads(), 2);

  controller->notifyModuleChanged(QStringLiteral("en-kjv"));  // another module: nothing changes
  EXPECT_TRUE(source.openCommentary());
  controller->notifyModuleChanged(QStringLiteral("commentary-mhcc"));
  EXPECT_FALSE(source.openCommentary());
  EXPECT_FALSE(source.entriesForChapter().empty());  // reopened at the next read
  EXPECT_TRUE(source.openCommentary());
  // The chapter is still 4, yet the count rises from 2 to 3, so releasing the module also discards
  // the entries kept from it.
  EXPECT_EQ(source.reads(), 3);
}

TEST_F(BundledCommentary, AChoiceOfARemovedCommentaryFallsBackToTheFirstWithoutChangingTheSetting) {
  controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-gone"));
  StudyCommentarySource source(*controller);
  EXPECT_FALSE(source.entriesForChapter().empty());
  EXPECT_EQ(source.openCommentary()->id(), "commentary-mhcc");
  // The fallback affects only what is opened; the stored choice still names the missing module.
  EXPECT_EQ(controller->settings().text(QStringLiteral("commentary")), "commentary-gone");
}

// Works on a controller and directory of its own, because deleting the module would take it from
// the installation the suite above shares.
TEST(BundledCommentaryRemoval, RemovingTheLastCommentaryLeavesNoHandleAndNoEntries) {
  QNetworkAccessManager http;
  QTemporaryDir dir;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  ASSERT_TRUE(test::installBundled(*controller, {"commentary-mhcc"}));
  StudyCommentarySource source(*controller);
  controller->state<ReaderState>().book = 1;
  controller->state<ReaderState>().chapter = 1;
  // Confirms that this chapter has entries beforehand; otherwise the empty result at the end would
  // prove nothing.
  ASSERT_FALSE(source.entriesForChapter().empty());
  test::await(deleteModule(*controller, QStringLiteral("commentary-mhcc")));
  EXPECT_FALSE(source.openCommentary());  // released before the file went
  EXPECT_TRUE(source.entriesForChapter().empty());
}

}  // namespace
}  // namespace tarvene

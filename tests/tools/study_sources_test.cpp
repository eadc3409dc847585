// The readers of Nave's topical index and Matthew Henry's commentary on small
// pieces of their SWORD markup: what becomes a line, a reference, a note and
// its verses.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "module_library/commentary_writer.h"
#include "module_library/study_writers.h"
#include "module_library/topics_writer.h"

namespace {

using namespace tarvene::library;

// A row holds the book, the first chapter and verse, then the last chapter and verse. A single
// verse is its own end, so John.3.16 gives {43, 3, 16, 3, 16}, and verse 0 at both ends means
// whole chapters, as in {4, 17, 0, 17, 0} for Num.17. A range that runs backwards or names only a
// book gives nothing rather than a row read halfway.
TEST(NaveSource, OsisRangesOfVersesAndWholeChapters) {
  struct Case {
    const char* osis;
    std::optional<TopicRefRow> ref;
  };
  const Case cases[] = {
      {"John.3.16", TopicRefRow{43, 3, 16, 3, 16}},
      {"Exod.6.16-Exod.6.20", TopicRefRow{2, 6, 16, 6, 20}},
      {"Num.17", TopicRefRow{4, 17, 0, 17, 0}},
      {"Gen.1.1-Gen.2.3", TopicRefRow{1, 1, 1, 2, 3}},
      {"Exod.28-Exod.29", TopicRefRow{2, 28, 0, 29, 0}},
      {"Gen.1-Exod.2", std::nullopt},  // across books
      {"PrAzar.1.2", std::nullopt},    // not one of the sixty-six books
      {"John.3.18-John.3.16", std::nullopt},
      {"John", std::nullopt},
  };
  // Comparing the optionals checks presence and value at once: a text that should be refused but
  // yields a row fails just as a wrong row does.
  for (const Case& c : cases) EXPECT_EQ(parseOsisRange(QString::fromLatin1(c.osis)), c.ref) << c.osis;
}

// A line starts at each lb and each item, four and two here, which makes the six expected. The
// arrow, the shown text of the scripture links and the punctuation between them stay out of the
// line's text, while a linked topic name stays in it.
TEST(NaveSource, LinesItemsReferencesAndSeeLinks) {
  const QString markup = QStringLiteral(
      "<entryFree n=\"X\"> <def> <lb/>\u2192 Lineage of <ref osisRef=\"Exod.6.16-Exod.6.20\">Ex 6:16-20</ref>; "
      "<ref osisRef=\"Josh.21.4\">Jos 21:4</ref>,<ref osisRef=\"Josh.21.10\">10</ref> "
      "<lb/>\u2192 MISCELLANY <list> <item>By Abraham' s servant <ref osisRef=\"Gen.24.14\">Ge 24:14</ref></item> "
      "<item>Boldness in</item> </list> "
      "<lb/>\u2192 See <ref target=\"Nave:PRIEST\">PRIEST</ref>, HIGH "
      "<lb/>\u2192 Kept <ref osisRef=\"Jude.1.1\">Jude 1</ref>:5-7,21; <ref osisRef=\"Rev.2.20\">Re 2:20</ref>"
      "</def> </entryFree>");
  const auto lines = parseNaveEntry(markup);
  // The checks below index up to lines[5], so a shorter result has to end the test here.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].depth, 0);
  EXPECT_EQ(lines[0].text, "Lineage of");
  // The link shown only as "10" still gives the full row {6, 21, 10, 21, 10}, because its osisRef
  // names book and chapter. Rows keep the order of the links in the line.
  EXPECT_EQ(lines[0].refs, (std::vector<TopicRefRow>{{2, 6, 16, 6, 20}, {6, 21, 4, 21, 4}, {6, 21, 10, 21, 10}}));
  EXPECT_EQ(lines[1].text, "MISCELLANY");
  EXPECT_TRUE(lines[1].refs.empty());
  // Items of a list sit one level below the line that opens it; MISCELLANY itself holds no
  // references and serves as their heading.
  EXPECT_EQ(lines[2].depth, 1);
  // The markup has a stray space inside the possessive, "Abraham' s", which must be closed up.
  EXPECT_EQ(lines[2].text, "By Abraham's servant");
  EXPECT_EQ(lines[3].text, "Boldness in");  // a sub-heading without references stays
  EXPECT_EQ(lines[4].text, "See PRIEST, HIGH");
  // Only the linked name becomes a target, without its "Nave:" prefix. HIGH stands outside the ref
  // element, so it is kept in the text alone.
  EXPECT_EQ(lines[4].see, QStringList{"PRIEST"});
  // In a book of one chapter "Jude 1:5-7,21" names verses, not chapter 1 verse 1.
  EXPECT_EQ(lines[5].text, "Kept");
  // The text after the link, ":5-7,21", overrides the osisRef Jude.1.1: it gives 1:5-7 and 1:21,
  // and no row for 1:1 remains. The link to Revelation after the semicolon is read as usual.
  EXPECT_EQ(lines[5].refs, (std::vector<TopicRefRow>{{65, 1, 5, 1, 7}, {65, 1, 21, 1, 21}, {66, 2, 20, 2, 20}}));
}

// Files an entry under John 3 whatever chapter its markup names; verse and end are the verses the
// entry is linked to. Tests whose markup says Chapter 36 or 22 therefore check verses, subjects
// and bodies, not the chapter number.
RawCommentaryEntry raw(int verse, int end, const char* markup) { return {43, 3, verse, end, markup}; }

// The source's "See …" links name topics by part of their name; each
// resolves only where one topic answers.
TEST(NaveSource, SeeLinksResolveByLeadingNameOtherNumberAndQualifiedName) {
  // The list holds deliberate near-collisions: two topics begin with MINISTER, and FAITHFULNESS
  // begins with the letters of FAITH. The first pair must stay unresolved, while FAITH must still
  // find its exact name.
  const QStringList names{"JESUS, THE CHRIST", "AFFLICTIONS AND ADVERSITIES", "FAITH", "WICKED (PEOPLE)",
                          "MINISTER, CHRISTIAN", "MINISTER, CIVIL", "PRIEST", "MERCY", "SATAN", "LAW",
                          "BLESSING", "FAITHFULNESS"};
  const SeeTargets targets(names);
  struct Case {
    const char* target;
    const char* topic;  // nullptr: stays text
  };
  // In turn these try the exact name with and without outer spaces, the part before a comma or
  // bracket, a singular for a plural and the reverse, and the head of a longer phrase. FAITH IN
  // CHRIST and LAW OF MOSES fall back to their first word, but MERCY SEAT must not, although MERCY
  // is in the list.
  for (const Case& c : {
           Case{"FAITH", "FAITH"},
           Case{" FAITH ", "FAITH"},
           Case{"JESUS", "JESUS, THE CHRIST"},
           Case{"WICKED", "WICKED (PEOPLE)"},
           Case{"AFFLICTION", "AFFLICTIONS AND ADVERSITIES"},
           Case{"PRIESTS", "PRIEST"},
           Case{"BLESSINGS", "BLESSING"},
           Case{"FAITH IN CHRIST", "FAITH"},
           Case{"LAW OF MOSES", "LAW"},
           Case{"SATAN, KINGDOM OF", "SATAN"},
           Case{"JESUS, MISSION OF", "JESUS, THE CHRIST"},
           Case{"MINISTER", nullptr},     // two topics begin so
           Case{"MINISTERS", nullptr},
           Case{"MERCY SEAT", nullptr},   // a thing of its own, not mercy
           Case{"UNKNOWN", nullptr},
           Case{"", nullptr},
       }) {
    SCOPED_TRACE(c.target);
    // The answer is a position in names, not a name, so the order of that list matters to whoever
    // reads the result.
    const auto found = targets.resolve(QString::fromUtf8(c.target));
    if (!c.topic) {
      EXPECT_FALSE(found) << names[found.value_or(0)].toStdString();
    } else {
      // Stops before an empty optional is dereferenced in the next line.
      ASSERT_TRUE(found);
      EXPECT_EQ(names[*found], QString::fromUtf8(c.topic));
    }
  }
}

// A line has three columns parted by tabs: the English name, the Korean and the Chinese. Comment
// lines and blank lines are skipped.
TEST(NaveSource, TheTopicNamesTableIsReadAndRefusesMalformedLines) {
  QTemporaryDir dir;
  // Each call overwrites the same file, since opening for writing alone truncates it. The file
  // object is destroyed on return, which flushes and closes it before the reader opens the path.
  const auto write = [&](const QByteArray& text) {
    QFile f(dir.filePath("names.tsv"));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
  };
  const auto names = readTopicNames(write("# comment\nFAITH\t믿음\t信心\n\nJESUS,  THE CHRIST\t예수 그리스도\t耶稣基督\n"));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.at("FAITH").ko, QStringLiteral("믿음"));
  // The table has two spaces after the comma; the key is found under one, so runs of spaces are
  // folded when names are read.
  EXPECT_EQ(names.at("JESUS, THE CHRIST").zh, QStringLiteral("耶稣基督"));
  // A line without its third column is an error, not a name with an empty translation.
  EXPECT_THROW(readTopicNames(write("FAITH\t믿음\n")), std::runtime_error);
  // A repeated name is refused even though its translations differ, so neither entry silently
  // replaces the other.
  EXPECT_THROW(readTopicNames(write("FAITH\t믿음\t信心\nFAITH\t신앙\t信\n")), std::runtime_error);
  // Nothing was written under this name: a missing table must raise an error rather than pass for
  // an empty one.
  EXPECT_THROW(readTopicNames(dir.filePath("missing.tsv")), std::runtime_error);
  // The subtopic headings: one Korean a heading.
  EXPECT_EQ(readTopicHeadings(write("# c\nFIGURATIVE\t비유\nINSTANCES  OF\t사례\n")),
            (std::map<QString, QString>{{"FIGURATIVE", "비유"}, {"INSTANCES OF", "사례"}}));
  // The headings table follows the same rules with two columns: a repeated heading and a line
  // without its Korean are both errors.
  EXPECT_THROW(readTopicHeadings(write("FIGURATIVE\t비유\nFIGURATIVE\t상징\n")), std::runtime_error);
  EXPECT_THROW(readTopicHeadings(write("FIGURATIVE\n")), std::runtime_error);
}

// One chapter's entries become notes at verse 0 for the introduction and the outline, followed by
// notes on verses. Bold "Verses" headings divide an entry, so the second entry alone gives two
// notes.
TEST(MatthewHenrySource, IntroductionsOutlineAndHeadedNotes) {
  const std::vector<RawCommentaryEntry> entries = {
      raw(1, 8,
          "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv1\"/><title type=\"x-ms\">John</title> "
          "<div sID=\"g1\" type=\"x-p\"/> The book. <div eID=\"g1\" type=\"x-p\"/>"
          "<title type=\"x-s2\">Chapter 3</title> <title type=\"x-IS\">Chapter Outline</title> "
          "<table> <row><cell>Nicodemus.</cell><cell>(1-21)</cell></row> </table> "
          "<table> <row><cell>John's testimony.</cell><cell>(22-36)</cell></row> </table> "
          "<hi type=\"bold\">Verses 1-8</hi> <div sID=\"g2\" type=\"x-p\"/> First part, ver. #(11-13). "
          "<div eID=\"g2\" type=\"x-p\"/> <div sID=\"g3\" type=\"x-p\"/> <reference osisRef=\"Num.21.6\">Nu 21:6</reference> "
          "second paragraph. <div eID=\"g3\" type=\"x-p\"/>"),
      raw(22, 36, "<hi type=\"bold\">Verses 22-36</hi> Baptism &amp; testimony. <hi type=\"bold\">Verse 36</hi> Last."),
  };
  // Verses 9-21 have no text in the source: the first note runs on over them.
  std::set<int> empty;
  for (int v = 9; v <= 21; ++v) empty.insert(v);
  const auto notes = commentaryNotesOfChapter(entries, empty);
  // The five are the book's introduction, the outline, and the notes on 1-8, 22-36 and 36.
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[0].verse, 0);
  EXPECT_EQ(notes[0].subject, "John");
  EXPECT_EQ(notes[0].body, "The book.");
  EXPECT_EQ(notes[1].verse, 0);
  EXPECT_EQ(notes[1].subject, "Chapter Outline");
  // Each table is one item; its two cells are joined by a space and the items by a line break.
  EXPECT_EQ(notes[1].body, "Nicodemus. (1-21)\nJohn's testimony. (22-36)");
  EXPECT_EQ(notes[2].verse, 1);
  // The heading says 1-8, but 9 to 21 are all in the empty set, so the end moves to 21 and stops
  // before 22, which has text.
  EXPECT_EQ(notes[2].verseEnd, 21);
  // The heading gives only verses. The subject comes from the outline's item for (1-21),
  // "Nicodemus.", without its full stop.
  EXPECT_EQ(notes[2].subject, "Nicodemus");
  // The "#" before the bracketed verses is dropped, the reference keeps its shown text, and the
  // two paragraphs are parted by a line break.
  EXPECT_EQ(notes[2].body, "First part, ver. (11-13).\nNu 21:6 second paragraph.");
  EXPECT_EQ(notes[3].verse, 22);
  EXPECT_EQ(notes[3].verseEnd, 36);  // not run on over verse 36, which has a note of its own
  EXPECT_EQ(notes[3].body, "Baptism & testimony.");
  EXPECT_EQ(notes[4].verse, 36);
  // A note on one verse leaves verseEnd unset instead of repeating 36 there.
  EXPECT_FALSE(notes[4].verseEnd);
}

// With no bold headings to divide it, an entry becomes a single note whose range is that of its
// own link, here 1 to 43.
TEST(MatthewHenrySource, AnEntryWithoutHeadingsIsOneNoteOnItsLinkedVerses) {
  const std::vector<RawCommentaryEntry> entries = {
      raw(0, 0, "<chapter n=\"36\"/> <div eID=\"g9\" type=\"x-p\"/>"),  // markup only: no note
      raw(1, 43,
          "<title type=\"x-s2\">Chapter 36</title> <table> <row><cell>Esau and his descendants.</cell></row> "
          "</table> <div sID=\"g1\" type=\"x-p\"/> --The registers in this chapter. <div eID=\"g1\" type=\"x-p\"/>"),
  };
  const auto notes = commentaryNotesOfChapter(entries, {});
  // Both notes come from the second entry, because the first has no text left once its markup is
  // removed.
  ASSERT_EQ(notes.size(), 2u);
  // Its subject is the chapter's outline of one item.
  EXPECT_EQ(notes[0].verse, 0);
  EXPECT_EQ(notes[0].subject, "Chapter Outline");
  // The outline's table gives no verses for its only item, so the range is filled in from the
  // entry's link.
  EXPECT_EQ(notes[0].body, "Esau and his descendants. (1-43)");
  EXPECT_EQ(notes[1].verse, 1);
  EXPECT_EQ(notes[1].verseEnd, 43);
  EXPECT_EQ(notes[1].subject, "Esau and his descendants");
  // The "--" that opens the commentary is a divider and is not kept in the body.
  EXPECT_EQ(notes[1].body, "The registers in this chapter.");
  // The same set as a line before "--"; verses left empty after it are the note's too.
  const auto dashed = commentaryNotesOfChapter(
      {raw(1, 20, "<title type=\"x-s2\">Chapter 20</title> <div sID=\"g1\" type=\"x-p\"/> David's wars. --Though "
                  "the Lord will correct, new--created. <div eID=\"g1\" type=\"x-p\"/>")},
      {21, 22});
  ASSERT_EQ(dashed.size(), 2u);
  // The entry is linked to 1-20 and verses 21 and 22 are empty, so the item is given (1-22).
  EXPECT_EQ(dashed[0].body, "David's wars. (1-22)");
  EXPECT_EQ(dashed[1].subject, "David's wars");
  // Only the first "--" divides the outline from the note; the later one in "new--created" is part
  // of the text and must survive.
  EXPECT_EQ(dashed[1].body, "Though the Lord will correct, new--created.");
}

// However the source sets a chapter's outline, its items keep their order:
// paragraphs (Hebrews 7), paragraphs then tables (Genesis 35), items with
// references for verses (Ezekiel 22).
TEST(MatthewHenrySource, OutlinesInEveryFormKeepTheSourcesOrder) {
  struct Case {
    const char* name;
    const char* markup;
    const char* outline;
  };
  const Case cases[] = {
      {"paragraphs",
       "<title type=\"x-s2\">Chapter 7</title> <div sID=\"a\" type=\"x-p\"/>Chapter Outline <div eID=\"a\" "
       "type=\"x-p\"/> <div sID=\"b\" type=\"x-p\"/> A comparison of Melchizedec. <div eID=\"b\" type=\"x-p\"/> "
       "<div sID=\"c\" type=\"introduction\"/> (1-3) <div eID=\"c\" type=\"introduction\"/> This is applied to "
       "Christ. (4-28) <hi type=\"bold\">Verses 1-3</hi> Note.",
       "A comparison of Melchizedec. (1-3)\nThis is applied to Christ. (4-28)"},
      {"paragraphs then tables",
       "<title type=\"x-s2\">Chapter 35</title> <title type=\"x-IS\">Chapter Outline</title> God commands Jacob "
       "to go to Beth-el. (1-5) <table> <row><cell>Jacob builds an altar.</cell><cell>(6-15)</cell></row> "
       "</table> <table> <row><cell>Death of Rachel.</cell><cell>(16-20)</cell></row> </table> "
       "<hi type=\"bold\">Verses 1-5</hi> Note.",
       "God commands Jacob to go to Beth-el. (1-5)\nJacob builds an altar. (6-15)\nDeath of Rachel. (16-20)"},
      {"references",
       "<title type=\"x-s2\">Chapter 22</title> The sins of Jerusalem. (<reference "
       "osisRef=\"Ezek.22.1-Ezek.22.16\">Ezek 22:1-16</reference>) Israel is dross. (Eccl. 22:17,18) "
       "<hi type=\"bold\">Verses 1-16</hi> Note.",
       "The sins of Jerusalem. (1-16)\nIsrael is dross. (17,18)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry is linked to verses 1-3 in every case, so expected ranges such as (4-28) or
    // (16-20) can only have come from the markup.
    const auto notes = commentaryNotesOfChapter({raw(1, 3, c.markup)}, {});
    // Both notes[0] and notes[1] are read below.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].verse, 0);
    EXPECT_EQ(notes[0].subject, "Chapter Outline");
    EXPECT_EQ(notes[0].body, QString::fromUtf8(c.outline));
    EXPECT_EQ(notes[1].body, "Note.");
    const auto summary = chapterSummaryOf(notes);
    ASSERT_TRUE(summary);
    // The summary's title is the outline's first item without its full stop, so adding ". (" to it
    // must give back the start of the outline.
    EXPECT_TRUE(notes[0].body.startsWith(summary->title + ". (")) << summary->title.toStdString();
  }
  // Text that is not all items is no outline.
  EXPECT_TRUE(outlineItems("This psalm is a prophecy of Messiah the Prince.").empty());
  // A first item with verses is not enough: the prose left over after "(1-8)" makes the whole text
  // fail as an outline.
  EXPECT_TRUE(outlineItems("Birth of Isaac. (1-8) And then some prose without verses.").empty());
  // The leading "Chapter Outline", the "Jr 50:" before the verses and the trailing semicolon all
  // go, and "24-30; 36-43" becomes "24-30,36-43". The last field is the first verse of the item, 1
  // and 24.
  EXPECT_EQ(outlineItems("Chapter Outline The ruin of Babylon. (Jr 50:1-3,8-16;) Redemption. (24-30; 36-43)"),
            (std::vector<OutlineItem>{{"The ruin of Babylon.", "1-3,8-16", 1}, {"Redemption.", "24-30,36-43", 24}}));
}

// A book's introduction is the text before its first chapter, with or without
// the book's title; a title straight before chapter 1's outline gives none.
TEST(MatthewHenrySource, BookIntroductionsAreTheTextBeforeTheFirstChapter) {
  // The first entry is linked to verse 0 of chapter 1 and has no title, yet it must become the
  // introduction.
  const auto untitled = commentaryNotesOfChapter(
      {{31, 1, 0, 0, "<chapter n=\"1\"/> The first part denounces Edom. "},
       {31, 1, 1, 16,
        "<title type=\"x-s2\">Chapter 1</title> <title type=\"x-IS\">Chapter Outline</title> <table> "
        "<row><cell>Destruction of Edom.</cell><cell>(1-16)</cell></row> </table> <hi type=\"bold\">Verses "
        "1-16</hi> Note."}},
      {});
  ASSERT_EQ(untitled.size(), 3u);
  // The introduction and the outline both come ahead of the verse notes, so this flag is what
  // tells them apart.
  EXPECT_TRUE(untitled[0].bookIntroduction);
  EXPECT_EQ(untitled[0].body, "The first part denounces Edom.");
  EXPECT_FALSE(untitled[1].bookIntroduction);
  EXPECT_EQ(untitled[1].body, "Destruction of Edom. (1-16)");

  const auto titleOnly = commentaryNotesOfChapter(
      {{12, 1, 1, 8,
        "<title type=\"x-ms\">2 Kings</title> <title type=\"x-IS\">Chapter Outline</title> The revolt of "
        "Moab--Sickness of Ahaziah. (1-8) Fire from heaven. (9-18) <hi type=\"bold\">Verses 1-8</hi> Note."}},
      {});
  // No text stands between the title "2 Kings" and the outline, so only the outline and the note
  // on verses 1-8 are expected.
  ASSERT_EQ(titleOnly.size(), 2u);
  EXPECT_FALSE(titleOnly[0].bookIntroduction);
  EXPECT_EQ(titleOnly[0].subject, "Chapter Outline");
  // Here "--" stands inside an item that has its verses after it, so it does not divide outline
  // from note as it does in an entry without verses.
  EXPECT_EQ(titleOnly[0].body, "The revolt of Moab--Sickness of Ahaziah. (1-8)\nFire from heaven. (9-18)");
}

// Files an entry under Psalm 23, which is chapter 23 of book 19.
RawCommentaryEntry psalm(int verse, int end, const char* markup) { return {19, 23, verse, end, markup}; }

// Titles open a part and bold verse headings divide it. Text of a part that precedes its first
// verse heading belongs to the whole psalm and is filed at verse 0.
TEST(TreasuryOfDavidSource, PartsAndVerseHeadingsBecomeNotes) {
  const std::vector<RawCommentaryEntry> entries = {
      psalm(0, 0, "<chapter n=\"23\"/> <div eID=\"g1\" type=\"x-p\"/>"),
      psalm(1, 6,
            "<title type=\"x-s\">Psalm 23 OVERVIEW</title> <div sID=\"g2\" type=\"x-p\"/> <hi type=\"italic\">No "
            "title</hi> is needed. <div eID=\"g2\" type=\"x-p\"/> <title type=\"x-s\">EXPOSITION</title> "
            "<div sID=\"g3\" type=\"x-p\"/> <hi type=\"bold\">Verse 1.</hi> <hi type=\"italic\">\"The Lord\"</hi> "
            "first. <div eID=\"g3\" type=\"x-p\"/> <div sID=\"g4\" type=\"x-p\"/> Second paragraph. "
            "<div eID=\"g4\" type=\"x-p\"/> <hi type=\"bold\">Verses 2, 3.</hi> Pastures. "
            "<title type=\"x-s\">EXPLANATORY NOTES AND QUAINT SAYINGS.</title> <hi type=\"italic\">Whole "
            "Psalm.</hi> Sweet. <hi type=\"bold\">Verse 1.</hi> One. <hi type=\"bold\">Verse 1.</hi> Two. "
            "<hi type=\"bold\">Verses 1-4.</hi> Range. <title type=\"x-s\">HINTS TO THE VILLAGE PREACHER</title> "
            "<hi type=\"bold\">Ver. 1.</hi> Preach. <title type=\"x-s\">NOTES RELATING TO THE PSALM</title> Whole."),
  };
  const auto notes = treasuryNotesOfPsalm(entries, {});
  struct Expect {
    int verse;
    std::optional<int> end;
    const char* subject;
    const char* body;
  };
  // The order is by verse, not that of the markup: the three notes on the whole psalm come first,
  // and the Exposition of verses 2 and 3 comes last. Notes that start on the same verse keep the
  // order of their parts in the source. Subjects lose the psalm number, the capitals and the
  // closing full stop.
  const Expect expected[] = {
      {0, std::nullopt, "Overview", "No title is needed."},
      {0, std::nullopt, "Explanatory Notes and Quaint Sayings", "Whole Psalm. Sweet."},
      {0, std::nullopt, "Notes Relating to the Psalm", "Whole."},
      {1, std::nullopt, "Exposition", "\"The Lord\" first.\nSecond paragraph."},
      {1, std::nullopt, "Explanatory Notes and Quaint Sayings", "One.\nTwo."},  // one verse in a row: one note
      {1, 4, "Explanatory Notes and Quaint Sayings", "Range."},
      {1, std::nullopt, "Hints to the Village Preacher", "Preach."},
      {2, 3, "Exposition", "Pastures."},
  };
  // The loop indexes both lists with the same i, so their lengths must agree first.
  ASSERT_EQ(notes.size(), std::size(expected));
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(notes[i].book, 19);
    EXPECT_EQ(notes[i].chapter, 23);
    EXPECT_EQ(notes[i].verse, expected[i].verse);
    EXPECT_EQ(notes[i].verseEnd, expected[i].end);
    EXPECT_EQ(notes[i].subject, QString::fromUtf8(expected[i].subject));
    EXPECT_EQ(notes[i].body, QString::fromUtf8(expected[i].body));
  }
}

// The summary of a chapter is taken from its outline note; the notes are built by hand here so
// that no markup reader is involved.
TEST(MatthewHenrySource, OutlinesIntroductionsAndReferences) {
  CommentaryNote book{43, 1, 0, std::nullopt, "John", "The book.", true};
  CommentaryNote outline{43, 1, 0, std::nullopt, "Chapter Outline",
                         "The Divinity of Christ. (1-5)\nHis testimony, (6-14)", false};
  CommentaryNote note{43, 1, 1, 5, "The Divinity of Christ", "In the beginning.", false};
  const auto summary = chapterSummaryOf({book, outline, note});
  ASSERT_TRUE(summary);
  // The title is the first item without its verses and full stop, while the body is the whole
  // outline unchanged.
  EXPECT_EQ(summary->title, "The Divinity of Christ");
  EXPECT_EQ(summary->body, outline.body);
  // The introduction also sits at verse 0, but it must not be taken for an outline, so there is no
  // summary.
  EXPECT_FALSE(chapterSummaryOf({book, note}));

  struct Case {
    const char* markup;
    const char* text;
  };
  // The abbreviation shown in the source gives way to the full book name. A reference to a book
  // outside the sixty-six is left exactly as it was, tags included.
  for (const Case& c : {
           Case{"see <reference osisRef=\"1John.5.20\">1Jo 5:20</reference>.", "see 1 John 5:20."},
           Case{"<reference osisRef=\"Gen.1.1-Gen.1.3\">Ge 1:1-3</reference>", "Genesis 1:1-3"},
           Case{"<reference osisRef=\"Tob.1.1\">To 1:1</reference>", "<reference osisRef=\"Tob.1.1\">To 1:1</reference>"},
       })
    EXPECT_EQ(spellOutReferences(c.markup), c.text) << c.markup;
  EXPECT_EQ(firstSentence("First one. Second."), "First one.");
  // The full stop after "St" belongs to an abbreviation, so the sentence runs on to the one after
  // "John".
  EXPECT_EQ(firstSentence("The Revelation of St. John. More."), "The Revelation of St. John.");
  // There are 61 characters and no full stop, over the limit of 40. The cut falls back to the
  // space after the 30 letters a, and an ellipsis marks it.
  EXPECT_EQ(firstSentence(QString(30, 'a') + " " + QString(30, 'b'), 40), QString(30, 'a') + "…");
}

}  // namespace


// USFM: running verse text kept, everything around it dropped.
#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "modules/import/usfm_reader.h"

using namespace tarvene::bibleimport;
using tarvene::bibleimport::test::verseText;

namespace {

// Starts from an empty bible. Tests that need two parses into the same one call parseUsfm
// directly.
ParsedBible readUsfm(const QString& text) {
  ParsedBible bible{QStringLiteral("USFM"), {}, 0};
  parseUsfm(bible, text);
  return bible;
}

// Poetry lines join the verse with single blanks, while the heading after verse 1 leaves no trace
// in it. The range 3-4 is stored under 3 and "5a" under 5, so the four verses are 1, 2, 3 and 5.
TEST(UsfmReader, ReadsVersesPoetryAndRanges) {
  const auto bible = readUsfm(QStringLiteral(
      "\\id GEN World English Bible\n\\h Genesis\n\\toc1 The First Book\n\\mt1 Genesis\n"
      "\\c 1\n\\s1 The creation\n\\p\n\\v 1 In the beginning,\n\\q1 God created\n\\q2 the heavens.\n"
      "\\s1 Heading between verses\n\\v 2 The earth was formless. \\v 3-4 God said.\r\n\\v 5a Evening.\n"));
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("In the beginning, God created the heavens."));
  EXPECT_EQ(verseText(bible, 1, 1, 2), QStringLiteral("The earth was formless."));
  EXPECT_EQ(verseText(bible, 1, 1, 3), QStringLiteral("God said."));
  EXPECT_EQ(verseText(bible, 1, 1, 5), QStringLiteral("Evening."));
  EXPECT_EQ(bible.verses.size(), 4u);
  EXPECT_EQ(bible.skipped, 0);
}

// The footnote runs over a line end and still goes as a whole, and the full stop after the cross
// reference closes up to "world". Words keep their text but lose what follows the bar, and both
// "//" and "~" turn into a blank.
TEST(UsfmReader, DropsNotesAcrossLinesAndCharacterMarkers) {
  const auto bible = readUsfm(QStringLiteral(
      "\\id JHN\n\\c 3\n\\v 16 For God\\f + \\fr 3:16 \\ft a note that\nruns on\\f* so \\add loved\\add* "
      "the \\nd world\\nd*\\x - \\xo 3:16 \\xt Rom 5:8\\x*.\n"
      "\\v 17 \\w beginning|strong=\"H7225\"\\w* and \\+w nested|lemma=\"x\"\\+w* text//here~too\n"));
  EXPECT_EQ(verseText(bible, 43, 3, 16), QStringLiteral("For God so loved the world."));
  EXPECT_EQ(verseText(bible, 43, 3, 17), QStringLiteral("beginning and nested text here too"));
}

// A milestone goes together with its attributes up to the bare "\*", while the words between a
// start and an end milestone stay. The comma after "\zaln-e\*" must therefore end up right behind
// the word before it.
TEST(UsfmReader, StripsUsfm3MilestonesAndAttributes) {
  const auto bible = readUsfm(QStringLiteral(
      "\\id ROM\n\\c 1\n\\ts\\*\n"
      "\\v 1 \\zaln-s |x-strong=\"G39720\" x-lemma=\"Παῦλος\" x-occurrence=\"1\" x-content=\"Παῦλος\"\\*"
      "\\w Paul|x-occurrence=\"1\" x-occurrences=\"1\"\\w*\\zaln-e\\*, \\zaln-s |x-strong=\"G14010\"\\*\n"
      "\\w a|x-occurrence=\"1\"\\w* \\w servant|x-occurrence=\"1\"\\w*\\zaln-e\\* "
      "\\qt-s |sid=\"qt1\" who=\"Paul\"\\*of \\k-s |key=\"Christ\"\\*Christ\\k-e\\*\\qt-e\\* "
      "\\jmp Jesus|link-href=\"#x\"\\jmp*\\ts-s\\*.\n"));
  EXPECT_EQ(verseText(bible, 45, 1, 1), QStringLiteral("Paul, a servant of Christ Jesus."));
}

// No chapter may carry over from the FRT block. If it did, "before any chapter" would be stored as
// Genesis 1:1 and the later text would come second. Verses of unknown books are dropped without
// being counted as skipped.
TEST(UsfmReader, IgnoresUnknownBooksAndVersesBeforeTheFirstChapter) {
  const auto bible =
      readUsfm(QStringLiteral("\\id FRT front matter\n\\c 1\n\\v 1 not a book\n"
                              "\\id gen lower case code\n\\v 1 before any chapter\n\\c 1\n\\v 1 Genesis one.\n"
                              "\\id TOB Tobit\n\\c 1\n\\v 1 outside the canon\n"));
  ASSERT_EQ(bible.verses.size(), 1u);
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("Genesis one."));
  EXPECT_EQ(bible.skipped, 0);
}

// Both calls fill the same bible, as when two inputs hold the same book. The second call's two
// verses are each counted in skipped and change nothing already stored.
TEST(UsfmReader, ABookGivenTwiceKeepsTheFirstText) {
  ParsedBible bible{QStringLiteral("USFM"), {}, 0};
  parseUsfm(bible, QStringLiteral("\\id RUT\n\\c 1\n\\v 1 first\n\\v 2 two"));
  parseUsfm(bible, QStringLiteral("\\id RUT\n\\c 1\n\\v 1 again\n\\v 2 again"));
  EXPECT_EQ(verseText(bible, 8, 1, 1), QStringLiteral("first"));
  EXPECT_EQ(bible.skipped, 2);
}

// Chapter 2 is beyond the end of Obadiah, and the second number is too long even for a 64-bit
// integer. Each verse under them adds one to skipped.
TEST(UsfmReader, OutOfRangeChaptersAreCountedNotStored) {
  const auto bible = readUsfm(
      QStringLiteral("\\id OBA\n\\c 2\n\\v 1 Obadiah has one chapter\n\\c 99999999999999999999999\n\\v 1 huge\n"));
  EXPECT_TRUE(bible.verses.empty());
  EXPECT_EQ(bible.skipped, 2);
}

TEST(UsfmReader, AnUnclosedFootnoteInALargeBookStillEnds) {
  // Thousands of notes that never close: each must be given up once, not
  // searched for to the end of the book again and again.
  QString text = QStringLiteral("\\id PSA\n");
  // This makes 18000 verses with two open notes each. Verse numbers go to 120 in every chapter and
  // all are expected back, so they are not held to the real length of a psalm.
  for (int c = 1; c <= 150; ++c) {
    text += QStringLiteral("\\c %1\n").arg(c);
    for (int v = 1; v <= 120; ++v) text += QStringLiteral("\\v %1 Praise \\f + \\ft open note \\x - cross\n").arg(v);
  }
  const auto bible = readUsfm(text);
  EXPECT_EQ(bible.verses.size(), 150u * 120u);
  // An open note loses only its markers, and its words stay in the verse.
  EXPECT_EQ(verseText(bible, 19, 150, 120), QStringLiteral("Praise + open note - cross"));
}

// The plus sign marks a nested marker, which has to go in both its opening and its closing form.
// The result is simplified first, so the blanks left behind by the markers are not part of the
// check.
TEST(CleanUsfmText, RemovesPlainAndNestedMarkers) {
  EXPECT_EQ(cleanUsfmText(QStringLiteral("\\bd bold\\bd* \\+it x\\+it*")).simplified(), QStringLiteral("bold x"));
}

// A book on one line is read in place; a verse of megabytes is counted, not
// collected; attribute bars without a closing marker are passed once.
TEST(UsfmReader, OneHugeLineAndEndlessBarsStayBounded) {
  // The chapter and verse markers stand in the middle of the line here, so they must be found
  // there as well as at a line start. Verse 2 holds three million characters and is the one
  // skipped; verse 3 behind it must still be read.
  const QString line = QStringLiteral("\\id GEN\n\\c 1 \\v 1 In the beginning \\v 2 ") +
                       QString(3000000, QLatin1Char('x')) + QStringLiteral(" \\v 3 And God said");
  ParsedBible bible{QStringLiteral("USFM"), {}, 0};
  parseUsfm(bible, line);
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("In the beginning"));
  EXPECT_EQ(verseText(bible, 1, 1, 3), QStringLiteral("And God said"));
  EXPECT_EQ(bible.skipped, 1);

  // With a closing marker, everything from the first bar up to that marker is attribute text and
  // goes.
  const QString bars = QStringLiteral("\\nd text") + QString(200000, QLatin1Char('|')) + QStringLiteral("\\nd* end");
  EXPECT_EQ(cleanUsfmText(bars).simplified(), QStringLiteral("text end"));
  // Without a closing marker the bars are ordinary text and stay. The three characters lost are
  // "\nd"; the blank after it is kept.
  const QString open = QStringLiteral("a") + QString(200000, QLatin1Char('|')) + QStringLiteral("\\nd b");
  EXPECT_EQ(cleanUsfmText(open).size(), open.size() - 3);  // only the marker goes
  // An attribute may be a bare value without a name, as in "Lord|x", and is dropped in the same
  // way.
  EXPECT_EQ(cleanUsfmText(QStringLiteral("\\w grace|strong=\"G5485\"\\w* and \\+nd Lord|x\\+nd*")).simplified(),
            QStringLiteral("grace and Lord"));
}

}  // namespace

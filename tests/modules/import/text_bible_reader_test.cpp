// Verse lists: tab- and comma-separated tables and reference lines.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "import_fixtures.h"
#include "modules/import/text_bible_reader.h"

using namespace tarvene::bibleimport;
using tarvene::bibleimport::test::verseText;

namespace {

// Each call fills a fresh bible, so the verse and skip counts a test checks come from its own text
// alone. Without extra names only the built-in book names are known, and without csv the text is
// read as tab-separated rows and reference lines.
ParsedBible readText(const QString& text, bool csv = false, const ExtraBookNames& extra = {}) {
  ParsedBible bible{QStringLiteral("Text"), {}, 0};
  parseTextBible(bible, text, extra, csv);
  return bible;
}

struct LineCase {
  const char* line;
  int book, chapter, verse;
  const char* text;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const LineCase& c, std::ostream* out) { *out << c.line; }

class ReferenceLineTest : public ::testing::TestWithParam<LineCase> {};

// A line passes only if its verse is found under the expected numbers and nothing was counted as
// skipped. The case strings are UTF-8, which the full-width colon needs.
TEST_P(ReferenceLineTest, ReadsTheReferenceAndTheText) {
  const auto& c = GetParam();
  const auto bible = readText(QString::fromUtf8(c.line));
  EXPECT_EQ(verseText(bible, c.book, c.chapter, c.verse), QString::fromUtf8(c.text)) << c.line;
  EXPECT_EQ(bible.skipped, 0) << c.line;
}

// A range is stored under its first verse: "John 3:16-17" lands in 43, 3, 16. A tab inside the
// text comes back as a space, numbers may be padded with blanks, and "1 sam" and "1john" show that
// neither case nor the blank after the leading digit matters.
INSTANTIATE_TEST_SUITE_P(Lines, ReferenceLineTest,
                         ::testing::Values(LineCase{"1\t1\t1\tIn the beginning", 1, 1, 1, "In the beginning"},
                                           LineCase{"Gen\t1\t1\tIn the beginning", 1, 1, 1, "In the beginning"},
                                           LineCase{"GEN\t1\t1\tIn the\tbeginning", 1, 1, 1, "In the beginning"},
                                           LineCase{"Genesis\t 1 \t1\tIn the beginning", 1, 1, 1, "In the beginning"},
                                           LineCase{"Gen 1:1 In the beginning", 1, 1, 1, "In the beginning"},
                                           LineCase{"John 3:16-17 For God so loved", 43, 3, 16, "For God so loved"},
                                           LineCase{"1 John 4:8 God is love.", 62, 4, 8, "God is love."},
                                           LineCase{"Gen 1.1 With a point", 1, 1, 1, "With a point"},
                                           LineCase{"Gen. 1：2 Full-width colon", 1, 1, 2, "Full-width colon"},
                                           LineCase{"1 sam 3:10 Speak", 9, 3, 10, "Speak"},
                                           LineCase{"GENESIS 2:1 Thus", 1, 2, 1, "Thus"},
                                           LineCase{"1john 1:9 If we confess", 62, 1, 9, "If we confess"},
                                           LineCase{"Psalm 23:1 The LORD", 19, 23, 1, "The LORD"},
                                           LineCase{"Song of Songs 1:1 The song", 22, 1, 1, "The song"}));

// In the first row the quotes protect the comma and a doubled quote becomes one. In the second,
// the loose comma cuts the text into "And the earth" and "without form", which are joined again
// with a comma and a space. The third is a reference line, so csv mode has to accept those too and
// still unwrap the quotes.
TEST(TextBibleReader, CsvKeepsQuotedCommasAndJoinsLooseOnes) {
  const auto bible = readText(QStringLiteral("Gen,1,1,\"In the beginning, God \"\"created\"\"\"\r\n"
                                             "Gen,1,2,And the earth,without form\n"
                                             "Gen 1:3 \"Let there be \"\"light\"\"\"\n"),
                              true);
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("In the beginning, God \"created\""));
  EXPECT_EQ(verseText(bible, 1, 1, 2), QStringLiteral("And the earth, without form"));
  EXPECT_EQ(verseText(bible, 1, 1, 3), QStringLiteral("Let there be \"light\""));
}

// The five skipped lines are the header, book 0, book 67, "nothing here" and Tobit. The comment,
// the empty line and the line of blanks add nothing to the count.
TEST(TextBibleReader, CountsHeadersAndUnreadableLinesButNotCommentsOrBlanks) {
  const auto bible =
      readText(QStringLiteral("book\tchapter\tverse\ttext\n# a comment\n\n   \n"
                              "0\t1\t1\tbook zero\n67\t1\t1\tbook 67\nnothing here\n"
                              "Tobit 1:1 outside\nGen 1:1 kept\n"));
  EXPECT_EQ(bible.verses.size(), 1u);
  EXPECT_EQ(bible.skipped, 5);
}

// The same two lines are read twice: without extra names they give no verse, and with them the
// names lead to books 1 and 43.
TEST(TextBibleReader, ReadsKoreanNamesOnlyThroughTheExtraNames) {
  const QString line = QStringLiteral("창세기 1:1 태초에\n요 3:16 하나님이\n");
  EXPECT_TRUE(readText(line).verses.empty());
  const auto bible = readText(line, false, {{QStringLiteral("창세기"), 1}, {QStringLiteral("요"), 43}});
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("태초에"));
  EXPECT_EQ(verseText(bible, 43, 3, 16), QStringLiteral("하나님이"));
}

// Job is book 18 in the usual order, so finding the verse in book 43 shows that the caller's name
// wins over the built-in one.
TEST(TextBibleReader, AnExtraNameReplacesABuiltInOne) {
  const auto bible = readText(QStringLiteral("Job 1:1 text\n"), false, {{QStringLiteral("Job"), 43}});
  EXPECT_EQ(verseText(bible, 43, 1, 1), QStringLiteral("text"));
}

// "\r\n" counts as one break, not two. A final line end adds no empty line, an empty line in the
// middle is kept, and a null string gives an empty list instead of one empty line.
TEST(SplitLines, BreaksAtEveryLineEndOnce) {
  EXPECT_EQ(splitLines(QStringLiteral("a\r\nb\rc\nd\n")), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(splitLines(QString()).isEmpty());
}

// Quotes may open in the middle of a field, so d"e"f becomes def, and a trailing comma yields an
// empty last field. A quote that never closes runs to the end of the line and takes the commas
// with it.
TEST(SplitCsvLine, HandlesQuotesAnywhereInAField) {
  EXPECT_EQ(splitCsvLine(QStringLiteral("a,\"b,c\",d\"e\"f,\"g\"\"h\",")),
            (QStringList{"a", "b,c", "def", "g\"h", ""}));
  EXPECT_EQ(splitCsvLine(QStringLiteral("\"open,ended")), (QStringList{"open,ended"}));
}

TEST(TextBibleReader, ALongLineWithoutAReferenceIsOnlySkipped) {
  const auto bible = readText(QString(300000, QLatin1Char(' ')) + QStringLiteral("x\n") +
                              QString(300000, QLatin1Char('a')) + QStringLiteral("\nGen 1:1 ok\n"));
  EXPECT_EQ(bible.verses.size(), 1u);
  EXPECT_EQ(bible.skipped, 2);
}

// The line reader must read exactly what the reference pattern read, in one
// pass: every short line over the characters that matter, against the pattern.
TEST(MatchVerseLine, ReadsWhatTheReferencePatternReads) {
  // The groups are book, chapter, verse and text. The book group is lazy, so a full stop and
  // blanks before the chapter stay outside it. Text needs one non-blank character, so for "Gen 1:1
  // , " the separators give the comma back and the text is ",".
  const QRegularExpression reference(QRegularExpression::anchoredPattern(QStringLiteral(
      "\\s*((?:[1-3]\\s?)?[^\\d\\s:：.][^\\d:：\\t]*?)\\.?\\s*(\\d+)\\s*[:：.]\\s*(\\d+)(?:\\s*[-–]\\s*\\d+)?"
      "[\\t ,;]+(.*\\S)\\s*")));
  // Blank and tab are each listed twice, so each is drawn with a chance of 2 in 17 instead of 1 in
  // 17.
  const QString alphabet = QStringLiteral("12 \t\tG.:：-–,;x34 ");
  // The fixed seed makes every run test the same lines, so a failure can be repeated. The first
  // draw is 21468, which gives a line of 1 + 21468 % 14 = 7 characters.
  quint32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Most of these use letters the alphabet lacks, so the random lines could not produce them. In
  // "Gen 1:1 -2 ;" the range is passed over and ";" is left as the text; "3x1.2\tx" has the book
  // "3x".
  const QStringList fixed = {
      QStringLiteral("Gen 1:1 , "),    QStringLiteral("Gen 1:1 - 2 text"), QStringLiteral("Gen 1:1 -2 ;"),
      QStringLiteral("1  John 1:1 x"), QStringLiteral("Gen .\t1:1 x"),     QStringLiteral("Ge\tn 1:1 x"),
      QStringLiteral("Gen. . 1:1 x"),  QStringLiteral("G. 1 : 1;x"),       QStringLiteral("3x1.2\tx")};
  QStringList lines = fixed;
  for (int n = 0; n < 40000; ++n) {
    QString line;
    const int length = 1 + int(next() % 14);
    for (int k = 0; k < length; ++k) line += alphabet[qsizetype(next() % alphabet.size())];
    lines << line;
  }
  int matched = 0;
  for (const QString& line : lines) {
    const auto expected = reference.match(line);
    const auto got = matchVerseLine(line);
    // This must stop the test on a disagreement, because got is dereferenced below on the strength
    // of it.
    ASSERT_EQ(expected.hasMatch(), got.has_value()) << line.toStdString();
    if (!got) continue;
    ++matched;
    EXPECT_EQ(expected.captured(1), got->book.toString()) << line.toStdString();
    EXPECT_EQ(expected.captured(2), got->chapter.toString()) << line.toStdString();
    EXPECT_EQ(expected.captured(3), got->verse.toString()) << line.toStdString();
    EXPECT_EQ(expected.captured(4), got->text.toString()) << line.toStdString();
  }
  EXPECT_GT(matched, 100);  // the table exercises matches, not only refusals
}

// Lines on which the pattern backtracked for seconds: read at once now.
TEST(TextBibleReader, HostileLinesAreReadInOnePass) {
  const QString blanks(320000, QLatin1Char(' '));
  const QString lines[] = {
      QStringLiteral("A") + blanks + QStringLiteral("x"),
      QStringLiteral("A") + blanks + QStringLiteral("1:1"),
      QStringLiteral("A") + blanks + QStringLiteral("1:1") + blanks,
      QStringLiteral("Gen 1:1") + QString(320000, QLatin1Char(',')),
      QString(100000, QLatin1Char('1')) + QStringLiteral(" x"),
  };
  for (const QString& line : lines) {
    // The short verse after the long line proves that the reader goes on to the next line, and the
    // single skip that the long one was counted once.
    const auto bible = readText(line + QStringLiteral("\nGen 1:1 ok\n"));
    EXPECT_EQ(bible.verses.size(), 1u);
    EXPECT_EQ(bible.skipped, 1);
  }
}

}  // namespace

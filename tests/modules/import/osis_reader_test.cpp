// OSIS: containers and milestone pairs, notes and titles dropped.
#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "modules/import/bible_import_error.h"
#include "modules/import/markup_text.h"
#include "modules/import/osis_reader.h"

using namespace tarvene::bibleimport;
using tarvene::bibleimport::test::verseText;

namespace {

// Starts from an empty Bible with zero skipped and wraps the body in the outer OSIS elements, so a
// test writes only the part it is about.
ParsedBible readOsis(const QString& body) {
  ParsedBible bible{QStringLiteral("OSIS"), {}, 0};
  parseOsis(bible, QStringLiteral("<osis><osisText>") + body + QStringLiteral("</osisText></osis>"));
  return bible;
}

TEST(OsisReader, ReadsContainerVersesWithWordMarkup) {
  const auto bible = readOsis(QStringLiteral(
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><title>Creation</title>"
      "<verse osisID=\"Gen.1.1\"><w lemma=\"strong:H7225\">In the beginning</w> <divineName>God</divineName> "
      "<transChange type=\"added\">was</transChange><note type=\"x\">a <hi>note</hi></note>.</verse>"
      "<verse osisID='Gen.1.2'>Two &amp; &#x3B1; &lt;b&gt;</verse></chapter></div>"));
  // The note goes together with the hi element nested in it, and the full stop after it joins
  // "was" directly. Removing only the tags would leave "a note" in the verse.
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("In the beginning God was."));
  EXPECT_EQ(verseText(bible, 1, 1, 2), QStringLiteral("Two & α <b>"));  // escaped tags stay text
  EXPECT_EQ(bible.skipped, 0);
}

TEST(OsisReader, ReadsMilestonePairsAndDropsTextBetweenThem) {
  // The second verse has no closing milestone; the chapter's end closes it, so " after the
  // chapter" stays out. The verse tag with only an sID names no verse and must not collect the
  // text behind it.
  const auto bible = readOsis(QStringLiteral(
      "<chapter osisID=\"Exod.2\" sID=\"Exod.2\"/>"
      "<verse osisID=\"Exod.2.1\" sID=\"Exod.2.1\"/>A man<verse eID=\"Exod.2.1\"/> between "
      "<verse sID=\"x\"/> <verse osisID=\"Exod.2.2\" sID=\"Exod.2.2\"/>The woman<note n=\"a\"/> conceived"
      "<chapter eID=\"Exod.2\"/> after the chapter"));
  EXPECT_EQ(verseText(bible, 2, 2, 1), QStringLiteral("A man"));
  EXPECT_EQ(verseText(bible, 2, 2, 2), QStringLiteral("The woman conceived"));
  EXPECT_EQ(bible.verses.size(), 2u);
}

TEST(OsisReader, ReadsSpansPrefixesAndCountsUnusableIds) {
  const auto bible =
      readOsis(QStringLiteral("<verse osisID=\"John.3.16 John.3.17\">span</verse>"
                              "<verse osisID=\"KJV:Rom.8.28\">prefixed</verse>"
                              "<verse osisID=\"Tob.1.1\">outside</verse>"
                              "<verse osisID=\"Gen.x.1\">no chapter</verse>"
                              "<verse osisID=\"Gen.1\">too short</verse>"));
  // A verse element naming two references is stored under the first only. John 3:17 gets no entry,
  // which is why two verses are counted below.
  EXPECT_EQ(verseText(bible, 43, 3, 16), QStringLiteral("span"));
  EXPECT_EQ(verseText(bible, 45, 8, 28), QStringLiteral("prefixed"));
  EXPECT_EQ(bible.verses.size(), 2u);
  // Tob is not among the books read, "x" is no chapter number, and "Gen.1" lacks a verse. Each
  // counts once and the rest of the text is still read.
  EXPECT_EQ(bible.skipped, 3);
}

TEST(OsisReader, CommentsHeadersAndVariantsNeverEnterTheText) {
  // The self-closed title at the end must not open a stretch of dropped text, as there is no
  // closing tag to end it. The verse inside the comment must not be stored either, and the rdg
  // variant goes with its content.
  const auto bible = readOsis(QStringLiteral(
      "<header><work><title>x</title></work></header><!-- <verse osisID=\"Gen.1.3\">no</verse> -->"
      "<verse osisID=\"Gen.1.4\">light<rdg type=\"alt\">lamp</rdg> was good<title type=\"x\"/></verse>"));
  EXPECT_EQ(bible.verses.size(), 1u);
  EXPECT_EQ(verseText(bible, 1, 1, 4), QStringLiteral("light was good"));
}

TEST(OsisReader, AnUnclosedNoteKeepsItsTextAndTheScanEnds) {
  QString body;
  // The numbers never repeat, so 20000 verses must remain: v = 1 gives Psalm 1:2, v = 150 gives
  // 2:1 and v = 20000 gives 134:51. Looking for a missing closing note tag through the rest of the
  // text again for each verse would make this input very slow.
  for (int v = 1; v <= 20000; ++v)
    body += QStringLiteral("<verse osisID=\"Ps.%1.%2\">Praise<note>open</verse>").arg(v / 150 + 1).arg(v % 150 + 1);
  const auto bible = readOsis(body + QStringLiteral("<!-- never closed"));
  EXPECT_EQ(bible.verses.size(), 20000u);
  // With no closing tag, the note's text is kept and the tag itself parts the two words.
  EXPECT_EQ(verseText(bible, 19, 1, 2), QStringLiteral("Praise open"));
}

// Word elements end right before punctuation in real files ("<w>her</w>,"): the
// text keeps the source's spacing, while line and block elements still part words.
TEST(OsisReader, KeepsTheSourceSpacingAroundWordElements) {
  const auto bible = readOsis(
      QStringLiteral("<verse osisID=\"John.4.10\"><w lemma=\"strong:G2424\">Jesus</w> <w>answered</w> <w>unto her</w>, "
                     "<q who=\"Jesus\"><w>If</w> <w>thou</w><note>n</note> <w>knewest</w></q>.</verse>"
                     "<verse osisID=\"Ps.23.1\"><l>The LORD is my shepherd;</l><l>I shall not want.</l></verse>"
                     "<verse osisID=\"Ps.23.2\">green<lb/>pastures</verse>"));
  // The comma stays tight against "her" because closing a word element adds no space. The dropped
  // note between "thou" and "knewest" leaves a single space.
  EXPECT_EQ(verseText(bible, 43, 4, 10), QStringLiteral("Jesus answered unto her, If thou knewest."));
  // The source has no space between the two lines, so the end of a line element has to supply one;
  // the lb element below does the same.
  EXPECT_EQ(verseText(bible, 19, 23, 1), QStringLiteral("The LORD is my shepherd; I shall not want."));
  EXPECT_EQ(verseText(bible, 19, 23, 2), QStringLiteral("green pastures"));
}

TEST(ParseXmlAttributes, ReadsBothQuoteStylesAndLaterNamesWin) {
  // Mixes double and single quotes, spaces around the equals sign, a name with a colon, and sID
  // given twice, where "y" replaces "x".
  const auto a = parseXmlAttributes(QStringLiteral(" osisID=\"Gen.1.1\" sID = 'x' xml:lang=\"en\" sID=\"y\""));
  EXPECT_EQ(a.value(QStringLiteral("osisID")), QStringLiteral("Gen.1.1"));
  EXPECT_EQ(a.value(QStringLiteral("sID")), QStringLiteral("y"));
  EXPECT_EQ(a.value(QStringLiteral("xml:lang")), QStringLiteral("en"));
}

// A verse tag of megabytes is refused at once, with the import's own text;
// a long list of references is read up to its first one only.
TEST(OsisReader, TagsBeyondAnyRealOneAreRefusedAndLongIdListsCostNothing) {
  const QString huge =
      QStringLiteral("<verse osisID=\"") + QString(2000000, QLatin1Char('.')) + QStringLiteral("\">x</verse>");
  try {
    readOsis(huge);
    FAIL() << "not refused";
  } catch (const BibleImportError& e) {
    // Compared with the shared text function, so this holds whatever the wording or the interface
    // language.
    EXPECT_EQ(e.message(), partTooLongText());
  }
  QString list = QStringLiteral("Gen.1.1");
  // Adds 2000 characters of references that name no real verse. Only the first reference counts,
  // so they must neither spoil the verse nor add to skipped.
  for (int i = 0; i < 500; ++i) list += QStringLiteral(" a.b");
  const auto bible = readOsis(QStringLiteral("<verse osisID=\"") + list + QStringLiteral("\">kept</verse>") +
                              QStringLiteral("<verse osisID=\"") + QString(8000, QLatin1Char('.')) +
                              QStringLiteral("\">dots</verse>"));
  EXPECT_EQ(verseText(bible, 1, 1, 1), QStringLiteral("kept"));
  // The one skipped verse is the id made of 8000 dots. It is long but still below the refusal
  // limit, so it is treated as an unusable id and the import goes on.
  EXPECT_EQ(bible.skipped, 1);
}

}  // namespace

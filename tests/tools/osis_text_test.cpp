// The OSIS clean-up on verse markup as the Debian SWORD modules store it.
#include <gtest/gtest.h>

#include "module_library/osis_text.h"

using tarvene::library::cleanOsisVerse;
using tarvene::library::normalizeStrong;
using tarvene::library::StrongTag;

namespace {

// One row of the clean-up table: raw markup in, expected plain text out.
struct TextCase {
  // Printed when the row fails, so it states the rule the row pins down; it plays no part in the
  // comparison.
  const char* what;
  // A fragment that need not be well-formed: some rows close a q they never opened or leave one
  // open, so the clean-up can't depend on balanced tags.
  const char* osis;
  const char* text;
};

// The whole result is compared, so each row also fixes where blanks go. What follows a dropped
// note decides this: "God", note, "created" gives "God created", while "world", note, ", that"
// gives "world, that".
const TextCase kTextCases[] = {
    {"tagged words keep their words",
     R"(In the <w lemma="strong:H7225">beginning</w> <w lemma="strong:H0430">God</w>.)", "In the beginning God."},
    {"a footnote goes with its content",
     R"(from the darkness.<note placement="foot"><reference type="annotateRef">1.4 </reference>the light from…: Heb. between</note>)",
     "from the darkness."},
    {"a note standing in for the blank between two words leaves a blank",
     R"(<w lemma="strong:H0430">God</w><note placement="foot">The Hebrew word “אֱלֹהִ֑ים”.</note><w lemma="strong:H1254">created</w> the)",
     "God created the"},
    {"a note before punctuation leaves none", R"(the world<note>or, age</note>, that)", "the world, that"},
    {"blanks around a note before a question mark go with it",
     R"(two assaria coins</q> <note placement="foot">An assarion was a coin.</note> <q marker="">? Not)",
     "two assaria coins? Not"},
    {"a canonical psalm title is part of the text",
     R"(<title canonical="true" type="psalm">A <w lemma="strong:H4210">Psalm</w> of David.</title> <lg sID="g1"/><l sID="g2"/><divineName><w lemma="strong:H3068">LORD</w></divineName>, how)",
     "A Psalm of David. LORD, how"},
    {"a section heading is not", R"(<title><foreign>א ALEPH.</foreign></title> <lg sID="a"/>Wherewithal shall)",
     "Wherewithal shall"},
    {"a speaker label is not", R"(rooms.<l eID="a"/> <speaker>Friends</speaker> <l sID="b"/>We will)",
     "rooms. We will"},
    {"a line break between words becomes a blank", R"(increased!<l eID="a" level="1"/><l level="2" sID="b"/>Many)",
     "increased! Many"},
    {"no blank after an opening quote", R"(“<l sID="a"/>Blessed)", "“Blessed"},
    {"supplied words set without blanks are spaced",
     R"(<w lemma="strong:H6635">ejército</w><transChange type="added">se llamaba</transChange><w lemma="strong:H5516">Sísara</w>,)",
     "ejército se llamaba Sísara,"},
    {"leftover USFM character markers go",
     R"(by my name \nd <w lemma="strong:H3068">JEHOVAH</w> was, the LORD\+nd* said)",
     "by my name JEHOVAH was, the LORD said"},
    {"the paragraph sign goes", R"(<q marker="" who="Jesus">¶ <w lemma="strong:G1063">For</w> God)", "For God"},
    {"entities are decoded", "Tom &amp; Jerry &#8212; &#x41;", "Tom & Jerry — A"},
    {"runs of white space become one blank and the ends are trimmed", "  a \t b\n  c  ", "a b c"},
    {"a glossary after the end of the book is not verse text",
     R"(saints. Amen. <chapter eID="Rev.22"/> <div canonical="true" eID="g1" osisID="Rev" type="book"/> <div sID="g2" type="glossary"/> Abaddon is Hebrew.)",
     "saints. Amen."},
    {"an introduction section is dropped up to its end",
     R"(<div sID="i1" type="introduction"/>About this book.<div eID="i1" type="introduction"/>In the beginning)",
     "In the beginning"},
    {"an entry of markup only is empty",
     R"(<chapter n="1" osisID="Gen.1" sID="Gen.1"/> <milestone n="Gen" type="x-usfm-toc3"/>)", ""},
    {"a nested note inside a note stays dropped", R"(a<note>x <note>y</note> z</note> b)", "a b"},
};

// Checks only the text half of the result; the tags that come with it are compared in the next
// test.
TEST(OsisText, CleansVerseMarkup) {
  for (const TextCase& c : kTextCases) {
    EXPECT_EQ(cleanOsisVerse(c.osis).text, c.text) << c.what;
  }
}

// Covers which tagged words yield a tag and how the tags are numbered.
TEST(OsisText, KeepsStrongNumbersWithTheirWords) {
  // The adjacent literals join into one verse. The words in the note and in the title, which isn't
  // marked canonical, give no tag and use up no position; neither the empty word H0001 nor the
  // lemma without a Strong's number gives one either.
  const auto verse = cleanOsisVerse(
      R"(<w lemma="strong:G2316">God</w> <w lemma="strong:G3779">so</w> <w lemma="strong:G2889">the world</w>)"
      R"(<note><w lemma="strong:G9999">noted</w></note> <title>Head <w lemma="strong:G1111">x</w></title>)"
      R"( <w lemma="strong:H0853 strong:H5921">upon</w> <w lemma="strong:H0001"></w> <w lemma="lemma.TR:x">y</w>)");
  // The position counts tagged elements, not words between blanks: "the world" is 3 as a whole, so
  // "upon" is 4. Two numbers on one element give two tags with the same position and words, in the
  // order of the attribute, and H0853 loses its leading zero.
  const std::vector<StrongTag> expected = {
      {1, "G2316", "God"}, {2, "G3779", "so"}, {3, "G2889", "the world"}, {4, "H853", "upon"}, {4, "H5921", "upon"}};
  // Vector equality also fails on a missing, extra or reordered tag.
  EXPECT_EQ(verse.tags, expected);
}

TEST(OsisText, NormalizesStrongNumbers) {
  // An empty result means there is no usable number: a letter other than G or H, no digits, only
  // zeros, or digits again after a letter, as in "H12x3". The "strong:" prefix is optional.
  const std::pair<const char*, const char*> cases[] = {
      {"strong:H0430", "H430"},
      {"H0430", "H430"},
      {"strong:G25", "G25"},
      {"G0025", "G25"},
      {"strong:H0000", ""},
      {"strong:X12", ""},
      {"H", ""},
      {"", ""},
      // A letter that tells apart entries sharing a number is not part of the id.
      {"H1254a", "H1254"},
      {"H01254 b", "H1254"},
      {"strong:H12a", "H12"},
      {"Ha", ""},
      {"H12x3", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizeStrong(in), out) << in;
}

}  // namespace

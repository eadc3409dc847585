// Found terms are marked where the search engine found them: by its folding
// of case and accents and at word beginnings for the full-text index, anywhere
// for the scan of unspaced scripts.
#include <gtest/gtest.h>

#include "search/highlight_terms.h"

namespace tarvene {
namespace {

// The marked parts of the text, in order.
QStringList marked(const std::vector<HighlightPiece>& pieces) {
  QStringList out;
  // Only the matched pieces are kept, each in the spelling of the text and not of the query.
  for (const HighlightPiece& p : pieces)
    if (p.match) out << p.text;
  return out;
}

// Puts marked and unmarked pieces back together, to show that splitting the text lost or changed
// nothing.
QString joined(const std::vector<HighlightPiece>& pieces) {
  QString out;
  for (const HighlightPiece& p : pieces) out += p.text;
  return out;
}

TEST(HighlightTerms, MarksWhatTheEngineFinds) {
  // Even without the accent rule, Latin accents fold: "corazon" marks "corazón". Greek ones do
  // not, so "λογος" leaves "λόγος" unmarked.
  constexpr HighlightRules index{.wordStarts = true, .accentInsensitive = false};
  // Differs from the first set only in the accent rule, which is what lets "λογος" mark "λόγος"
  // and unpointed Hebrew mark pointed words.
  constexpr HighlightRules folding{.wordStarts = true, .accentInsensitive = true};
  // Matches at any position, so "the" marks the middle of "gaTHered". Accents count, and case is
  // folded for A to Z alone: "é" does not mark "É".
  constexpr HighlightRules scan{.wordStarts = false, .accentInsensitive = false};
  const struct Case {
    const char* what;
    HighlightRules rules;
    // A term without a second value is a prefix: "the" marks the first three letters of "Then".
    // With false it must end at a word end, so "love" marks "love" but nothing in "loved", and
    // "only begot" finds nothing in "only begotten".
    std::vector<HighlightTerm> terms;
    QString text;
    // The expected marks in text order. Overlapping finds count once: "love" and "loved" over "he
    // loved" give the single mark "loved".
    QStringList marks;
  } cases[] = {
      {"a Latin accent the index folds", index, {{"corazon"}}, QStringLiteral("con todo tu corazón."), {"corazón"}},
      {"an accent in the query", index, {{"corazón"}}, QStringLiteral("CORAZON"), {"CORAZON"}},
      {"an accent written as a combining mark",
       index,
       {{"corazon"}},
       QString::fromUtf8("coraz"
                         "o\xCC\x81"
                         "n y"),
       {QString::fromUtf8("coraz"
                          "o\xCC\x81"
                          "n")}},
      {"Ñ folds to n", index, {{"senor"}}, QStringLiteral("el SEÑOR es"), {"SEÑOR"}},
      {"a word never inside another", index, {{"the"}}, QStringLiteral("gathered the people"), {"the"}},
      {"a word begins a longer word", index, {{"the"}}, QStringLiteral("Then the"), {"The", "the"}},
      {"case", index, {{"GOD"}}, QStringLiteral("For God so"), {"God"}},
      {"Korean at a word beginning", index, {{"사랑"}}, QStringLiteral("이처럼 사랑하사 사랑"), {"사랑", "사랑"}},
      {"Korean not inside a word", index, {{"랑"}}, QStringLiteral("이처럼 사랑하사"), {}},
      {"a phrase over punctuation",
       index,
       {{"beginning God", false}},
       QStringLiteral("In the beginning, God created"),
       {"beginning, God"}},
      {"a phrase ends at a word end", index, {{"only begot", false}}, QStringLiteral("his only begotten Son"), {}},
      {"a quoted word is whole", index, {{"love", false}}, QStringLiteral("love loved"), {"love"}},
      {"an apostrophe splits words alike", index, {{"God's"}}, QStringLiteral("the God’s word"), {"God’s"}},
      {"overlapping terms make one mark", index, {{"love"}, {"loved"}}, QStringLiteral("he loved"), {"loved"}},
      {"Greek accents stay without the module's folding", index, {{"λογος"}}, QStringLiteral("ὁ λόγος"), {}},
      {"Greek with the module's folding", folding, {{"λογος"}}, QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος"), {"λόγος"}},
      {"Greek capitals and final sigma", folding, {{"Λόγοσ"}}, QStringLiteral("ΛΌΓΟΣ ἦν"), {"ΛΌΓΟΣ"}},
      {"Hebrew points go with their letters",
       folding,
       {{"בראשית"}},
       QStringLiteral("בְּרֵאשִׁית בָּרָא"),
       {QStringLiteral("בְּרֵאשִׁית")}},
      {"the scan finds Chinese anywhere", scan, {{"爱"}}, QStringLiteral("神爱世人"), {"爱"}},
      {"the scan ignores zero-width spaces",
       scan,
       {{"世人"}},
       QStringLiteral("神爱世\u200B人，"),
       {QStringLiteral("世\u200B人")}},
      {"the scan finds inside words", scan, {{"the"}}, QStringLiteral("gaTHered"), {"THe"}},
      {"the scan folds only A-Z", scan, {{"é"}}, QStringLiteral("É é"), {"é"}},
      {"no terms", index, {}, QStringLiteral("text"), {}},
      {"a term of punctuation only", index, {{"--"}}, QStringLiteral("a -- b"), {}},
  };
  for (const Case& c : cases) {
    const auto pieces = TermHighlighter(c.terms, c.rules).pieces(c.text);
    EXPECT_EQ(marked(pieces), c.marks) << c.what;
    // Checked for each case, since matching works on folded letters while the pieces must carry
    // the original ones, with their accents, points and zero-width spaces.
    EXPECT_EQ(joined(pieces), c.text) << c.what << ": the pieces spell the text";
  }
}

TEST(HighlightTerms, QueryTermsAreReadAsTheSearchReadsThem) {
  const auto terms = TermHighlighter::termsOfQuery(QStringLiteral("love \"only begotten\""));
  // The quoted phrase comes first although it was typed last; the single words follow.
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(terms[0].text, QStringLiteral("only begotten"));
  // Quoted text must match to the end of its last word, while the unquoted word below may be the
  // beginning of a longer one.
  EXPECT_FALSE(terms[0].prefix);
  EXPECT_EQ(terms[1].text, QStringLiteral("love"));
  EXPECT_TRUE(terms[1].prefix);
  // Marks come out in the order of the text, not of the terms: "love" precedes the phrase here. As
  // a prefix it marks only four letters of "lovely".
  EXPECT_EQ(marked(TermHighlighter(terms, {}).pieces(QStringLiteral("lovely, only begotten Son"))),
            (QStringList{"love", "only begotten"}));
}

}  // namespace
}  // namespace tarvene

// The original-text normaliser: its two tables against the Unicode data, and
// the canonical and loose forms of Greek and Hebrew.
#include <gtest/gtest.h>

#include "core/normalize_original_text.h"

namespace tarvene {
namespace {

// Builds a string from code points. Spelled as numbers, texts that look the same on screen stay
// distinct, such as alpha with tonos (03AC) and alpha with oxia (1F71).
QString u(std::initializer_list<char32_t> points) {
  const std::vector<char32_t> v(points);
  return QString::fromUcs4(v.data(), qsizetype(v.size()));
}

TEST(OriginalTextTables, HoldTheCanonicalDecompositionsAndCombiningClasses) {
  const auto& decompositions = greekDecompositions();
  // The size catches a lost or added row that the examples below do not touch.
  EXPECT_EQ(decompositions.size(), 255u);
  // Entries are decomposed all the way: 1F04 leads straight to alpha, psili and acute, not to
  // another composed letter, so one lookup per character is enough.
  const std::pair<char16_t, QString> examples[] = {
      {0x0374, u({0x02B9})},         {0x037E, u({0x003B})},         {0x0385, u({0x00A8, 0x0301})},
      {0x0386, u({0x0391, 0x0301})}, {0x0390, u({0x03B9, 0x0308, 0x0301})}, {0x03D3, u({0x03D2, 0x0301})},
      {0x1F04, u({0x03B1, 0x0313, 0x0301})}, {0x1F71, u({0x03B1, 0x0301})}, {0x1FC7, u({0x03B7, 0x0342, 0x0345})}};
  for (const auto& [from, to] : examples) {
    ASSERT_TRUE(decompositions.contains(from)) << std::hex << int(from);
    EXPECT_EQ(decompositions.at(from), to) << std::hex << int(from);
  }
  EXPECT_FALSE(decompositions.contains(0x03D0));  // compatibility only
  EXPECT_FALSE(decompositions.contains(0x03B1));
  // Keys stay within the Greek ranges. The "precomposed latin" case below depends on it: é has no
  // entry and is not taken apart.
  for (const auto& [from, to] : decompositions) EXPECT_TRUE((from >= 0x0370 && from <= 0x03FF) || from >= 0x1F00);

  const auto& classes = combiningClasses();
  EXPECT_EQ(classes.size(), 167u);
  // These numbers decide the order of marks on one letter, lower first: patah (17) goes before
  // dagesh (21), and the acute (230) before the iota subscript (240).
  const std::pair<char32_t, int> classExamples[] = {{0x0301, 230}, {0x0313, 230}, {0x0345, 240}, {0x05B0, 10},
                                                    {0x05B7, 17},  {0x05BC, 21},  {0x05C1, 24},  {0x05C2, 25}};
  for (const auto& [cp, c] : classExamples) EXPECT_EQ(classes.at(cp), c) << std::hex << int(cp);
  // Class 0 is expressed by absence. A point listed here by mistake would be treated as a mark,
  // and maqaf (05BE) and sof pasuq (05C3) would vanish from the loose form.
  for (const char32_t zero : {0x034F, 0x05BE, 0x05C0, 0x05C3, 0x05C6}) EXPECT_FALSE(classes.contains(zero));
}

// One input with both expected results: `marked` keeps the accents and points in canonical order,
// `loose` drops them.
struct NormaliseCase {
  const char* name;
  QString input;
  QString marked;  // keepMarks
  QString loose;
};

// googletest finds this by argument type and prints the case name in place of the raw bytes of the
// struct. No code here calls it directly, hence maybe_unused.
[[maybe_unused]] void PrintTo(const NormaliseCase& c, std::ostream* out) { *out << c.name; }

class NormalizeOriginalText : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormalizeOriginalText, GivesTheCanonicalAndTheLooseForm) {
  EXPECT_EQ(normalizeOriginalText(GetParam().input, true), GetParam().marked);
  EXPECT_EQ(normalizeOriginalText(GetParam().input, false), GetParam().loose);
}

// Marks are sorted by class, so bet with dagesh and patah gives one result in either typing order.
// White space is trimmed at the ends and each run, tabs included, becomes one space. The loose
// form also lowers Greek capitals, 03A3 to 03C3, yet leaves the final sigma 03C2 alone.
// Precomposed é keeps its accent even there, while e with a separate acute loses it, because only
// separate marks are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeOriginalText,
    ::testing::Values(
        NormaliseCase{"alpha tonos", u({0x03AC}), u({0x03B1, 0x0301}), u({0x03B1})},
        NormaliseCase{"alpha oxia", u({0x1F71}), u({0x03B1, 0x0301}), u({0x03B1})},
        NormaliseCase{"alpha and acute", u({0x03B1, 0x0301}), u({0x03B1, 0x0301}), u({0x03B1})},
        NormaliseCase{"arche", u({0x1F00, 0x03C1, 0x03C7, 0x1FC7}),
                      u({0x03B1, 0x0313, 0x03C1, 0x03C7, 0x03B7, 0x0342, 0x0345}), u({0x03B1, 0x03C1, 0x03C7, 0x03B7})},
        NormaliseCase{"iota subscript before the accent", u({0x03B1, 0x0345, 0x0301}), u({0x03B1, 0x0301, 0x0345}),
                      u({0x03B1})},
        // Marks of one class keep their order: not the same as ἄ with marks kept.
        NormaliseCase{"same class kept", u({0x03B1, 0x0301, 0x0313}), u({0x03B1, 0x0301, 0x0313}), u({0x03B1})},
        NormaliseCase{"alpha psili oxia", u({0x1F04}), u({0x03B1, 0x0313, 0x0301}), u({0x03B1})},
        NormaliseCase{"capital alpha psili oxia", u({0x1F0C}), u({0x0391, 0x0313, 0x0301}), u({0x03B1})},
        NormaliseCase{"bet dagesh patah", u({0x05D1, 0x05BC, 0x05B7}), u({0x05D1, 0x05B7, 0x05BC}), u({0x05D1})},
        NormaliseCase{"bet patah dagesh", u({0x05D1, 0x05B7, 0x05BC}), u({0x05D1, 0x05B7, 0x05BC}), u({0x05D1})},
        NormaliseCase{"shin dot dagesh", u({0x05E9, 0x05C1, 0x05BC}), u({0x05E9, 0x05BC, 0x05C1}), u({0x05E9})},
        NormaliseCase{"final kaf", u({0x05DA}), u({0x05DA}), u({0x05DA})},
        NormaliseCase{"final sigma", u({0x03C2}), u({0x03C2}), u({0x03C2})},
        NormaliseCase{"capital sigma", u({0x03A3}), u({0x03A3}), u({0x03C3})},
        NormaliseCase{"maqaf and sof pasuq stay", u({0x05D0, 0x05B8, 0x05BE, 0x05D1, 0x0591, 0x05C3}),
                      u({0x05D0, 0x05B8, 0x05BE, 0x05D1, 0x0591, 0x05C3}), u({0x05D0, 0x05BE, 0x05D1, 0x05C3})},
        NormaliseCase{"white space", u({' ', ' ', 0x1F10, 0x03BD, ' ', ' ', '\t', 0x1F00, 0x03C1, 0x03C7, 0x1FC7, ' ', ' '}),
                      u({0x03B5, 0x0313, 0x03BD, ' ', 0x03B1, 0x0313, 0x03C1, 0x03C7, 0x03B7, 0x0342, 0x0345}),
                      u({0x03B5, 0x03BD, ' ', 0x03B1, 0x03C1, 0x03C7, 0x03B7})},
        NormaliseCase{"precomposed latin", u({0x00E9}), u({0x00E9}), u({0x00E9})},
        NormaliseCase{"latin and acute", u({'e', 0x0301}), u({'e', 0x0301}), u({'e'})},
        NormaliseCase{"blank", QStringLiteral(" \t "), QString(), QString()},
        NormaliseCase{"empty", QString(), QString(), QString()}));

TEST(NormalizeOriginalText, FinalFormsNeverMeetTheirLetters) {
  for (const bool keep : {true, false}) {
    EXPECT_NE(normalizeOriginalText(u({0x05DA}), keep), normalizeOriginalText(u({0x05DB}), keep));
    EXPECT_NE(normalizeOriginalText(u({0x03C2}), keep), normalizeOriginalText(u({0x03C3}), keep));
  }
  // Psili and acute share class 230, so sorting may not swap them and the two orders stay
  // different. The loose form drops both marks and gives plain alpha for either.
  EXPECT_NE(normalizeOriginalText(u({0x03B1, 0x0301, 0x0313}), true), normalizeOriginalText(u({0x1F04}), true));
  // The lexicons' search form makes a final sigma σ.
  EXPECT_EQ(conciseSearchForm(QStringLiteral("ΛΌΓΟΣ")), conciseSearchForm(QStringLiteral("λογος")));
  // The comparison above would also hold if both sides were wrong in the same way; this line fixes
  // the form itself, with ό losing its accent and ς becoming σ.
  EXPECT_EQ(conciseSearchForm(QStringLiteral("λόγος")), QStringLiteral("λογοσ"));
}

}  // namespace
}  // namespace tarvene

#include <gtest/gtest.h>

#include "core/accent_fold.h"

namespace tarvene {
namespace {

QString u(char32_t cp) { return QString::fromUcs4(&cp, 1); }

TEST(GreekFoldTable, FollowsTheCanonicalDecompositionRule) {
  const auto& table = greekFoldTable();
  EXPECT_EQ(table.size(), 290);
  const std::pair<char32_t, char32_t> examples[] = {
      {0x0386, 0x03B1}, {0x0391, 0x03B1}, {0x1F00, 0x03B1}, {0x1F02, 0x03B1}, {0x1FE5, 0x03C1}, {0x1FBE, 0x03B9},
      {0x03F4, 0x03B8}, {0x0374, 0x02B9}, {0x037F, 0x03F3}, {0x03CF, 0x03D7}, {0x03C2, 0x03C3}, {0x1FF7, 0x03C9}};
  for (const auto& [from, to] : examples) {
    EXPECT_EQ(static_cast<uint32_t>(table.value(from)), static_cast<uint32_t>(to))
        << std::hex << static_cast<uint32_t>(from);
  }
  for (const char32_t symbol : {0x037E, 0x0385, 0x0387, 0x1FC1, 0x1FCD, 0x1FCE, 0x1FCF, 0x1FDD, 0x1FDE, 0x1FDF, 0x1FED,
                                0x1FEE, 0x1FEF, 0x1FFD}) {
    EXPECT_FALSE(table.contains(symbol)) << std::hex << static_cast<uint32_t>(symbol);
  }
  EXPECT_FALSE(table.contains(0x03B1));  // plain lower-case letters fold to themselves
}

struct FoldCase {
  QString input;
  QString folded;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.input.toStdString(); }

class FoldAccents : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldAccents, FoldsToPlainLowerCase) { EXPECT_EQ(foldAccents(GetParam().input), GetParam().folded); }

INSTANTIATE_TEST_SUITE_P(Cases, FoldAccents,
                         ::testing::Values(FoldCase{QStringLiteral("Ἰησοῦς"), QStringLiteral("ιησουσ")},
                                           FoldCase{QStringLiteral("ἸΗΣΟΥΣ"), QStringLiteral("ιησουσ")},
                                           FoldCase{QStringLiteral("ἂν"), QStringLiteral("αν")},
                                           // Decomposed input loses its combining marks the same way.
                                           FoldCase{QStringLiteral("Ἰησοῦς").normalized(QString::NormalizationForm_D),
                                                    QStringLiteral("ιησουσ")},
                                           FoldCase{QStringLiteral("λόγος"), QStringLiteral("λογοσ")},
                                           FoldCase{QStringLiteral("ῥῆμα"), QStringLiteral("ρημα")},
                                           // בְּרֵאשִׁית: points, dagesh and the shin dot go.
                                           FoldCase{QStringLiteral("בְּרֵאשִׁית"), QStringLiteral("בראשית")},
                                           // Cantillation goes; maqaf (U+05BE) and sof pasuq (U+05C3) stay.
                                           FoldCase{QStringLiteral("אֶת־הָאָֽרֶץ׃"), QStringLiteral("את־הארץ׃")},
                                           FoldCase{u(0x05D0) + u(0x0591) + u(0x05C0) + u(0x05C6) + u(0x05C7),
                                                    u(0x05D0) + u(0x05C0) + u(0x05C6)},
                                           // Only combining marks go: a precomposed Latin letter keeps its accent.
                                           FoldCase{QStringLiteral("Café LOVE"), QStringLiteral("café love")}));

}  // namespace
}  // namespace tarvene

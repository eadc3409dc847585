/*
 * Checks the colours and text styles of a theme, from the palette table up to the finished
 * AppTheme. buildColorScheme turns a palette, and optionally an accent, into roles: with the
 * default accent they are compared as exact hex values, with another accent by the tone, hue and
 * chroma that the dynamic_color types measure. Those types have their own tests further down, so a
 * failure there can also explain one in the seeded scheme test. The tests share no mutable state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/ui/color_scheme.h"
#include "core/ui/dynamic_color.h"
#include "core/ui/palette.h"
#include "core/ui/theme.h"

using namespace tarvene;

namespace {

// Drops the alpha channel, so a translucent colour gives the same text as its opaque twin and
// opacity has to be checked separately. name() returns lower-case digits, hence the upper-casing
// to match the tables.
std::string hex(const QColor& c) { return c.name(QColor::HexRgb).toUpper().toStdString(); }

// One row of expected values, filled by position. The colour fields all have the same type, so two
// swapped strings in a row still compile and show up only as a failing test.
struct PaletteRoles {
  Palette palette;
  Brightness brightness;
  // Expected for three roles: surface, surfaceContainerLowest and onSecondary.
  const char* surface;
  const char* onSurface;
  // Expected for both onSurfaceVariant and secondary.
  const char* secondaryInk;
  const char* containerLow;
  const char* container;
  const char* containerHigh;
  const char* containerHighest;
  const char* outline;
  // RGB only. In the high-contrast palettes this role is also half transparent, which the test
  // reads from alphaF().
  const char* outlineVariant;
  const char* primary;
  // The rows fit a mix of primary over surface, 10 % in light palettes and 22 % in dark ones.
  // Leather's green channel is 255 - 0.10 * (255 - 16) = 231, or E7; black's red channel is 0.22 *
  // 255 = 56, or 38.
  const char* primaryContainer;
  // The same mix with other shares, 11 % light and 20 % dark: black's red channel is 0.20 * 255 =
  // 51, or 33.
  const char* secondaryContainer;
  const char* onPrimaryContainer;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const PaletteRoles& c, std::ostream* out) {
  *out << static_cast<int>(c.palette) << (c.brightness == Brightness::dark ? " dark" : " light");
}

// Values worked out by hand from the palette table and the mixing rules.
const PaletteRoles kRoles[] = {
    {Palette::leather, Brightness::light, "#FFFFFF", "#1D1D1F", "#6E6E73", "#F7F7FA", "#F2F2F7", "#EBEBF0", "#E9E9EE",
     "#C7C7CC", "#D1D1D6", "#C8102E", "#FAE7EA", "#F9E5E8", "#8A0A20"},
    {Palette::white, Brightness::light, "#FBFBFD", "#000000", "#6E6E73", "#F7F7FA", "#F2F2F7", "#EBEBF0", "#E9E9EE",
     "#C7C7CC", "#D1D1D6", "#C8102E", "#F6E4E8", "#F5E1E6", "#8A0A20"},
    {Palette::sepia, Brightness::light, "#F8F1E3", "#4F321C", "#968270", "#F3ECE0", "#EFE8DD", "#EAE3D9", "#E5DFD6",
     "#C7C7CC", "#D1D1D6", "#C8102E", "#F3DBD1", "#F3D8CF", "#8A0A20"},
    {Palette::green, Brightness::light, "#E6F0E1", "#1F2A1C", "#737D6F", "#E2ECDE", "#DEE7DB", "#D9E3D8", "#D5DED5",
     "#C7C7CC", "#D1D1D6", "#C8102E", "#E3DACF", "#E3D7CD", "#8A0A20"},
    {Palette::contrastLight, Brightness::light, "#FFFFFF", "#000000", "#000000", "#FAFAFB", "#F5F5F7", "#F0F0F3",
     "#ECECF0", "#000000", "#000000", "#C8102E", "#FAE7EA", "#F9E5E8", "#8A0A20"},
    {Palette::night, Brightness::dark, "#1C1C1E", "#F5F5F7", "#98989D", "#272729", "#2C2C2E", "#3A3A3B", "#434344",
     "#545458", "#38383A", "#FF4F5E", "#4E272C", "#49262B", "#FFB3BA"},
    {Palette::black, Brightness::dark, "#000000", "#E5E5EA", "#98989D", "#0D0D0D", "#1C1C1E", "#212121", "#2B2B2B",
     "#545458", "#38383A", "#FF4F5E", "#381115", "#331013", "#FFB3BA"},
    {Palette::contrastDark, Brightness::dark, "#000000", "#FFFFFF", "#FFFFFF", "#0D0D0D", "#1C1C1E", "#212121",
     "#2B2B2B", "#FFFFFF", "#FFFFFF", "#FF4F5E", "#381115", "#331013", "#FFB3BA"},
};

}  // namespace

class PaletteRolesTest : public ::testing::TestWithParam<PaletteRoles> {};

// Runs once for each row of kRoles. No accent is passed, so the scheme must come out with the
// fixed primary of its brightness.
TEST_P(PaletteRolesTest, SchemeHasTheTabledRoles) {
  const auto& r = GetParam();
  const ColorScheme s = buildColorScheme(r.palette);
  EXPECT_EQ(s.brightness, r.brightness);
  EXPECT_EQ(hex(s.surface), r.surface);
  EXPECT_EQ(hex(s.surfaceContainerLowest), r.surface);
  EXPECT_EQ(hex(s.onSurface), r.onSurface);
  EXPECT_EQ(hex(s.onSurfaceVariant), r.secondaryInk);
  EXPECT_EQ(hex(s.secondary), r.secondaryInk);
  EXPECT_EQ(hex(s.onSecondary), r.surface);
  EXPECT_EQ(hex(s.surfaceContainerLow), r.containerLow);
  EXPECT_EQ(hex(s.surfaceContainer), r.container);
  EXPECT_EQ(hex(s.surfaceContainerHigh), r.containerHigh);
  EXPECT_EQ(hex(s.surfaceContainerHighest), r.containerHighest);
  EXPECT_EQ(hex(s.outline), r.outline);
  EXPECT_EQ(hex(s.outlineVariant), r.outlineVariant);
  EXPECT_EQ(hex(s.primary), r.primary);
  EXPECT_EQ(hex(s.onPrimary), "#FFFFFF");
  EXPECT_EQ(hex(s.primaryContainer), r.primaryContainer);
  EXPECT_EQ(hex(s.secondaryContainer), r.secondaryContainer);
  EXPECT_EQ(hex(s.onPrimaryContainer), r.onPrimaryContainer);
  // The roles from here to inversePrimary depend on brightness alone, so they have no column in
  // the table: sepia and green, for instance, must share one tertiary.
  const bool dark = r.brightness == Brightness::dark;
  EXPECT_EQ(hex(s.onSecondaryContainer), dark ? "#FFC2C7" : "#8A0A20");
  EXPECT_EQ(hex(s.tertiary), dark ? "#FF9F0A" : "#C46A00");
  EXPECT_EQ(hex(s.tertiaryContainer), dark ? "#3D2A0E" : "#FFF0D9");
  EXPECT_EQ(hex(s.error), dark ? "#FF453A" : "#D70015");
  EXPECT_EQ(hex(s.errorContainer), dark ? "#3B1210" : "#FFE5E3");
  EXPECT_EQ(hex(s.inverseSurface), dark ? "#F5F5F7" : "#1D1D1F");
  EXPECT_EQ(hex(s.onInverseSurface), dark ? "#000000" : "#FFFFFF");
  // The primary of the opposite brightness: a dark scheme carries the light #C8102E and a light
  // one the dark #FF4F5E.
  EXPECT_EQ(hex(s.inversePrimary), dark ? "#C8102E" : "#FF4F5E");
  // Only the transparency is fixed here; the tint's RGB may be anything.
  EXPECT_EQ(s.surfaceTint.alpha(), 0);
  // Every role but the translucent outline of high contrast is opaque.
  EXPECT_EQ(s.surfaceContainer.alpha(), 255);
  EXPECT_EQ(s.primaryContainer.alpha(), 255);
  // hex() cannot see this difference. The tolerance leaves room for alpha stored in steps: 128 /
  // 255 is 0.502, not 0.5.
  EXPECT_NEAR(s.outlineVariant.alphaF(), isHighContrast(r.palette) ? 0.5 : 1.0, 0.01);
}

// The palette name becomes the test's suffix. GoogleTest wants suffixes that are unique and made
// of letters, digits or underscores, so a second row for a palette, or a name with a hyphen, would
// break the suite.
INSTANTIATE_TEST_SUITE_P(AllPalettes, PaletteRolesTest, ::testing::ValuesIn(kRoles),
                         [](const auto& info) { return paletteName(info.param.palette).toStdString(); });

TEST(Palettes, DeclarationOrderLabelsAndBrightness) {
  const QStringList names = {"leather", "white", "sepia", "green", "contrastLight", "night", "black", "contrastDark"};
  QStringList got;
  for (Palette p : allPalettes()) got << paletteName(p);
  EXPECT_EQ(got, names);
  // The filtered list keeps the declaration order too, so moving a palette in the table changes
  // both expectations.
  EXPECT_EQ(palettesOf(Brightness::dark), (QList<Palette>{Palette::night, Palette::black, Palette::contrastDark}));
  EXPECT_STREQ(paletteInfo(Palette::green).label, "초록 (눈 편하게)");
  EXPECT_STREQ(paletteInfo(Palette::black).label, "검정 (OLED)");
}

TEST(Palettes, NameLookupFallsBackToTheDefaultOfItsBrightness) {
  struct Case {
    std::optional<QString> name;
    Brightness brightness;
    Palette expected;
  };
  // A name counts only if it is known and its palette has the requested brightness. Otherwise the
  // result is leather for light and night for dark, also for a null or absent name.
  const Case cases[] = {
      {QStringLiteral("sepia"), Brightness::light, Palette::sepia},
      {QStringLiteral("black"), Brightness::dark, Palette::black},
      {QStringLiteral("night"), Brightness::light, Palette::leather},  // a dark palette asked for light
      {QStringLiteral("sepia"), Brightness::dark, Palette::night},     // a light palette asked for dark
      {QStringLiteral("Sepia"), Brightness::light, Palette::leather},  // names are case-sensitive
      {QStringLiteral("purple"), Brightness::dark, Palette::night},
      {QString(), Brightness::light, Palette::leather},
      {std::nullopt, Brightness::dark, Palette::night},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paletteFromName(c.name, c.brightness), c.expected) << c.name.value_or("(none)").toStdString();
}

TEST(ColorSchemeAccent, DefaultAccentIsMatchedOnAllFourChannels) {
  // A system accent of exactly the default is no seed.
  const ColorScheme dark = buildColorScheme(Palette::night, QColor(0xC8, 0x10, 0x2E));
  EXPECT_EQ(hex(dark.primary), "#FF4F5E");
  EXPECT_EQ(hex(dark.onPrimaryContainer), "#FFB3BA");
  // The same red at another alpha is another accent.
  const ColorScheme seeded = buildColorScheme(Palette::night, QColor(0xC8, 0x10, 0x2E, 0x80));
  // hex() ignores alpha, so a difference here means that the RGB itself was derived from the seed
  // instead of taken from the fixed dark primary.
  EXPECT_NE(hex(seeded.primary), "#FF4F5E");
}

TEST(ColorSchemeAccent, SeededSchemeGivesOnlyTheAccentRoles) {
  const QColor blue(0x1E, 0x60, 0xD0);
  // One light and one dark palette, because the expected tones depend on the brightness: primary
  // is tone 40 on sepia and 80 on black.
  for (Palette p : {Palette::sepia, Palette::black}) {
    const ColorScheme s = buildColorScheme(p, blue);
    const ColorScheme fixed = buildColorScheme(p);
    const bool dark = paletteInfo(p).brightness == Brightness::dark;
    const double hue = dynamic_color::Hct::fromColor(blue).hue;
    for (const auto& [role, tone] : std::vector<std::pair<QColor, double>>{{s.primary, dark ? 80 : 40},
                                                                           {s.primaryContainer, dark ? 30 : 90},
                                                                           {s.onPrimaryContainer, dark ? 90 : 10},
                                                                           {s.secondaryContainer, dark ? 30 : 90},
                                                                           {s.onSecondaryContainer, dark ? 90 : 10}}) {
      const auto hct = dynamic_color::Hct::fromColor(role);
      // Tones cannot be met exactly, since the colour is rounded to whole RGB steps before it is
      // measured again.
      EXPECT_NEAR(hct.tone, tone, 0.6) << hex(role);
      // A plain difference is enough because this blue's hue lies far from the wrap at 0 and 360
      // degrees; a red seed would need a circular distance.
      EXPECT_NEAR(hct.hue, hue, 4.0) << hex(role);
    }
    EXPECT_NEAR(dynamic_color::Hct::fromColor(s.primary).chroma, 36, 1.5);
    // The secondary container keeps the seed's hue but less than half of the primary's chroma of
    // 36.
    EXPECT_LT(dynamic_color::Hct::fromColor(s.secondaryContainer).chroma, 17);
    // Everything else stays as with the default accent.
    EXPECT_EQ(s.onPrimary, QColor(Qt::white));
    // Compared with the scheme built without an accent, not with literals, so a change to the
    // palette table does not touch these lines.
    EXPECT_EQ(s.secondary, fixed.secondary);
    EXPECT_EQ(s.tertiary, fixed.tertiary);
    EXPECT_EQ(s.surfaceContainer, fixed.surfaceContainer);
    EXPECT_EQ(s.inversePrimary, fixed.inversePrimary);
  }
}

TEST(DynamicColor, Cam16OfThePrimariesMatchesTheModel) {
  struct Case {
    QColor color;
    double hue, chroma, j;
  };
  // White keeps a small chroma of 2.869 in this model, so it has a hue that can be checked like
  // the others.
  const Case cases[] = {
      {QColor(255, 0, 0), 27.408, 113.357, 46.445},
      {QColor(0, 255, 0), 142.139, 108.410, 79.332},
      {QColor(0, 0, 255), 282.788, 87.230, 25.466},
      {QColor(255, 255, 255), 209.492, 2.869, 100.0},
  };
  for (const auto& c : cases) {
    const auto cam = dynamic_color::Cam16::fromColor(c.color);
    EXPECT_NEAR(cam.hue, c.hue, 0.01) << hex(c.color);
    EXPECT_NEAR(cam.chroma, c.chroma, 0.01) << hex(c.color);
    EXPECT_NEAR(cam.j, c.j, 0.01) << hex(c.color);
    // The way back must be exact, not just near: the conversion has to round to the very RGB
    // values it started from.
    EXPECT_EQ(cam.toColor(), c.color);
  }
  // Only lightness is checked for black, where hue says nothing useful.
  EXPECT_NEAR(dynamic_color::Cam16::fromColor(QColor(0, 0, 0)).j, 0.0, 1e-9);
}

TEST(DynamicColor, SolvedColoursHitTheToneAndKeepTheHue) {
  for (double hue : {15.0, 120.0, 209.0, 282.0}) {
    for (double tone : {10.0, 30.0, 40.0, 80.0, 90.0}) {
      // Asks for chroma 36 at each tone. Very dark or very light colours may not reach it within
      // RGB, so tone and hue are held and chroma may fall short.
      const QColor c = dynamic_color::Hct::solve(hue, 36, tone);
      const auto hct = dynamic_color::Hct::fromColor(c);
      EXPECT_NEAR(hct.tone, tone, 0.5) << hue << " " << tone;
      // Close to grey, a single RGB step can swing the hue by many degrees, so it is compared only
      // above chroma 5.
      if (hct.chroma > 5) {
        EXPECT_NEAR(hct.hue, hue, 3.0) << hue << " " << tone;
      }
      // An upper bound only: less chroma than asked is accepted, clearly more is not.
      EXPECT_LE(hct.chroma, 37.5);
    }
  }
  // No chroma: the grey of that tone.
  const QColor grey = dynamic_color::Hct::solve(100, 0, 50);
  EXPECT_EQ(grey.red(), grey.green());
  // L* 50 falls almost exactly on the grey #777777, whose L* is about 50.03.
  EXPECT_NEAR(dynamic_color::lstarFromColor(grey), 50, 0.5);
}

// The expected values are the surface and surfaceContainer of leather and night, with their parts
// exchanged: the light panel is the surface and the card the container, while the dark panel is
// the container and the card the surface.
TEST(ThemeColours, PanelAndCardSurfacesSwapBetweenBrightnesses) {
  const AppTheme light = buildAppTheme(Brightness::light);
  const AppTheme dark = buildAppTheme(Brightness::dark);
  EXPECT_EQ(hex(panelSurfaceColor(light)), "#FFFFFF");
  EXPECT_EQ(hex(cardSurfaceColor(light)), "#F2F2F7");
  EXPECT_EQ(hex(panelSurfaceColor(dark)), "#2C2C2E");
  EXPECT_EQ(hex(cardSurfaceColor(dark)), "#1C1C1E");
  // One grey with two strengths: 0x1F is 31 / 255, about 12 %, and 0x3D is 61 / 255, about 24 %.
  EXPECT_EQ(fillOverlayColor(light), QColor(118, 118, 128, 0x1F));
  EXPECT_EQ(fillOverlayColor(dark), QColor(118, 118, 128, 0x3D));
  for (const AppTheme* t : {&light, &dark}) {
    EXPECT_EQ(opaqueFillColor(*t).alpha(), 255);
    EXPECT_EQ(fillColor(*t).alpha(), 255);
    // The same overlay is flattened over two different backgrounds, so equal results would mean
    // that both used the same one.
    EXPECT_NE(opaqueFillColor(*t), fillColor(*t));
  }
  // #767680 at 0x1F over white and over #F2F2F7.
  EXPECT_EQ(hex(opaqueFillColor(light)), "#EEEEF0");
  // Red over the card: 242 - 31 / 255 * (242 - 118) = 226.9, so 227, or E3. Over white it is 255 -
  // 31 / 255 * 137 = 238.3, or EE.
  EXPECT_EQ(hex(fillColor(light)), "#E3E3E9");
}

TEST(ThemeTypeScale, StylesFollowTheSpacingRule) {
  const AppTheme t = buildAppTheme(Brightness::light, Palette::sepia);
  EXPECT_DOUBLE_EQ(t.text.displayLarge.letterSpacing, -1.44);
  EXPECT_DOUBLE_EQ(t.text.titleLarge.letterSpacing, -0.6);
  EXPECT_NEAR(t.text.titleMedium.letterSpacing, -0.204, 1e-9);
  EXPECT_NEAR(t.text.labelSmall.letterSpacing, -0.132, 1e-9);
  EXPECT_DOUBLE_EQ(t.text.bodyLarge.lineHeight, 1.4);
  EXPECT_EQ(t.text.labelMedium.weight, 500);
  EXPECT_EQ(t.text.bodySmall.color, t.scheme.onSurfaceVariant);
  EXPECT_EQ(t.text.bodyMedium.color, t.scheme.onSurface);
  const TextStyle custom = makeTextStyle(24, 500);
  // Spacing here is -0.03 of the size: 24 * -0.03 = -0.72.
  EXPECT_DOUBLE_EQ(custom.letterSpacing, -0.72);
  EXPECT_DOUBLE_EQ(custom.lineHeight, 1.3);
  const QFont f = t.text.headlineSmall.font();
  // pixelSize() is -1 for a font sized in points, so this also shows that the style sets pixels.
  EXPECT_EQ(f.pixelSize(), 22);
  EXPECT_EQ(f.weight(), QFont::Bold);
  // Skips the first family and pins the order of the fallbacks, which decides the font used for a
  // glyph the first one lacks.
  EXPECT_EQ(f.families().mid(1), (QStringList{"Noto Sans CJK SC", "Noto Serif Hebrew", "Gentium Plus"}));
}

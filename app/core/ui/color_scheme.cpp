/*
 * Derives a full set of colour roles from a palette's background and ink plus an accent. The
 * default accent uses hand-picked colours, while another accent has its primary and container
 * roles generated from its hue. Surfaces, outlines and error colours depend on the palette alone.
 * The small mixing helpers at the top do the arithmetic, in gamma-encoded channel values.
 */
#include "core/ui/color_scheme.h"

#include <cmath>

#include "core/ui/dynamic_color.h"

namespace tarvene {

namespace {

// Rounds to the nearest step and does not clamp, so t must stay within 0..1: 255 towards 60 at
// 0.05 is 245.25, giving 245.
int lerpChannel(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

const QColor kNeutralTint{0x3C, 0x3C, 0x64};
const QColor kWhite{0xFF, 0xFF, 0xFF};

}  // namespace

QColor mixColors(const QColor& a, const QColor& b, double t) {
  return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

// The mix runs from d towards c, the reverse of the parameter order. The result is opaque and c's
// own alpha is ignored; blendOver passes that alpha as the opacity.
QColor overColor(const QColor& c, double opacity, const QColor& d) {
  return QColor(lerpChannel(d.red(), c.red(), opacity), lerpChannel(d.green(), c.green(), opacity),
                lerpChannel(d.blue(), c.blue(), opacity));
}

QColor blendOver(const QColor& c, const QColor& d) { return overColor(c, c.alphaF(), d); }

// Multiplies the alpha already there instead of replacing it: half-transparent ink at 0.5 ends up
// at about 0.25.
QColor withOpacity(const QColor& c, double opacity) {
  QColor out = c;
  out.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return out;
}

QColor secondaryInk(Palette palette) {
  const auto& info = paletteInfo(palette);
  // Tested first so that a high-contrast palette keeps its full ink even when it is dark.
  if (isHighContrast(palette)) return info.ink;
  if (info.brightness == Brightness::dark) return QColor(0x98, 0x98, 0x9D);
  if (isNeutralPair(palette)) return QColor(0x6E, 0x6E, 0x73);
  // Black ink on white would give 107 in each channel, since 255 * 0.42 is 107.1.
  return mixColors(info.ink, info.background, 0.42);
}

ColorScheme buildColorScheme(Palette palette, const QColor& accent) {
  const auto& info = paletteInfo(palette);
  const bool dark = info.brightness == Brightness::dark;
  const QColor bg = info.background, ink = info.ink, secondary = secondaryInk(palette);
  // Exact match on all four channels; anything else seeds a generated scheme.
  const bool defaultAccent = accent.rgba() == kDefaultAccent.rgba();
  // Stays empty for the default accent, which is what sends the conditional roles below to their
  // fixed colours.
  std::optional<dynamic_color::SeededScheme> seeded;
  if (!defaultAccent) seeded = dynamic_color::seededScheme(accent, dark);

  ColorScheme s;
  s.brightness = info.brightness;
  const QColor defaultPrimary = dark ? kDefaultAccentDark : kDefaultAccent;
  s.primary = seeded ? seeded->primary : defaultPrimary;
  s.onPrimary = kWhite;
  s.primaryContainer = seeded ? seeded->primaryContainer : overColor(defaultPrimary, dark ? 0.22 : 0.10, bg);
  s.onPrimaryContainer = seeded ? seeded->onPrimaryContainer : (dark ? hexColor(0xFFB3BA) : hexColor(0x8A0A20));
  s.secondary = secondary;
  s.onSecondary = bg;
  // The fallback reads s.primary, so primary has to be set before this line.
  s.secondaryContainer = seeded ? seeded->secondaryContainer : overColor(s.primary, dark ? 0.20 : 0.11, bg);
  s.onSecondaryContainer = seeded ? seeded->onSecondaryContainer : (dark ? hexColor(0xFFC2C7) : hexColor(0x8A0A20));
  s.tertiary = dark ? hexColor(0xFF9F0A) : hexColor(0xC46A00);
  s.onTertiary = kWhite;
  s.tertiaryContainer = dark ? hexColor(0x3D2A0E) : hexColor(0xFFF0D9);
  s.onTertiaryContainer = dark ? hexColor(0xFFD8A8) : hexColor(0x5C3300);
  s.error = dark ? hexColor(0xFF453A) : hexColor(0xD70015);
  s.onError = kWhite;
  s.errorContainer = dark ? hexColor(0x3B1210) : hexColor(0xFFE5E3);
  s.onErrorContainer = dark ? hexColor(0xFFB4AB) : hexColor(0x8C0009);
  s.surface = bg;
  s.onSurface = ink;
  s.onSurfaceVariant = secondary;
  s.surfaceContainerLowest = bg;

  const bool neutral = isNeutralPair(palette);
  // Light surfaces step towards a bluish tint and dark ones towards white, so a higher container
  // stands out from the background in either case.
  auto lightStep = [&](double t) { return mixColors(bg, kNeutralTint, t); };
  auto darkStep = [&](double t) { return mixColors(bg, kWhite, t); };
  if (neutral) {
    s.surfaceContainerLow = hexColor(0xF7F7FA);
    s.surfaceContainer = hexColor(0xF2F2F7);
    s.surfaceContainerHigh = hexColor(0xEBEBF0);
    s.surfaceContainerHighest = hexColor(0xE9E9EE);
  } else if (!dark) {
    s.surfaceContainerLow = lightStep(0.025);
    s.surfaceContainer = lightStep(0.05);
    s.surfaceContainerHigh = lightStep(0.075);
    s.surfaceContainerHighest = lightStep(0.10);
  } else {
    s.surfaceContainerLow = darkStep(0.05);
    s.surfaceContainer = palette == Palette::night ? hexColor(0x2C2C2E) : hexColor(0x1C1C1E);
    s.surfaceContainerHigh = darkStep(0.13);
    s.surfaceContainerHighest = darkStep(0.17);
  }

  if (isHighContrast(palette)) {
    s.outline = ink;
    // This outline is translucent, so its final look depends on what it is painted over, unlike
    // the opaque ones below.
    s.outlineVariant = withOpacity(ink, 0.5);
  } else {
    s.outline = dark ? hexColor(0x545458) : hexColor(0xC7C7CC);
    s.outlineVariant = dark ? hexColor(0x38383A) : hexColor(0xD1D1D6);
  }
  s.shadow = s.scrim = QColor(0, 0, 0);
  s.inverseSurface = dark ? hexColor(0xF5F5F7) : hexColor(0x1D1D1F);
  s.onInverseSurface = dark ? hexColor(0x000000) : hexColor(0xFFFFFF);
  s.inversePrimary = dark ? kDefaultAccent : kDefaultAccentDark;
  s.surfaceTint = QColor(0, 0, 0, 0);
  return s;
}

}  // namespace tarvene

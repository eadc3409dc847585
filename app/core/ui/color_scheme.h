#pragma once
// The named colour roles every screen reads, derived from a reading palette and
// the accent colour.
#include <QColor>

#include "core/ui/palette.h"

namespace tarvene {

// The accent in force unless the user takes the system's; its dark counterpart.
inline const QColor kDefaultAccent{0xC8, 0x10, 0x2E};
inline const QColor kDefaultAccentDark{0xFF, 0x4F, 0x5E};

struct ColorScheme {
  Brightness brightness = Brightness::light;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, onSurfaceVariant;
  QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
  QColor outline, outlineVariant, shadow, scrim;
  QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

  bool isDark() const { return brightness == Brightness::dark; }
};

// t of the way from a to b, channel by channel, alpha included.
QColor mixColors(const QColor& a, const QColor& b, double t);
// c at opacity (0..1) composited over an opaque d.
QColor overColor(const QColor& c, double opacity, const QColor& d);
// c (with its own alpha) composited over an opaque d.
QColor blendOver(const QColor& c, const QColor& d);
QColor withOpacity(const QColor& c, double opacity);

// Secondary text: the ink itself in high contrast, fixed greys elsewhere.
QColor secondaryInk(Palette palette);

ColorScheme buildColorScheme(Palette palette, const QColor& accent = kDefaultAccent);

}  // namespace tarvene

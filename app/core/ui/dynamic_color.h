#pragma once
// Seeded colour schemes from one accent colour: the CAM16 colour appearance
// model, the HCT space built on it (hue and chroma from CAM16, tone = L*), tonal
// palettes of one hue and chroma, and the tonal-spot scheme that picks tones
// from them. Written from the published description of the Material colour system.
#include <QColor>

namespace tarvene::dynamic_color {

// CAM16 under the standard viewing conditions (D65, 50 L* background, average surround).
struct Cam16 {
  double hue = 0, chroma = 0, j = 0;
  double jstar = 0, astar = 0, bstar = 0;
  static Cam16 fromColor(const QColor& color);
  static Cam16 fromJch(double j, double chroma, double hue);
  QColor toColor() const;
  double distance(const Cam16& other) const;
};

double lstarFromColor(const QColor& color);
QColor colorFromLstar(double lstar);

struct Hct {
  double hue = 0, chroma = 0, tone = 0;
  static Hct fromColor(const QColor& color);
  // The colour of that hue and tone with the chroma closest to the request that sRGB can show.
  static QColor solve(double hue, double chroma, double tone);
};

class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  QColor tone(double tone) const { return Hct::solve(hue_, chroma_, tone); }
  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  double hue_, chroma_;
};

// The accent-dependent roles of the tonal-spot scheme at standard contrast.
struct SeededScheme {
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
};
SeededScheme seededScheme(const QColor& seed, bool dark);

}  // namespace tarvene::dynamic_color

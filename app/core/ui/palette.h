#pragma once
// The reading palettes: the page colour and ink that every theme starts from.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace tarvene {

// An opaque colour from 0xRRGGBB.
inline QColor hexColor(QRgb rgb) { return QColor(rgb); }

enum class Brightness { light, dark };

// Declaration order is the order lists show them in; value names are stored in settings.
enum class Palette { leather, white, sepia, green, contrastLight, night, black, contrastDark };

struct PaletteInfo {
  Brightness brightness;
  const char* label;  // Korean source text, shown through localize()
  QColor background;
  QColor ink;
};

const PaletteInfo& paletteInfo(Palette palette);
QList<Palette> allPalettes();
QList<Palette> palettesOf(Brightness brightness);
QString paletteName(Palette palette);
// The palette's label in the current UI language.
QString paletteLabel(Palette palette);
Palette defaultPalette(Brightness brightness);
// The named palette when it has that brightness, else the brightness's default.
Palette paletteFromName(const std::optional<QString>& name, Brightness brightness);

bool isHighContrast(Palette palette);
// leather and white use the fixed neutral greys for their raised surfaces.
bool isNeutralPair(Palette palette);

}  // namespace tarvene

/*
 * Holds the reading palettes in one table and answers lookups by value, by name and by brightness
 * from it. The palette's enum value is the index into the table, and the lists come out in table
 * order. Labels shown to the user go through paletteLabel, which translates them on each call,
 * while paletteName and paletteFromName convert to and from the fixed identifier.
 */
#include "core/ui/palette.h"

#include <array>

#include "core/l10n/localize.h"

namespace tarvene {

namespace {

struct Entry {
  Palette palette;
  const char* name;
  PaletteInfo info;
};

const std::array<Entry, 8>& entries() {
  // Row order must follow the enumerators' values: a row out of place would silently give one
  // palette another's colours and name. Built on first use and kept for the whole run, so
  // references into it stay valid.
  static const std::array<Entry, 8> table{{
      {Palette::leather, "leather", {Brightness::light, "기본", hexColor(0xFFFFFF), hexColor(0x1D1D1F)}},
      {Palette::white, "white", {Brightness::light, "흰 종이", hexColor(0xFBFBFD), hexColor(0x000000)}},
      {Palette::sepia, "sepia", {Brightness::light, "누런 종이", hexColor(0xF8F1E3), hexColor(0x4F321C)}},
      {Palette::green, "green", {Brightness::light, "초록 (눈 편하게)", hexColor(0xE6F0E1), hexColor(0x1F2A1C)}},
      {Palette::contrastLight, "contrastLight", {Brightness::light, "고대비", hexColor(0xFFFFFF), hexColor(0x000000)}},
      {Palette::night, "night", {Brightness::dark, "기본", hexColor(0x1C1C1E), hexColor(0xF5F5F7)}},
      {Palette::black, "black", {Brightness::dark, "검정 (OLED)", hexColor(0x000000), hexColor(0xE5E5EA)}},
      {Palette::contrastDark, "contrastDark", {Brightness::dark, "고대비", hexColor(0x000000), hexColor(0xFFFFFF)}},
  }};
  return table;
}

}  // namespace

// The index is not checked, so the value must be one of the enumerators in the table.
const PaletteInfo& paletteInfo(Palette palette) { return entries()[static_cast<size_t>(palette)].info; }

QList<Palette> allPalettes() {
  QList<Palette> out;
  for (const auto& e : entries()) out << e.palette;
  return out;
}

// Light gives leather, white, sepia, green and contrastLight; dark gives night, black and
// contrastDark.
QList<Palette> palettesOf(Brightness brightness) {
  QList<Palette> out;
  for (const auto& e : entries())
    if (e.info.brightness == brightness) out << e.palette;
  return out;
}

QString paletteName(Palette palette) { return QString::fromLatin1(entries()[static_cast<size_t>(palette)].name); }

// Repeats the table's labels, so a changed label has to be changed in both. Labels are not unique
// (leather and night share one, as do the two contrast palettes); only the name identifies a
// palette.
QString paletteLabel(Palette palette) {
  // The labels are listed here as literals so the translation check sees them.
  switch (palette) {
    case Palette::leather: return localize("기본");
    case Palette::white: return localize("흰 종이");
    case Palette::sepia: return localize("누런 종이");
    case Palette::green: return localize("초록 (눈 편하게)");
    case Palette::contrastLight: return localize("고대비");
    case Palette::night: return localize("기본");
    case Palette::black: return localize("검정 (OLED)");
    case Palette::contrastDark: return localize("고대비");
  }
  return {};
}

Palette defaultPalette(Brightness brightness) {
  return brightness == Brightness::light ? Palette::leather : Palette::night;
}

// A name counts only when its palette has the asked brightness: "sepia" with dark gives night, and
// "night" with light gives leather. A missing or unknown name gives the default too, and case
// matters.
Palette paletteFromName(const std::optional<QString>& name, Brightness brightness) {
  if (name) {
    for (const auto& e : entries())
      if (*name == QLatin1String(e.name) && e.info.brightness == brightness) return e.palette;
  }
  return defaultPalette(brightness);
}

bool isHighContrast(Palette palette) { return palette == Palette::contrastLight || palette == Palette::contrastDark; }

// contrastLight is left out although its two colours are also pure white and black.
bool isNeutralPair(Palette palette) { return palette == Palette::leather || palette == Palette::white; }

}  // namespace tarvene

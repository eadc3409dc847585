/*
 * Turns stored settings into the inputs a theme is built from: the mode, a palette for each
 * brightness, the accent and the brightness to show. The settings are read only after
 * settingsStore is checked, so a controller without a store gets defaults. The accent and the
 * system's dark preference come from the platform's accent plugin, which may be absent.
 */
#include "core/ui/theme_settings.h"

#include "core/app_controller.h"
#include "core/platform/plugins.h"
#include "core/settings_store.h"

namespace tarvene {

ThemeMode themeModeSetting(const AppController& controller) {
  if (!controller.settingsStore) return ThemeMode::system;
  // Text other than "light" or "dark", an empty one included, falls through to system.
  const QString mode = controller.settings().text(QStringLiteral("themeMode"));
  if (mode == QLatin1String("light")) return ThemeMode::light;
  if (mode == QLatin1String("dark")) return ThemeMode::dark;
  return ThemeMode::system;
}

Palette lightPalette(const AppController& controller) {
  return paletteFromName(
      controller.settingsStore ? controller.settings().getString(QStringLiteral("lightPalette")) : std::nullopt,
      Brightness::light);
}

Palette darkPalette(const AppController& controller) {
  return paletteFromName(
      controller.settingsStore ? controller.settings().getString(QStringLiteral("darkPalette")) : std::nullopt,
      Brightness::dark);
}

bool deviceColorsSetting(const AppController& controller) {
  return controller.settingsStore && controller.settings().flag(QStringLiteral("deviceColors"), false);
}

QColor appAccent(const AppController& controller) {
  if (deviceColorsSetting(controller)) {
    if (const auto& accent = platform::plugins().accent) {
      // A colour that is missing or invalid ends at kDefaultAccent, as does a missing plugin.
      if (const auto color = accent->accentColor(); color && color->isValid()) return *color;
    }
  }
  return kDefaultAccent;
}

Brightness activeBrightness(ThemeMode mode) {
  if (mode == ThemeMode::light) return Brightness::light;
  if (mode == ThemeMode::dark) return Brightness::dark;
  const auto& accent = platform::plugins().accent;
  const bool dark = accent && accent->prefersDark().value_or(false);
  return dark ? Brightness::dark : Brightness::light;
}

}  // namespace tarvene

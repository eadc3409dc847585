#pragma once
// The theme the settings ask for: the mode, the reading palettes and the accent.
#include <QColor>

#include "core/ui/theme.h"

namespace tarvene {

class AppController;

enum class ThemeMode { system, light, dark };

ThemeMode themeModeSetting(const AppController& controller);
Palette lightPalette(const AppController& controller);
Palette darkPalette(const AppController& controller);
bool deviceColorsSetting(const AppController& controller);
// The accent in force: the system's when "deviceColors" is on and it reports one.
QColor appAccent(const AppController& controller);
// The brightness shown: the mode's, or the system's preference (light when unknown).
Brightness activeBrightness(ThemeMode mode);

}  // namespace tarvene

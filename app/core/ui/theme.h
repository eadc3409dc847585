#pragma once
// The theme every screen draws with: the colour scheme, the type scale, and its
// Qt form (one palette, one application style sheet, one proxy style for what a
// sheet cannot reach). Custom-painted widgets read currentTheme() when they paint.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/ui/color_scheme.h"
#include "core/ui/palette.h"

class QAbstractButton;
class QWidget;

namespace tarvene {

struct TextStyle {
  double size = 15;
  int weight = 400;
  double lineHeight = 1.3;   // a multiple of the size
  double letterSpacing = 0;  // px
  QColor color;
  QFont font() const;
};

// The theme's text style rule: letter spacing −3 % of the size from 20 px up, −1.2 % below.
TextStyle makeTextStyle(double size, int weight, std::optional<double> lineHeight = {},
                        std::optional<double> letterSpacing = {}, std::optional<QColor> color = {},
                        const QColor& ink = QColor(0x1D1D1F));

enum class TextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};
QString textRoleName(TextRole role);

struct TypeScale {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;
  const TextStyle& get(TextRole role) const;
};

// "Pretendard" when it is registered, else Noto Sans CJK KR; then the fallbacks.
QStringList themeFontFamilies();
QString uiFontFamily();

struct AppTheme {
  Brightness brightness = Brightness::light;
  Palette palette = Palette::leather;
  QColor accent = kDefaultAccent;
  ColorScheme scheme;
  TypeScale text;

  bool isDark() const { return brightness == Brightness::dark; }
  QColor ink() const { return scheme.onSurface; }
  QColor secondaryInk() const { return scheme.onSurfaceVariant; }
  // Field overlay: #767680 at 0x1F (light) or 0x3D (dark); field fill: it over surface.
  QColor fieldOverlay() const;
  QColor fieldFill() const;
  QColor dialogBackground() const;
  QColor sheetBackground() const;
  QColor snackbarBackground() const;

  QPalette qtPalette() const;
  QString styleSheet() const;
  bool operator==(const AppTheme& o) const {
    return brightness == o.brightness && palette == o.palette && accent.rgba() == o.accent.rgba();
  }
};

// A missing palette means the brightness's default.
AppTheme buildAppTheme(Brightness brightness, std::optional<Palette> palette = std::nullopt,
                       const QColor& accent = kDefaultAccent);

// A colour as a style sheet writes it, alpha included: rgba(r,g,b,a) with a from 0 to 255.
QString cssRgba(const QColor& c);

// Raised cards (surface container in light, surface in dark) and grouped panels
// (the reverse), and the fills blended over each.
QColor cardSurfaceColor(const AppTheme& theme);
QColor panelSurfaceColor(const AppTheme& theme);
QColor fillOverlayColor(const AppTheme& theme);
QColor opaqueFillColor(const AppTheme& theme);
QColor fillColor(const AppTheme& theme);

// The theme in force in this process (light default until one is applied).
const AppTheme& currentTheme();
// Makes the theme the application's: palette, style sheet, font, then themeChanged().
void applyTheme(const AppTheme& theme);

class ThemeNotifier : public QObject {
  Q_OBJECT
 public:
  static ThemeNotifier& instance();
 Q_SIGNALS:
  void themeChanged();
};

// Gives a widget one of the type scale's styles; its colour follows the theme.
void setTextRole(QWidget* widget, TextRole role);
// Draws a check box as the theme's switch, for rows that turn a setting on and off.
void setSwitchLook(QAbstractButton* box);
// Button looks the style sheet knows: "filled", "outlined", "text", "elevated".
void setButtonStyle(QWidget* button, const char* style);
// A label as a button or menu entry shows it: buttons and actions read "&" as a
// mnemonic marker, so a translated "Help & shortcuts" lost its ampersand.
inline QString literalAmpersands(QString label) { return label.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace tarvene

#pragma once
// How the Bible text and the screen look: text size, line spacing, theme mode,
// reading palettes, device colours and sticky visibility. Each control writes
// its setting at once and notifies, so every open screen follows; there is no
// apply step. The rules live in plain functions; the sheet only shows them.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/deferred_update.h"
#include "core/ui/palette.h"
#include "core/ui/theme_settings.h"

class QAbstractButton;
class QCheckBox;
class QSlider;
class QToolButton;

namespace tarvene {

class AppController;
class BottomSheet;

// Text size steps ("fontScale") and line spacings ("lineHeight"), in order.
inline constexpr double kTextScaleSteps[] = {0.85, 1.0, 1.15, 1.3, 1.5, 1.75};
inline constexpr int kTextScaleStepCount = 6;
inline constexpr double kLineHeights[] = {1.4, 1.55, 1.7, 1.9, 2.2};
inline constexpr double kDefaultLineHeight = 1.7;

// The stored "fontScale", 1.0 when missing.
double readerTextScale(AppController& controller);
// The step of a scale by exact equality; any other scale counts as 1.0 (step 1).
int textScaleStepIndex(double scale);
// "85%", "100%" … of a step.
QString textScalePercent(double step);
// Stores the step (held to the list) under "fontScale" and notifies.
void setTextScaleStep(AppController& controller, int index);

// The stored "lineHeight", 1.7 when missing.
double readerLineHeight(AppController& controller);
// The spacing the control shows: the stored one when it is a choice, else 1.7.
double lineHeightChoice(double stored);
// The segment label: "좁게", "보통", "넓게", or "·" for the steps between.
QString lineHeightLabel(double spacing);
void setReaderLineHeight(AppController& controller, double spacing);

// The size factor of the Bible font chosen for a language's script; 1.0 unless
// that font module is loaded.
double bibleFontScale(AppController& controller, const QString& language);

void setThemeMode(AppController& controller, ThemeMode mode);
void setLightPalette(AppController& controller, Palette palette);
void setDarkPalette(AppController& controller, Palette palette);
// From a dark screen to the white palette in light mode; from a light one to
// dark mode, keeping the dark palette.
void toggleDarkWhite(AppController& controller, Brightness shown);
void setDeviceColors(AppController& controller, bool on);
void setShowStickies(AppController& controller, bool on);

// The palette groups the sheet shows for the theme mode: light and dark under
// "밝을 때 색" and "어두울 때 색" for system, else only the mode's under "화면 색".
struct PaletteGroup {
  Brightness brightness;
  QString heading;
  QList<Palette> palettes;
  Palette current;
};
std::vector<PaletteGroup> displayPaletteGroups(AppController& controller);

// One tile per palette, wrapping; a tap reports its palette.
class PaletteSwatches : public QWidget {
  Q_OBJECT
 public:
  PaletteSwatches(QList<Palette> palettes, Palette current, std::function<void(Palette)> onChanged,
                  QWidget* parent = nullptr);
  // The tile of a palette (object name "palette-<name>").
  QAbstractButton* tile(Palette palette) const;
};

class DisplaySettingsSheet : public QWidget {
  Q_OBJECT
 public:
  // `chooseFont` runs for "글꼴 고르기" after the sheet has closed, with the
  // window the sheet was on (it opens the Bible fonts page there).
  explicit DisplaySettingsSheet(AppController& controller, std::function<void(QWidget* host)> chooseFont = {},
                                QWidget* parent = nullptr);
  // Runs a pending rebuild now (a notification schedules one).
  void rebuildNow();

 private:
  void scheduleRebuild();
  void build();
  // Shows the stored text size on the size row and the preview, in place.
  void showTextSize();
  AppController& controller_;
  std::function<void(QWidget*)> chooseFont_;
  QWidget* body_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  // The size row, kept while its slider is dragged: rebuilding it under the
  // pointer would end the drag after the first step.
  QPointer<QSlider> sizeSlider_;
  QPointer<QWidget> sizeValue_, smaller_, larger_, preview_;
  bool rebuildAfterDrag_ = false;
};

// Opens the sheet in a draggable bottom sheet that may grow to the window's height.
BottomSheet* showDisplaySettingsSheet(QWidget* context, AppController& controller,
                                      std::function<void(QWidget* host)> chooseFont = {});

}  // namespace tarvene

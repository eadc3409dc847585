/*
 * Holds the rules for the text size, line spacing, theme mode, palette, device colour and sticky
 * settings, and the sheet that shows them as controls. The setters share one order: write the
 * setting, emit settingChanged, then notify the listeners, so whoever reacts already reads the new
 * value. The sheet keeps no copy of the settings. A control calls a setter, the controller's
 * changed signal comes back to scheduleRebuild, and build reads the store again and makes new
 * controls. The exception is a slider being dragged: showTextSize then updates the size row and
 * the preview in place, and the rebuild waits for the release.
 */
#include "reader/ui/display_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/flow_layout.h"
#include "core/ui/fonts.h"
#include "core/ui/icons.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "reader/ui/block_icons.h"
#include "reader/ui/block_rebuild.h"

namespace tarvene {

namespace {

// The getter, the setter and the settingChanged signal of a setting share one key constant, so a
// change of spelling cannot split them.
const QString kFontScaleKey = QStringLiteral("fontScale");
const QString kLineHeightKey = QStringLiteral("lineHeight");
const QString kShowStickiesKey = QStringLiteral("showStickies");
// Taken from the table itself, so a spacing added to kLineHeights gets its segment in build
// without a second edit.
constexpr int kLineHeightCount = static_cast<int>(std::size(kLineHeights));

// These names are both the stored value of "themeMode" and the segment keys in build, so the two
// must stay equal for the current mode to appear chosen. The system case leaves the switch and
// shares the final return with a value outside the enum.
QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
  }
  return QStringLiteral("system");
}

// The rounded tile of one palette: its page colour, "가" in its ink, its label.
class PaletteTile : public QAbstractButton {
 public:
  // The object name built here is what PaletteSwatches::tile searches for. The selection is fixed
  // at construction; another choice reaches the screen when the sheet is rebuilt with new tiles.
  PaletteTile(Palette palette, bool current, QWidget* parent) : QAbstractButton(parent), palette_(palette) {
    setObjectName(QStringLiteral("palette-") + paletteName(palette));
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setProperty("selected", current);
    setText(paletteLabel(palette));
    setAccessibleName(localize("화면 색 {0}", {paletteLabel(palette)}));
    setToolTip(paletteLabel(palette));
    current_ = current;
    // paintEvent places the swatch and the label by fixed offsets inside this size, so a change
    // here moves the room left for the label.
    setFixedSize(76, 92);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& theme = currentTheme();
    const PaletteInfo& info = paletteInfo(palette_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn first, so the overlay shows around the swatch while the page colour painted over it
    // stays true.
    if (isDown() || underMouse()) {
      QPainterPath hover;
      hover.addRoundedRect(QRectF(rect()), 12, 12);
      p.fillPath(hover, theme.fieldOverlay());
    }
    // In the 76 by 92 tile this is a box 56 wide and 48 high, from y 4 to y 52.
    const QRectF box(10, 4, width() - 20, 48);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    p.fillPath(path, info.background);
    // The current palette has a 3 px outline in the theme's primary colour, the others a 1 px one.
    // The outline comes from the running theme, while the fill and the glyph come from the palette
    // being offered.
    p.setPen(current_ ? QPen(theme.scheme.primary, 3) : QPen(theme.scheme.outlineVariant, 1));
    p.drawPath(path);
    QFont glyph = font();
    glyph.setPixelSize(20);
    glyph.setWeight(QFont::DemiBold);
    p.setFont(glyph);
    p.setPen(info.ink);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("가"));
    QFont label = theme.text.labelMedium.font();
    p.setFont(label);
    p.setPen(theme.scheme.onSurface);
    // Starts 4 px under the swatch: with its bottom at 52, the label gets y 56 to 92, which is 36
    // px for a name that may wrap.
    const QRectF labelBox(0, box.bottom() + 4, width(), height() - box.bottom() - 4);
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
  }

 private:
  Palette palette_;
  // Read by paintEvent for the outline; the "selected" property carries the same state outside the
  // class.
  bool current_ = false;
};

// A row of exclusive buttons drawn as a segmented control: a rounded track in the
// field fill holding the segments 2 px in, the chosen one lifted out in the segment
// colour, with a check mark in place of its icon when asked.
struct SegmentOption {
  // Compared with the chosen key to find the selected segment, and appended to the row's name to
  // form the button's object name, so keys must differ within a row.
  QString key;
  QString label;
  QString tooltip;
  std::optional<BlockIcon> icon;
};

// Builds one button per option and reports a click by its index, not its key, so a caller's
// handler depends on the order of its options. A chosen key that matches no option leaves every
// segment unselected. The row does not move the selection itself; that takes a new row built from
// the changed setting.
QWidget* segmentRow(const QString& name, const QList<SegmentOption>& options, const QString& chosen, bool checkMark,
                    std::function<void(int)> onChoose, QWidget* parent) {
  const AppTheme& theme = currentTheme();
  const QColor ink = theme.ink();
  auto* row = new QFrame(parent);
  row->setObjectName(name);
  row->setAttribute(Qt::WA_StyledBackground);
  // The selector names the row's own object name, which keeps the track's background and radius
  // off other frames inside it.
  row->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: none; border-radius: %3px; }")
                         .arg(name, cssRgba(fillOverlayColor(theme)))
                         .arg(kSegmentRadius));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kSegmentBorder, kSegmentBorder, kSegmentBorder, kSegmentBorder);
  layout->setSpacing(0);
  for (int i = 0; i < options.size(); ++i) {
    const SegmentOption& option = options[i];
    const bool selected = option.key == chosen;
    auto* button = new QPushButton(option.label, row);
    button->setObjectName(name + QLatin1Char('-') + option.key);
    // The check mark takes the place of the option's icon rather than standing beside it; without
    // checkMark the selected segment keeps its own icon, if it has one.
    if (selected && checkMark)
      button->setIcon(themedIcon(IconKind::check, ink, 18));
    else if (option.icon)
      button->setIcon(blockIcon(*option.icon, ink, 18));
    if (!option.tooltip.isEmpty()) button->setToolTip(option.tooltip);
    button->setProperty("selected", selected);
    // Size and weight come with the style sheet below; it cannot set the spacing.
    QFont font = button->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.168);
    button->setFont(font);
    // All segments expand alike, while the height stays with the 32 px set in the style sheet.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor face = selected ? segmentThumbColor(theme) : QColor(Qt::transparent);
    // Hovered and pressed, the ink lies over the face (over the track for a clear one).
    const auto overlay = [&](double opacity) {
      // A hover or pressed background replaces the normal one instead of lying on it. The selected
      // segment therefore needs the ink blended into its face beforehand, or the lifted face would
      // vanish under the pointer.
      return selected ? blendOver(withOpacity(ink, opacity), face) : withOpacity(ink, opacity);
    };
    // The segment radius is the track's radius less the border, so the inner and outer curves run
    // parallel. The arguments fill %1 to %6 in order: radius, weight, face, ink, hover and pressed
    // background.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: %1px; padding: 0 10px; min-height: 32px; "
                       "max-height: 32px; min-width: 0; font-size: 14px; font-weight: %2; background: %3; color: %4; } "
                       "QPushButton:hover { background: %5; } QPushButton:pressed { background: %6; }")
            .arg(kSegmentRadius - kSegmentBorder)
            .arg(selected ? 600 : 500)
            .arg(cssRgba(face), cssRgba(ink), cssRgba(overlay(0.04)), cssRgba(overlay(0.08))));
    // The lambda holds copies of the callback and the index, as both the parameter and the loop
    // variable are gone when the click comes. Using the row as context ends the connection with
    // the row.
    QObject::connect(button, &QPushButton::clicked, row, guarded([onChoose, i] { onChoose(i); }));
    layout->addWidget(button);
  }
  return row;
}

QLabel* heading(const QString& text, TextRole role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, role);
  label->setContentsMargins(0, 12, 0, 4);
  return label;
}

// Puts the title over a wrapping subtitle on the left, which takes the spare width, and the switch
// on the right. `name` goes to the check box, not to the row, so a lookup or a focus restore by
// name finds the control itself.
QWidget* switchRow(const QString& name, const QString& title, const QString& subtitle, bool on,
                   std::function<void(bool)> onToggle, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 8, 0, 8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* t = new QLabel(title, row);
  setTextRole(t, TextRole::bodyLarge);
  auto* s = new QLabel(subtitle, row);
  s->setWordWrap(true);
  setTextRole(s, TextRole::bodySmall);
  texts->addWidget(t);
  texts->addWidget(s);
  layout->addLayout(texts, 1);
  auto* box = new QCheckBox(row);
  box->setObjectName(name);
  setSwitchLook(box);
  // Set before toggled is connected, so building the row does not write the setting back and start
  // another notification.
  box->setChecked(on);
  box->setAccessibleName(title);
  QObject::connect(box, &QCheckBox::toggled, row, guarded([onToggle](bool v) { onToggle(v); }));
  layout->addWidget(box, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

double readerTextScale(AppController& controller) { return controller.settings().real(kFontScaleKey, 1.0); }

// Exact comparison fits values taken from this same table, which is what setTextScaleStep writes.
// A foreign value such as 1.2 is not rounded to the nearest step but shown as step 1, 100%.
int textScaleStepIndex(double scale) {
  for (int i = 0; i < kTextScaleStepCount; ++i)
    if (kTextScaleSteps[i] == scale) return i;
  return 1;
}

// Rounds instead of truncating, because a step times 100 may fall just short of a whole number:
// 1.15 * 100 is 114.99999999999999 in a double and must still read "115%".
QString textScalePercent(double step) { return QString::number(std::lround(step * 100)) + QLatin1Char('%'); }

// The index is clamped, so the callers may pass step - 1 or step + 1 without a check: -1 stores
// 0.85 and 6 stores 1.75.
void setTextScaleStep(AppController& controller, int index) {
  controller.settings().setDouble(kFontScaleKey, kTextScaleSteps[std::clamp(index, 0, kTextScaleStepCount - 1)]);
  Q_EMIT notices(controller).settingChanged(kFontScaleKey);
  controller.notifyListeners();
}

double readerLineHeight(AppController& controller) {
  return controller.settings().real(kLineHeightKey, kDefaultLineHeight);
}

// The result is always an entry of kLineHeights, since the default 1.7 is one too. That lets build
// find the chosen segment with ==: a stored 1.6 gives 1.7 and so segment 2.
double lineHeightChoice(double stored) {
  for (double h : kLineHeights)
    if (h == stored) return h;
  return kDefaultLineHeight;
}

// The literals must match the entries of kLineHeights exactly. 1.55 and 1.9 fall through to the
// dot, and their tooltip in build gives the number instead.
QString lineHeightLabel(double spacing) {
  if (spacing == 1.4) return localize("좁게");
  if (spacing == 1.7) return localize("보통");
  if (spacing == 2.2) return localize("넓게");
  return QStringLiteral("·");
}

void setReaderLineHeight(AppController& controller, double spacing) {
  controller.settings().setDouble(kLineHeightKey, spacing);
  Q_EMIT notices(controller).settingChanged(kLineHeightKey);
  controller.notifyListeners();
}

// Works through the conditions in turn and falls back to 1.0 at the first that fails: no font
// group for the language, no settings store, no chosen font module, or a module not among the
// loaded families. The store is tested before settings() is used.
double bibleFontScale(AppController& controller, const QString& language) {
  const auto group = fontGroupOf(language);
  if (!group || !controller.settingsStore) return 1.0;
  const auto id = chosenFontModule(controller.settings(), *group);
  if (!id || !controller.fontFamilies.contains(*id)) return 1.0;
  const auto scale = controller.fontScales.find(*id);
  // A loaded font without an entry in the scale table is shown at its natural size.
  return scale == controller.fontScales.end() ? 1.0 : scale->second;
}

void setThemeMode(AppController& controller, ThemeMode mode) {
  controller.settings().setString(QStringLiteral("themeMode"), themeModeName(mode));
  Q_EMIT notices(controller).settingChanged(QStringLiteral("themeMode"));
  controller.notifyListeners();
}

void setLightPalette(AppController& controller, Palette palette) {
  controller.settings().setString(QStringLiteral("lightPalette"), paletteName(palette));
  Q_EMIT notices(controller).settingChanged(QStringLiteral("lightPalette"));
  controller.notifyListeners();
}

void setDarkPalette(AppController& controller, Palette palette) {
  controller.settings().setString(QStringLiteral("darkPalette"), paletteName(palette));
  Q_EMIT notices(controller).settingChanged(QStringLiteral("darkPalette"));
  controller.notifyListeners();
}

// Both setters notify on their own. The palette is stored first, so by the time light mode is
// announced the light palette is already white and listeners do not pass through the former light
// palette.
void toggleDarkWhite(AppController& controller, Brightness shown) {
  if (shown == Brightness::dark) {
    setLightPalette(controller, Palette::white);
    setThemeMode(controller, ThemeMode::light);
  } else {
    setThemeMode(controller, ThemeMode::dark);
  }
}

void setDeviceColors(AppController& controller, bool on) {
  controller.settings().setBool(QStringLiteral("deviceColors"), on);
  Q_EMIT notices(controller).settingChanged(QStringLiteral("deviceColors"));
  controller.notifyListeners();
}

void setShowStickies(AppController& controller, bool on) {
  controller.settings().setBool(kShowStickiesKey, on);
  Q_EMIT notices(controller).settingChanged(kShowStickiesKey);
  controller.notifyListeners();
}

// Each test excludes only the opposite mode, so system passes both and gives two groups, light
// first, while light or dark gives one. The current palette of each group is read from its own
// setting, so a palette picked for one brightness survives a switch to the other.
std::vector<PaletteGroup> displayPaletteGroups(AppController& controller) {
  const ThemeMode mode = themeModeSetting(controller);
  std::vector<PaletteGroup> groups;
  if (mode != ThemeMode::dark)
    groups.push_back({Brightness::light, mode == ThemeMode::system ? localize("밝을 때 색") : localize("화면 색"),
                      palettesOf(Brightness::light), lightPalette(controller)});
  if (mode != ThemeMode::light)
    groups.push_back({Brightness::dark, mode == ThemeMode::system ? localize("어두울 때 색") : localize("화면 색"),
                      palettesOf(Brightness::dark), darkPalette(controller)});
  return groups;
}

// The callback may be empty, and a tap then does nothing. `current` need not be among the
// palettes; then no tile is marked.
PaletteSwatches::PaletteSwatches(QList<Palette> palettes, Palette current, std::function<void(Palette)> onChanged,
                                 QWidget* parent)
    : QWidget(parent) {
  auto* flow = new FlowLayout(this, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (Palette palette : palettes) {
    auto* tile = new PaletteTile(palette, palette == current, this);
    // Each tile's lambda copies its palette, as the loop variable has moved on when the tap comes.
    connect(tile, &QAbstractButton::clicked, this, guarded([onChanged, palette] {
              if (onChanged) onChanged(palette);
            }));
    flow->addWidget(tile);
  }
}

// Looks the tile up by the object name set in PaletteTile and returns null for a palette this
// group does not offer.
QAbstractButton* PaletteSwatches::tile(Palette palette) const {
  return findChild<QAbstractButton*>(QStringLiteral("palette-") + paletteName(palette));
}

// The column must exist before build, which fills body_. The first build runs directly, so the
// sheet has its content and size when the constructor returns. The controller is held by reference
// and must outlive the sheet.
DisplaySettingsSheet::DisplaySettingsSheet(AppController& controller, std::function<void(QWidget* host)> chooseFont,
                                           QWidget* parent)
    : QWidget(parent), controller_(controller), chooseFont_(std::move(chooseFont)) {
  setObjectName(QStringLiteral("display-settings"));
  body_ = addScrollingColumn(this, QStringLiteral("display-settings-column"), QMargins(20, 4, 20, 20));
  connect(&controller_, &AppController::changed, this, &DisplaySettingsSheet::scheduleRebuild);
  // The controls take colours from the theme while they are built, so a theme change needs new
  // ones even when no setting changed.
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, &DisplaySettingsSheet::scheduleRebuild);
  build();
}

// Reached from each notification, the ones caused by this sheet's own controls included. The
// rebuild is deferred because the control that sent the change is often still inside its signal
// handler.
void DisplaySettingsSheet::scheduleRebuild() {
  if (sizeSlider_ && sizeSlider_->isSliderDown()) {
    showTextSize();
    rebuildAfterDrag_ = true;
    return;
  }
  rebuild_.schedule();
}

void DisplaySettingsSheet::rebuildNow() {
  // Drops a rebuild still waiting, so a direct call is not followed by a second build of the same
  // state.
  rebuild_.cancel();
  build();
}

// Repeats for the live widgets what build computes for new ones; the step limits and the preview
// formula must stay the same in both, or the row would jump when the drag ends. The null checks
// cover pointers that QPointer has cleared with their widgets.
void DisplaySettingsSheet::showTextSize() {
  const double scale = readerTextScale(controller_);
  const int step = textScaleStepIndex(scale);
  if (auto* value = qobject_cast<QLabel*>(sizeValue_.data())) value->setText(textScalePercent(kTextScaleSteps[step]));
  if (sizeSlider_) sizeSlider_->setAccessibleName(textScalePercent(kTextScaleSteps[step]));
  if (smaller_) smaller_->setEnabled(step > 0);
  if (larger_) larger_->setEnabled(step < kTextScaleStepCount - 1);
  if (preview_) {
    // Starts from the label's present font, so the Bible family chosen in build stays and only the
    // size changes.
    QFont font = preview_->font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(18 * scale * bibleFontScale(controller_, "ko")))));
    preview_->setFont(font);
  }
}

// Replaces the whole column from the current settings and theme. The order of the addWidget calls
// is the order on screen.
void DisplaySettingsSheet::build() {
  // The cast relies on addScrollingColumn giving its column a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  // A control with the keyboard focus (the slider moved by the arrow keys)
  // has its namesake in the new build take the focus.
  QString focusedName;
  // Read before the old controls leave the tree, since they lose the focus with it. A focus
  // outside the column is left alone.
  if (QWidget* focused = QApplication::focusWidget(); focused && body_->isAncestorOf(focused))
    focusedName = focused->objectName();
  // Runs when build returns, after the new controls exist. The old namesake has left the tree by
  // then, so the search finds the new one. A control without an object name, or one no longer
  // built, gets no focus back.
  const auto refocus = qScopeGuard([this, &focusedName] {
    if (focusedName.isEmpty()) return;
    if (auto* again = body_->findChild<QWidget*>(focusedName); again && !again->isHidden())
      again->setFocus(Qt::OtherFocusReason);
  });
  // The old controls may still be delivering the click that caused this rebuild.
  clearRebuiltLayout(column);
  const AppTheme& theme = currentTheme();
  AppController& c = controller_;

  column->addWidget(heading(localize("글자 크기"), TextRole::titleMedium, body_));
  const double scale = readerTextScale(c);
  const int step = textScaleStepIndex(scale);
  auto* sizeRow = new QWidget(body_);
  auto* sizeLayout = new QHBoxLayout(sizeRow);
  sizeLayout->setContentsMargins(0, 0, 0, 0);
  auto* smaller = new QToolButton(sizeRow);
  smaller->setObjectName(QStringLiteral("text-smaller"));
  smaller->setAutoRaise(true);
  smaller->setIcon(blockIcon(BlockIcon::textSmaller, theme.scheme.onSurface, 24));
  smaller->setIconSize(QSize(24, 24));
  smaller->setToolTip(localize("작게"));
  smaller->setEnabled(step > 0);
  // The step is the one at build time; the rebuild that follows a change makes a new button with
  // the new step.
  connect(smaller, &QToolButton::clicked, this, guarded([&c, step] { setTextScaleStep(c, step - 1); }));
  auto* slider = new QSlider(Qt::Horizontal, sizeRow);
  slider->setObjectName(QStringLiteral("text-size"));
  slider->setRange(0, kTextScaleStepCount - 1);
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  // Range and value are set before valueChanged is connected. Otherwise opening the sheet would
  // store a step, replacing a stored scale that is not in the list with 100%.
  slider->setValue(step);
  slider->setAccessibleName(textScalePercent(kTextScaleSteps[step]));
  // While dragging, the slider reports each step it crosses, so the text behind the sheet follows
  // at once and not only on release.
  connect(slider, &QSlider::valueChanged, this, guarded([&c](int value) { setTextScaleStep(c, value); }));
  // The slider no longer counts as down when this signal comes, so scheduleRebuild now takes its
  // normal path. A press and release without a notification in between leaves the flag false and
  // nothing is rebuilt.
  connect(slider, &QSlider::sliderReleased, this, guarded([this] {
            if (!rebuildAfterDrag_) return;
            rebuildAfterDrag_ = false;
            scheduleRebuild();
          }));
  sizeSlider_ = slider;
  auto* value = new QLabel(textScalePercent(kTextScaleSteps[step]), sizeRow);
  value->setObjectName(QStringLiteral("text-size-value"));
  value->setMinimumWidth(QFontMetrics(value->font()).horizontalAdvance(QStringLiteral("175%")) + 8);
  value->setAlignment(Qt::AlignCenter);
  setTextRole(value, TextRole::labelLarge);
  auto* larger = new QToolButton(sizeRow);
  larger->setObjectName(QStringLiteral("text-larger"));
  larger->setAutoRaise(true);
  larger->setIcon(blockIcon(BlockIcon::textLarger, theme.scheme.onSurface, 24));
  larger->setIconSize(QSize(24, 24));
  larger->setToolTip(localize("크게"));
  larger->setEnabled(step < kTextScaleStepCount - 1);
  connect(larger, &QToolButton::clicked, this, guarded([&c, step] { setTextScaleStep(c, step + 1); }));
  // Handed to the members so that showTextSize reaches the current row. Each build must set them
  // again, as the old widgets are on their way out.
  sizeValue_ = value;
  smaller_ = smaller;
  larger_ = larger;
  sizeLayout->addWidget(smaller);
  sizeLayout->addWidget(slider, 1);
  sizeLayout->addWidget(value);
  sizeLayout->addWidget(larger);
  column->addWidget(sizeRow);

  auto* preview = new QLabel(localize("태초에 하나님이 천지를 창조하시니라"), body_);
  preview->setObjectName(QStringLiteral("text-preview"));
  preview->setWordWrap(true);
  QFont previewFont = theme.text.bodyLarge.font();
  // Without a chosen Korean Bible font the preview keeps the family of the theme's body text.
  if (const auto family = bibleFontFamily(c, QStringLiteral("ko"))) previewFont.setFamilies({*family});
  // The base of 18 px is multiplied by the text scale and the font's own factor: 18 * 1.15 * 1.0
  // is 20.7, shown at 21. The lower bound of 1 is there because Qt does not accept a pixel size of
  // 0.
  previewFont.setPixelSize(std::max(1, static_cast<int>(std::lround(18 * scale * bibleFontScale(c, "ko")))));
  preview->setFont(previewFont);
  preview->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name()));
  preview->setContentsMargins(0, 6, 0, 6);
  column->addWidget(preview);
  preview_ = preview;

  // Without a fonts page to go to, the button would only close the sheet.
  if (chooseFont_) {
    auto* fontRow = new QHBoxLayout;
    fontRow->addStretch();
    auto* font = new QPushButton(localize("글꼴 고르기"), body_);
    font->setObjectName(QStringLiteral("font-choice"));
    font->setIcon(blockIcon(BlockIcon::letter, theme.scheme.primary, 18));
    setButtonStyle(font, "text");
    connect(font, &QPushButton::clicked, this, guarded([this] {
              // Close the sheet first, so that coming back from the fonts page shows the reader.
              QWidget* host = window();
              // A local copy, so the call below does not depend on this widget still being there
              // after dismiss. The new host is likewise read from the sheet before it is
              // dismissed.
              auto choose = chooseFont_;
              for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
                  host = sheet->parentWidget();
                  sheet->dismiss();
                  break;
                }
              }
              if (choose) choose(host);
            }));
    fontRow->addWidget(font);
    auto* fontHolder = new QWidget(body_);
    fontHolder->setLayout(fontRow);
    fontRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fontHolder);
  }

  column->addWidget(heading(localize("줄 간격"), TextRole::titleMedium, body_));
  const double spacing = lineHeightChoice(readerLineHeight(c));
  QList<SegmentOption> spacings;
  QString chosenSpacing;
  for (int i = 0; i < kLineHeightCount; ++i) {
    const double h = kLineHeights[i];
    // The key is the index as text, so the buttons are named line-height-0 to line-height-4, and
    // the index a click reports leads straight back into kLineHeights.
    spacings.append({QString::number(i), lineHeightLabel(h), localize("줄 간격 {0}", {QString::number(h)}), {}});
    if (h == spacing) chosenSpacing = QString::number(i);
  }
  column->addWidget(segmentRow(
      QStringLiteral("line-height"), spacings, chosenSpacing, false,
      [&c](int i) { setReaderLineHeight(c, kLineHeights[i]); }, body_));

  column->addWidget(heading(localize("화면"), TextRole::titleMedium, body_));
  const ThemeMode mode = themeModeSetting(c);
  const QList<SegmentOption> modes{{QStringLiteral("system"), localize("기기 설정"), {}, BlockIcon::systemMode},
                                   {QStringLiteral("light"), localize("밝게"), {}, BlockIcon::sun},
                                   {QStringLiteral("dark"), localize("어둡게"), {}, BlockIcon::moon}};
  // The handler turns the index into a mode by position, so it must change together with the order
  // of `modes`: 0 system, 1 light, 2 dark. Selection goes by key instead, through themeModeName.
  column->addWidget(segmentRow(
      QStringLiteral("theme-mode"), modes, themeModeName(mode), true,
      [&c](int i) {
        setThemeMode(c, i == 0 ? ThemeMode::system : i == 1 ? ThemeMode::light : ThemeMode::dark);
      },
      body_));

  // One or two groups, depending on the mode just read. The handler captures the flag `light` and
  // not the group, which lives only as long as this loop.
  for (const PaletteGroup& group : displayPaletteGroups(c)) {
    const bool light = group.brightness == Brightness::light;
    auto* sub = heading(group.heading, TextRole::titleSmall, body_);
    sub->setObjectName(light ? QStringLiteral("palettes-light-heading") : QStringLiteral("palettes-dark-heading"));
    column->addWidget(sub);
    auto* swatches = new PaletteSwatches(
        group.palettes, group.current,
        [&c, light](Palette p) {
          if (light)
            setLightPalette(c, p);
          else
            setDarkPalette(c, p);
        },
        body_);
    swatches->setObjectName(light ? QStringLiteral("palettes-light") : QStringLiteral("palettes-dark"));
    column->addWidget(swatches);
  }

  column->addWidget(switchRow(
      QStringLiteral("device-colors"), localize("기기 색 쓰기"),
      localize("단추·강조색을 휴대폰 배경화면(안드로이드 12 이상)이나 Windows 강조색에 맞춥니다"),
      deviceColorsSetting(c), [&c](bool on) { setDeviceColors(c, on); }, body_));
  // A missing setting counts as on, so stickies show until the user turns them off.
  column->addWidget(switchRow(
      QStringLiteral("show-stickies"), localize("포스트잇 보이기"), localize("끄면 절 옆에 작은 표시만 남습니다"),
      c.settings().flag(kShowStickiesKey, true), [&c](bool on) { setShowStickies(c, on); }, body_));
  // Takes up the spare height, so a tall sheet keeps the rows together at the top.
  column->addStretch();
}

// The settings widget is built without a parent and then handed to BottomSheet::open. Its minimum
// height of 560 keeps the sheet from opening as a thin strip around the scrolling column, which
// could shrink much further.
BottomSheet* showDisplaySettingsSheet(QWidget* context, AppController& controller,
                                      std::function<void(QWidget* host)> chooseFont) {
  BottomSheetOptions options;
  options.draggable = true;
  options.maxHeightFraction = 1.0;
  auto* sheet = new DisplaySettingsSheet(controller, std::move(chooseFont));
  sheet->setMinimumHeight(560);
  return BottomSheet::open(context, sheet, options);
}

}  // namespace tarvene

/*
 * Holds the look of the whole application and hands it to Qt. buildAppTheme() derives a colour
 * scheme from palette and accent, and text styles from the scheme; applyTheme() stores the result
 * in one shared slot, passes on its font, palette and style sheet, and tells listeners. A proxy
 * style over Fusion paints check boxes, radio buttons and switches from that slot. Widgets pick
 * variants through dynamic properties such as textRole and buttonStyle, which the sheet's
 * selectors match, so the setters at the end polish a widget again after a change.
 */
#include "core/ui/theme.h"

#include "core/ui/fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tarvene {

// Alpha is written as 0 to 255, which Qt style sheets accept: white at alpha 20 gives
// rgba(255,255,255,20).
QString cssRgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

namespace {

// The largest square centred in `rect`: the box a check box or radio mark is drawn in.
QRectF centredSquare(const QRect& rect) {
  // A 40 × 18 rectangle at the origin gives side 18 and a square from x = 11, y = 0.
  const qreal side = std::min(rect.width(), rect.height());
  return {rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side};
}

// Check box: a 1.5 px frame in the outline colour with radius 5, filled with primary
// and an on-primary mark when checked. Fusion derives its frame from the window
// colour, which all but disappears on the dark palettes.
void drawThemeCheckBox(const QStyleOption& option, QPainter& p) {
  const auto& s = currentTheme().scheme;
  // The partly checked state is filled like the checked one and differs in its mark, a dash
  // instead of a tick.
  const bool on = option.state & (QStyle::State_On | QStyle::State_NoChange);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (!(option.state & QStyle::State_Enabled)) p.setOpacity(0.38);
  const QRectF box = centredSquare(option.rect);
  const qreal side = box.width();
  if (on) {
    p.setPen(Qt::NoPen);
    p.setBrush(s.primary);
    p.drawRoundedRect(box, 5, 5);
    // The stroke is a ninth of the side, 2 px at side 18, and stays at 1.5 px below side 13.5.
    QPen mark(s.onPrimary, std::max<qreal>(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    if (option.state & QStyle::State_NoChange) {
      p.drawLine(QPointF(box.left() + side * 0.27, box.center().y()),
                 QPointF(box.right() - side * 0.27, box.center().y()));
    } else {
      // The tick in shares of the side; at side 18 it runs from about (4.3, 9.4) over (7.6, 12.6)
      // to (13.9, 5.6).
      const QPointF points[] = {{box.left() + side * 0.24, box.top() + side * 0.52},
                                {box.left() + side * 0.42, box.top() + side * 0.70},
                                {box.left() + side * 0.77, box.top() + side * 0.31}};
      p.drawPolyline(points, 3);
    }
  } else {
    p.setPen(QPen(s.outline, 1.5));
    p.setBrush(Qt::NoBrush);
    // A stroke lies half on either side of its path, so an inset of half its 1.5 px width keeps
    // the frame inside the box.
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
  }
  p.restore();
}

// Radio button: the outline colour when off, primary ring and dot when on.
void drawThemeRadioButton(const QStyleOption& option, QPainter& p) {
  const auto& s = currentTheme().scheme;
  const bool on = option.state & QStyle::State_On;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (!(option.state & QStyle::State_Enabled)) p.setOpacity(0.38);
  const QRectF box = centredSquare(option.rect);
  const qreal side = box.width();
  p.setPen(QPen(on ? s.primary : s.outline, 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(box.adjusted(1, 1, -1, -1));
  if (on) {
    p.setPen(Qt::NoPen);
    p.setBrush(s.primary);
    const qreal dot = side * 0.5;
    p.drawEllipse(QRectF(box.center().x() - dot / 2, box.center().y() - dot / 2, dot, dot));
  }
  p.restore();
}

// Reads the mark set by setSwitchLook(). Drawing and measuring both ask here, so the size reserved
// fits what is painted; no widget means a plain check box.
bool drawnAsSwitch(const QWidget* widget) {
  return widget && widget->property("controlStyle").toString() == QLatin1String("switch");
}

// Switch: a white thumb on a green track when on, a grey one when off.
void drawThemeSwitch(const QStyleOption& option, QPainter& p) {
  const bool dark = currentTheme().isDark();
  const bool on = option.state & QStyle::State_On;
  const QColor track =
      on ? (dark ? hexColor(0x30D158) : hexColor(0x34C759)) : (dark ? hexColor(0x39393D) : hexColor(0xE9E9EA));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (!(option.state & QStyle::State_Enabled)) p.setOpacity(0.38);
  const QRectF r = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(track);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  const qreal inset = 2;
  const qreal thumb = r.height() - 2 * inset;
  // In a 51 × 31 rectangle at the origin the track is 50 × 30 and the thumb 26 wide: it starts at
  // x = 2.5 when off and at 22.5 when on.
  const QRectF knob(on ? r.right() - inset - thumb : r.left() + inset, r.top() + inset, thumb, thumb);
  // The shadow goes down first, 1 px lower than the thumb, which then covers it except for the
  // lower rim.
  p.setBrush(QColor(0, 0, 0, 30));
  p.drawEllipse(knob.translated(0, 1));
  p.setBrush(QColor(0xFF, 0xFF, 0xFF));
  p.drawEllipse(knob);
  p.restore();
}

// What a style sheet cannot say: tooltip delay, icon sizes, animation, the
// check box, switch and radio marks.
class AppProxyStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (option && painter) {
      // A switch is a check box to Qt and arrives as the same element, so this test has to come
      // before the plain one.
      if (element == PE_IndicatorCheckBox && drawnAsSwitch(widget)) return drawThemeSwitch(*option, *painter);
      if (element == PE_IndicatorCheckBox) return drawThemeCheckBox(*option, *painter);
      if (element == PE_IndicatorRadioButton) return drawThemeRadioButton(*option, *painter);
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    switch (hint) {
      case SH_ToolTip_WakeUpDelay: return 500;
      case SH_DialogButtonBox_ButtonsHaveIcons: return 0;
      case SH_Menu_FlashTriggeredItem: return 0;
      default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_ToolBarIconSize:
      case PM_ButtonIconSize: return 22;
      case PM_SmallIconSize: return 18;
      // Same width as the style sheet gives its scroll bars (6px); change both together.
      case PM_ScrollBarExtent: return 6;
      case PM_IndicatorWidth: return drawnAsSwitch(widget) ? 51 : 18;
      case PM_IndicatorHeight: return drawnAsSwitch(widget) ? 31 : 18;
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight: return 18;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

AppTheme& themeSlot() {
  // Built on first use, so currentTheme() has a light theme to return before applyTheme() has run.
  static AppTheme theme = buildAppTheme(Brightness::light);
  return theme;
}

}  // namespace

// Decided on the first call and kept for the run: bundled fonts have to be registered before that,
// or a later arrival goes unnoticed.
QString uiFontFamily() {
  // The bundled families answer without listing every font of the system.
  static const QString family = bundledFontFamilies().contains(QStringLiteral("Pretendard")) ||
                                        QFontDatabase::families().contains(QStringLiteral("Pretendard"))
                                    ? QStringLiteral("Pretendard")
                                    : QStringLiteral("Noto Sans CJK KR");
  return family;
}

QStringList themeFontFamilies() {
  // Order matters: Qt looks for a glyph the first family lacks in the ones after it.
  return {uiFontFamily(), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif Hebrew"),
          QStringLiteral("Gentium Plus")};
}

QFont TextStyle::font() const {
  QFont f;
  f.setFamilies(themeFontFamilies());
  // QFont takes whole pixels, so 15.5 would become 16. The line height has no place in a QFont and
  // stays behind in the TextStyle.
  f.setPixelSize(static_cast<int>(std::lround(size)));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

TextStyle makeTextStyle(double size, int weight, std::optional<double> lineHeight, std::optional<double> letterSpacing,
                        std::optional<QColor> color, const QColor& ink) {
  TextStyle s;
  s.size = size;
  s.weight = weight;
  s.lineHeight = lineHeight.value_or(1.3);
  // Letters close up more from 20 px on: size 48 gets -1.44 px and size 20 gets -0.6, while size
  // 15 gets -0.18.
  s.letterSpacing = letterSpacing.value_or(size >= 20 ? -0.03 * size : -0.012 * size);
  s.color = color.value_or(ink);
  return s;
}

QString textRoleName(TextRole role) {
  // Indexed by the enum value, like the table in TypeScale::get(): a new role needs an entry at
  // its own position in both, or names and styles shift. The names also end up in style sheet
  // selectors.
  static const char* names[] = {"displayLarge",  "displayMedium", "displaySmall", "headlineLarge", "headlineMedium",
                                "headlineSmall", "titleLarge",    "titleMedium",  "titleSmall",    "bodyLarge",
                                "bodyMedium",    "bodySmall",     "labelLarge",   "labelMedium",   "labelSmall"};
  return QString::fromLatin1(names[static_cast<int>(role)]);
}

const TextStyle& TypeScale::get(TextRole role) const {
  const TextStyle* all[] = {&displayLarge,  &displayMedium, &displaySmall, &headlineLarge, &headlineMedium,
                            &headlineSmall, &titleLarge,    &titleMedium,  &titleSmall,    &bodyLarge,
                            &bodyMedium,    &bodySmall,     &labelLarge,   &labelMedium,   &labelSmall};
  return *all[static_cast<int>(role)];
}

namespace {

TypeScale buildTypeScale(const QColor& ink, const QColor& secondary) {
  // Letter spacing is left to makeTextStyle(). The last argument puts a style in the secondary
  // ink, as for the three styles of 13 px and less below.
  auto st = [&](double size, int weight, double height, bool secondaryInk = false) {
    return makeTextStyle(size, weight, height, std::nullopt, secondaryInk ? secondary : ink, ink);
  };
  TypeScale t;
  t.displayLarge = st(48, 700, 1.1);
  t.displayMedium = st(40, 700, 1.12);
  t.displaySmall = st(34, 700, 1.18);
  t.headlineLarge = st(30, 700, 1.2);
  t.headlineMedium = st(28, 700, 1.2);
  t.headlineSmall = st(22, 700, 1.25);
  t.titleLarge = st(20, 600, 1.25);
  t.titleMedium = st(17, 600, 1.3);
  t.titleSmall = st(15, 600, 1.3);
  t.bodyLarge = st(17, 400, 1.4);
  t.bodyMedium = st(15, 400, 1.4);
  t.bodySmall = st(13, 400, 1.35, true);
  t.labelLarge = st(15, 600, 1.3);
  t.labelMedium = st(13, 500, 1.3, true);
  t.labelSmall = st(11, 500, 1.3, true);
  return t;
}

}  // namespace

AppTheme buildAppTheme(Brightness brightness, std::optional<Palette> palette, const QColor& accent) {
  AppTheme t;
  t.brightness = brightness;
  // The order counts: the scheme is built from the palette chosen here, and the text colours from
  // the scheme.
  t.palette = palette.value_or(defaultPalette(brightness));
  t.accent = accent;
  t.scheme = buildColorScheme(t.palette, accent);
  t.text = buildTypeScale(t.scheme.onSurface, t.scheme.onSurfaceVariant);
  return t;
}

// One grey for both modes, stronger on dark: alpha 0x3D is about 24 %, 0x1F about 12 %.
QColor AppTheme::fieldOverlay() const { return QColor(0x76, 0x76, 0x80, isDark() ? 0x3D : 0x1F); }
QColor AppTheme::fieldFill() const { return blendOver(fieldOverlay(), scheme.surface); }
QColor AppTheme::dialogBackground() const { return isDark() ? hexColor(0x2C2C2E) : hexColor(0xF9F9FB); }
QColor AppTheme::sheetBackground() const { return isDark() ? hexColor(0x1C1C1E) : scheme.surface; }
QColor AppTheme::snackbarBackground() const { return isDark() ? hexColor(0x2C2C2E) : QColor(0x1D, 0x1D, 0x1F, 0xF2); }

// Card and panel swap the two surface colours between dark and light, so within one theme they
// differ wherever surface and surfaceContainer do.
QColor cardSurfaceColor(const AppTheme& theme) {
  return theme.isDark() ? theme.scheme.surface : theme.scheme.surfaceContainer;
}
QColor panelSurfaceColor(const AppTheme& theme) {
  return theme.isDark() ? theme.scheme.surfaceContainer : theme.scheme.surface;
}
QColor fillOverlayColor(const AppTheme& theme) { return theme.fieldOverlay(); }
// Same overlay as fillColor(), but over the panel colour instead of the card colour; pick by the
// ground the fill lies on.
QColor opaqueFillColor(const AppTheme& theme) { return blendOver(fillOverlayColor(theme), panelSurfaceColor(theme)); }
QColor fillColor(const AppTheme& theme) { return blendOver(fillOverlayColor(theme), cardSurfaceColor(theme)); }

QPalette AppTheme::qtPalette() const {
  const auto& s = scheme;
  QPalette p;
  auto all = [&](QPalette::ColorRole role, const QColor& c) { p.setColor(QPalette::All, role, c); };
  all(QPalette::Window, s.surface);
  all(QPalette::WindowText, s.onSurface);
  all(QPalette::Base, s.surface);
  all(QPalette::AlternateBase, s.surfaceContainerLow);
  all(QPalette::Text, s.onSurface);
  all(QPalette::BrightText, s.onPrimary);
  all(QPalette::Button, fieldFill());
  all(QPalette::ButtonText, s.primary);
  all(QPalette::Highlight, s.primary);
  all(QPalette::HighlightedText, s.onPrimary);
  // Tooltips are inverted: a light box on the dark theme, a dark one on the light theme.
  all(QPalette::ToolTipBase, isDark() ? hexColor(0xF5F5F7) : hexColor(0x1D1D1F));
  all(QPalette::ToolTipText, isDark() ? QColor(0, 0, 0) : QColor(0xFF, 0xFF, 0xFF));
  all(QPalette::PlaceholderText, s.onSurfaceVariant);
  all(QPalette::Link, s.primary);
  all(QPalette::LinkVisited, s.primary);
  all(QPalette::Light, s.surfaceContainerLowest);
  all(QPalette::Midlight, s.surfaceContainerLow);
  all(QPalette::Mid, s.outlineVariant);
  all(QPalette::Dark, s.outline);
  all(QPalette::Shadow, s.shadow);
  // Comes after the lines above, since setting a role for QPalette::All also overwrites its
  // disabled entry.
  const QColor disabled = withOpacity(s.onSurfaceVariant, 0.5);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

// Colours are written into the text, so the sheet is a snapshot of this theme and has to be built
// again for another. As in CSS the more specific selector wins, and between equals the later one:
// the order of the rules is part of the result.
QString AppTheme::styleSheet() const {
  const auto& s = scheme;
  const QColor ink = s.onSurface, sec = s.onSurfaceVariant;
  const QColor fill = fieldFill();
  const QColor disabledText = withOpacity(sec, 0.5);
  const QColor filledHover = blendOver(QColor(255, 255, 255, 20), s.primary);
  const QColor menuBg = dialogBackground();
  const QColor tooltipBg = isDark() ? QColor(0xF5, 0xF5, 0xF7, 0xF2) : QColor(0x1D, 0x1D, 0x1F, 0xF2);
  const QColor tooltipInk = isDark() ? QColor(0, 0, 0) : QColor(255, 255, 255);
  QString out;
  auto rule = [&](const QString& selector, const QString& body) {
    out += selector + QStringLiteral(" {") + body + QStringLiteral("}\n");
  };
  // The radius is half the height, 22 px of content plus 2 × 9 of padding = 40, which makes the
  // ends full half circles.
  const QString pill = QStringLiteral(
      "border:none;border-radius:20px;padding:9px 18px;min-height:22px;min-width:28px;"
      "font-size:15px;font-weight:600;");
  rule(QStringLiteral("QToolTip"),
       QStringLiteral(
           "background:%1;color:%2;border:none;border-radius:8px;padding:4px 8px;font-size:12px;font-weight:500;")
           .arg(cssRgba(tooltipBg), cssRgba(tooltipInk)));
  rule(QStringLiteral("QMenu"),
       QStringLiteral("background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:6px;font-size:15px;")
           .arg(cssRgba(menuBg), cssRgba(ink), cssRgba(s.outlineVariant)));
  rule(QStringLiteral("QMenu::item"), QStringLiteral("padding:7px 16px;border-radius:8px;background:transparent;"));
  rule(QStringLiteral("QMenu::item:selected"), QStringLiteral("background:%1;").arg(cssRgba(withOpacity(ink, 0.06))));
  rule(QStringLiteral("QMenu::item:disabled"), QStringLiteral("color:%1;").arg(cssRgba(disabledText)));
  rule(QStringLiteral("QMenu::separator"),
       QStringLiteral("height:1px;background:%1;margin:4px 8px;").arg(cssRgba(s.outlineVariant)));
  rule(QStringLiteral("QDialog, QMessageBox"), QStringLiteral("background:%1;").arg(cssRgba(menuBg)));

  // Buttons: the plain one is the outlined look (field overlay, primary text).
  rule(QStringLiteral("QPushButton"),
       pill + QStringLiteral("background:%1;color:%2;").arg(cssRgba(fill), cssRgba(s.primary)));
  rule(QStringLiteral("QPushButton:hover"),
       QStringLiteral("background:%1;").arg(cssRgba(blendOver(withOpacity(ink, 0.04), fill))));
  rule(QStringLiteral("QPushButton:pressed"),
       QStringLiteral("background:%1;").arg(cssRgba(blendOver(withOpacity(ink, 0.08), fill))));
  rule(QStringLiteral("QPushButton:disabled"),
       QStringLiteral("color:%1;background:%2;")
           .arg(cssRgba(disabledText), cssRgba(blendOver(withOpacity(fieldOverlay(), 0.5), s.surface))));
  // This selector weighs as much as QPushButton:hover, :pressed and :disabled and comes after
  // them, so it would hide those states; the filled button therefore needs state rules of its own,
  // which follow.
  rule(QStringLiteral("QPushButton[buttonStyle=\"filled\"]"),
       QStringLiteral("background:%1;color:%2;").arg(cssRgba(s.primary), cssRgba(s.onPrimary)));
  rule(QStringLiteral("QPushButton[buttonStyle=\"filled\"]:hover, QPushButton[buttonStyle=\"filled\"]:pressed"),
       QStringLiteral("background:%1;").arg(cssRgba(filledHover)));
  rule(QStringLiteral("QPushButton[buttonStyle=\"filled\"]:disabled"),
       QStringLiteral("background:%1;color:%2;")
           .arg(cssRgba(blendOver(withOpacity(ink, 0.12), s.surface)), cssRgba(disabledText)));
  // Sets no colour, so the primary ink of the plain button remains, and undoes the pill's minimum
  // size to sit tight around its text.
  rule(QStringLiteral("QPushButton[buttonStyle=\"text\"]"),
       QStringLiteral(
           "background:transparent;border-radius:10px;padding:6px 10px;min-width:0px;min-height:0px;font-weight:500;"));
  rule(QStringLiteral("QPushButton[buttonStyle=\"text\"]:hover"),
       QStringLiteral("background:%1;").arg(cssRgba(withOpacity(ink, 0.04))));
  rule(QStringLiteral("QPushButton[buttonStyle=\"text\"]:pressed"),
       QStringLiteral("background:%1;").arg(cssRgba(withOpacity(ink, 0.08))));
  rule(QStringLiteral("QPushButton[buttonStyle=\"text\"]:disabled"), QStringLiteral("background:transparent;"));
  rule(QStringLiteral("QPushButton[buttonStyle=\"elevated\"]"), QStringLiteral("padding:8px 16px;"));
  rule(QStringLiteral("QToolButton"),
       QStringLiteral("background:transparent;border:none;border-radius:8px;padding:4px;color:%1;")
           .arg(cssRgba(s.primary)));
  rule(QStringLiteral("QToolButton:hover"), QStringLiteral("background:%1;").arg(cssRgba(withOpacity(ink, 0.04))));
  rule(QStringLiteral("QToolButton:pressed"), QStringLiteral("background:%1;").arg(cssRgba(withOpacity(ink, 0.08))));

  // Text fields: filled, no border at rest, a faint primary border in focus.
  const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox");
  // The transparent border holds the space of the focus and error borders, so the text does not
  // shift when one of them appears.
  rule(fields, QStringLiteral("background:%1;color:%2;border:1px solid transparent;border-radius:10px;padding:9px 11px;"
                              "font-size:15px;selection-background-color:%3;selection-color:%2;")
                   .arg(cssRgba(fill), cssRgba(ink), cssRgba(withOpacity(s.primary, 0.22))));
  rule(QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QComboBox:focus"),
       QStringLiteral("border:1px solid %1;").arg(cssRgba(withOpacity(s.primary, 0.45))));
  // Equal in weight to QLineEdit:focus and later, so a field marked with an error keeps the error
  // border while it has the focus.
  rule(QStringLiteral("QLineEdit[error=\"true\"]"), QStringLiteral("border:1px solid %1;").arg(cssRgba(s.error)));
  rule(QStringLiteral("QComboBox::drop-down"), QStringLiteral("border:none;width:24px;"));
  rule(QStringLiteral("QComboBox QAbstractItemView"),
       QStringLiteral(
           "background:%1;color:%2;border-radius:12px;padding:4px;selection-background-color:%3;selection-color:%2;")
           .arg(cssRgba(menuBg), cssRgba(ink), cssRgba(withOpacity(ink, 0.06))));

  // Lists and trees: rounded rows, a primary selection.
  rule(QStringLiteral("QListView, QTreeView, QTableView"),
       QStringLiteral("background:transparent;color:%1;border:none;outline:0;font-size:16px;").arg(cssRgba(ink)));
  rule(QStringLiteral("QListView::item"), QStringLiteral("padding:8px 16px;border-radius:10px;"));
  rule(QStringLiteral("QListView::item:hover, QTreeView::item:hover"),
       QStringLiteral("background:%1;").arg(cssRgba(withOpacity(ink, 0.04))));
  rule(QStringLiteral("QListView::item:selected, QTreeView::item:selected"),
       QStringLiteral("background:%1;color:%2;").arg(cssRgba(withOpacity(s.primary, 0.08)), cssRgba(s.primary)));
  rule(QStringLiteral("QHeaderView::section"),
       QStringLiteral(
           "background:transparent;color:%1;border:none;border-bottom:1px solid %2;padding:6px;font-weight:600;")
           .arg(cssRgba(sec), cssRgba(s.outlineVariant)));

  // As with the fields, a transparent line reserves the 2 px that the selected tab colours.
  rule(QStringLiteral("QTabBar::tab"),
       QStringLiteral("background:transparent;color:%1;font-size:15px;font-weight:500;padding:8px 14px;"
                      "border:none;border-bottom:2px solid transparent;")
           .arg(cssRgba(sec)));
  rule(QStringLiteral("QTabBar::tab:selected"),
       QStringLiteral("color:%1;font-weight:600;border-bottom:2px solid %2;").arg(cssRgba(ink), cssRgba(s.primary)));
  rule(QStringLiteral("QTabBar::tab:hover"), QStringLiteral("background:%1;").arg(cssRgba(withOpacity(ink, 0.04))));
  rule(QStringLiteral("QTabWidget::pane"), QStringLiteral("border:none;"));

  rule(QStringLiteral("QScrollArea"), QStringLiteral("background:transparent;border:none;"));
  rule(QStringLiteral("QScrollBar:vertical"), QStringLiteral("background:transparent;width:6px;margin:0;"));
  rule(QStringLiteral("QScrollBar:horizontal"), QStringLiteral("background:transparent;height:6px;margin:0;"));
  rule(QStringLiteral("QScrollBar::handle"),
       QStringLiteral("background:%1;border-radius:3px;min-height:24px;min-width:24px;")
           .arg(cssRgba(withOpacity(ink, 0.28))));
  rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line"),
       QStringLiteral("width:0;height:0;border:none;background:none;"));
  rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page"), QStringLiteral("background:none;"));

  rule(QStringLiteral("QSlider::groove:horizontal"),
       QStringLiteral("height:4px;background:%1;border-radius:2px;").arg(cssRgba(fill)));
  rule(QStringLiteral("QSlider::sub-page:horizontal"),
       QStringLiteral("background:%1;border-radius:2px;").arg(cssRgba(s.primary)));
  // The handle is 22 px high on a groove of 4, so it needs (22 - 4) / 2 = 9 px of overhang above
  // and below, given as a negative margin.
  rule(QStringLiteral("QSlider::handle:horizontal"),
       QStringLiteral("background:#FFFFFF;width:22px;height:22px;margin:-9px 0;border-radius:11px;border:1px solid %1;")
           .arg(cssRgba(s.outlineVariant)));
  // The transparent text colour hides the percentage, which has no room in a bar 4 px high.
  rule(QStringLiteral("QProgressBar"),
       QStringLiteral("background:%1;border:none;border-radius:2px;min-height:4px;max-height:4px;color:transparent;")
           .arg(cssRgba(fill)));
  rule(QStringLiteral("QProgressBar::chunk"),
       QStringLiteral("background:%1;border-radius:2px;").arg(cssRgba(s.primary)));

  // Cards of the theme and dividers.
  rule(QStringLiteral("QFrame[frameRole=\"card\"]"),
       QStringLiteral("background:%1;border:none;border-radius:14px;").arg(cssRgba(s.surfaceContainer)));
  rule(QStringLiteral("QFrame[frameRole=\"divider\"]"),
       QStringLiteral("background:%1;border:none;max-height:1px;min-height:1px;").arg(cssRgba(s.outlineVariant)));

  // Text roles: the colour follows the theme; size and weight come with the font.
  for (int r = 0; r <= static_cast<int>(TextRole::labelSmall); ++r) {
    // The loop ends at labelSmall, which has to stay the last role; a role placed after it would
    // get no colour rule.
    const auto role = static_cast<TextRole>(r);
    rule(QStringLiteral("*[textRole=\"%1\"]").arg(textRoleName(role)),
         QStringLiteral("color:%1;background:transparent;").arg(cssRgba(text.get(role).color)));
  }
  // An ink role overrides the text role's colour; it also works on a label without a text role.
  rule(QStringLiteral("*[inkRole=\"secondary\"], *[textRole][inkRole=\"secondary\"]"),
       QStringLiteral("color:%1;").arg(cssRgba(sec)));
  // Two attributes outweigh the single textRole selector, so the ink wins. Primary and error ink
  // need a text role on the widget; the secondary rule above also matches without one.
  rule(QStringLiteral("*[textRole][inkRole=\"primary\"]"), QStringLiteral("color:%1;").arg(cssRgba(s.primary)));
  rule(QStringLiteral("*[textRole][inkRole=\"error\"]"), QStringLiteral("color:%1;").arg(cssRgba(s.error)));
  return out;
}

// The reference leads to the shared slot, which applyTheme() overwrites in place: a kept reference
// sees the new theme, a copied colour does not.
const AppTheme& currentTheme() { return themeSlot(); }

ThemeNotifier& ThemeNotifier::instance() {
  static ThemeNotifier notifier;
  return notifier;
}

void applyTheme(const AppTheme& theme) {
  // Stored first, because the proxy style and the listeners read currentTheme(). Without a
  // QApplication the theme is stored and announced, and nothing is handed to Qt widgets.
  themeSlot() = theme;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app) {
    static bool styled = false;
    if (!styled) {
      styled = true;
      // Installed once: the style reads the current theme while painting, so a later theme needs
      // no new one. QApplication takes ownership of it.
      QApplication::setStyle(new AppProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    }
    QFont font = theme.text.bodyMedium.font();
    QApplication::setFont(font);
    QApplication::setPalette(theme.qtPalette());
    app->setStyleSheet(theme.styleSheet());
  }
  // Sent last, so that listeners find the font, palette and style sheet already in place.
  Q_EMIT ThemeNotifier::instance().themeChanged();
}

namespace {
// Property selectors are matched when a widget is polished; match again after a change.
void repolish(QWidget* widget) {
  // A widget that has not been polished yet needs nothing: its first polish reads the properties
  // as they stand.
  if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}
}  // namespace

// The property brings the colour through the style sheet, while the font is set here; the polish
// comes last so that the selectors see the new role.
void setTextRole(QWidget* widget, TextRole role) {
  widget->setProperty("textRole", textRoleName(role));
  widget->setFont(currentTheme().text.get(role).font());
  repolish(widget);
}

void setSwitchLook(QAbstractButton* box) {
  box->setProperty("controlStyle", QStringLiteral("switch"));
  // The mark grows from 18 × 18 to 51 × 31, so the layout has to ask for the size again, after the
  // property is set.
  box->updateGeometry();
  repolish(box);
}

// The sheet knows "filled", "text" and "elevated"; another name, such as "outlined", leaves the
// plain button look.
void setButtonStyle(QWidget* button, const char* style) {
  button->setProperty("buttonStyle", QString::fromLatin1(style));
  repolish(button);
}

}  // namespace tarvene

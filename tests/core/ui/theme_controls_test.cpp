// The theme reaches the toolkit's own controls: check and radio marks in the
// scheme's outline and primary colours, and ink roles on labels.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>

#include "ui_test_support.h"

using namespace tarvene;

namespace {

class ThemeControlsTest : public test::UiTest {};

// Close enough to survive antialiasing at the pixel's edge.
bool themeControlsNear(const QColor& a, const QColor& b, int tolerance = 24) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The indicator of a shown button as it is painted, composited over the page colour.
QImage themeControlsIndicator(QAbstractButton& button, QStyle::SubElement element) {
  button.resize(button.sizeHint());
  button.show();
  QStyleOptionButton option;
  option.initFrom(&button);
  const QRect indicator = button.style()->subElementRect(element, &option, &button);
  return button.grab().toImage().copy(indicator);
}

TEST_F(ThemeControlsTest, CheckAndRadioMarksUseOutlineAndPrimaryInLightAndDark) {
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(brightness == Brightness::dark ? "dark" : "light");
    applyTheme(buildAppTheme(brightness));
    const auto& s = currentTheme().scheme;
    const struct {
      bool radio, checked;
      QPoint where;  // a pixel of the frame or the fill
      QColor expected;
    } cases[] = {
        {false, false, {0, 9}, s.outline},  // the frame's left edge
        {false, false, {9, 9}, s.surface},  // nothing inside an empty box
        {false, true, {9, 2}, s.primary},   // the fill above the mark
        {true, false, {1, 9}, s.outline},   // the ring
        {true, true, {9, 9}, s.primary},    // the dot
        {true, true, {1, 9}, s.primary},    // the ring of a chosen button
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (c.radio ? "radio " : "check ") << c.checked << " at " << c.where.x() << ","
                                      << c.where.y());
      QWidget page;
      page.setAutoFillBackground(true);
      std::unique_ptr<QAbstractButton> button;
      if (c.radio)
        button = std::make_unique<QRadioButton>(QStringLiteral("역본"), &page);
      else
        button = std::make_unique<QCheckBox>(QStringLiteral("역본"), &page);
      button->setChecked(c.checked);
      page.show();
      const QImage mark =
          themeControlsIndicator(*button, c.radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator);
      ASSERT_EQ(mark.size(), QSize(18, 18));
      const QColor got = mark.pixelColor(c.where);
      EXPECT_TRUE(themeControlsNear(got, c.expected))
          << got.name().toStdString() << " instead of " << c.expected.name().toStdString();
    }
  }
}

TEST_F(ThemeControlsTest, SwitchRowsShowATrackWithAWhiteThumb) {
  const struct {
    Brightness brightness;
    bool checked;
    QColor track;
    QPoint thumb;  // the thumb sits at the end the state names
  } cases[] = {
      {Brightness::light, true, QColor(0x34C759), {36, 15}},
      {Brightness::light, false, QColor(0xE9E9EA), {15, 15}},
      {Brightness::dark, true, QColor(0x30D158), {36, 15}},
      {Brightness::dark, false, QColor(0x39393D), {15, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.brightness == Brightness::dark ? "dark " : "light ") << c.checked);
    applyTheme(buildAppTheme(c.brightness));
    QWidget page;
    page.setAutoFillBackground(true);
    QCheckBox box(&page);
    setSwitchLook(&box);
    box.setChecked(c.checked);
    page.show();
    const QImage look = themeControlsIndicator(box, QStyle::SE_CheckBoxIndicator);
    ASSERT_EQ(look.size(), QSize(51, 31));
    const QPoint trackPixel(c.checked ? 8 : 43, 15);  // beside the thumb
    EXPECT_TRUE(themeControlsNear(look.pixelColor(trackPixel), c.track))
        << look.pixelColor(trackPixel).name().toStdString();
    EXPECT_TRUE(themeControlsNear(look.pixelColor(c.thumb), Qt::white))
        << look.pixelColor(c.thumb).name().toStdString();
    box.click();
    EXPECT_NE(box.isChecked(), c.checked) << "the switch still toggles";
  }
}

TEST_F(ThemeControlsTest, InkRolesColourLabelsWithOrWithoutATextRole) {
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(brightness == Brightness::dark ? "dark" : "light");
    applyTheme(buildAppTheme(brightness));
    const AppTheme& theme = currentTheme();
    const struct {
      std::optional<TextRole> role;
      const char* ink;
      QColor expected;
    } cases[] = {
        {TextRole::bodyLarge, "secondary", theme.secondaryInk()},  // an ink style made secondary
        {TextRole::labelSmall, "secondary", theme.secondaryInk()},
        {std::nullopt, "secondary", theme.secondaryInk()},
        {TextRole::bodyLarge, nullptr, theme.ink()},
        {TextRole::bodySmall, "primary", theme.scheme.primary},
        {TextRole::bodyMedium, "error", theme.scheme.error},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.ink ? c.ink : "no ink role");
      QLabel label(QStringLiteral("버전 0.3.26"));
      if (c.role) setTextRole(&label, *c.role);
      if (c.ink) label.setProperty("inkRole", QString::fromLatin1(c.ink));
      label.ensurePolished();
      EXPECT_EQ(label.palette().color(QPalette::WindowText).rgba(), c.expected.rgba());
    }
  }
}

}  // namespace

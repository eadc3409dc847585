/*
 * Renders every mapped icon and judges the result by its pixels instead of comparing against
 * stored images. The tests turn an enum value into a Symbol and then into a pixmap or QIcon, and
 * coverageOf reduces a pixmap to a drawn share and a colour verdict. Edge softness and peak alpha
 * are measured separately, for high-density screens and for the disabled state. Fixed sizes and
 * ratios are passed in, so the expected pixel counts do not depend on the screen.
 */
#include <QImage>
#include <QPainter>
#include <functional>
#include <vector>

#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "support/test_support.h"
#include "ui_test_support.h"

using namespace tarvene;

class IconsTest : public test::UiTest {};

namespace {

// The label carries the set's name and the enum's number, so a failure inside the nested loops
// points to one enum value.
struct MappedIcon {
  QString label;
  Symbol symbol;
};

// Walks the enum by number, so its values must run from 0 without gaps and `last` must be the
// highest one; it is included. E has to be written out at the call, because it cannot be deduced
// from a lambda passed as std::function.
template <typename E>
void addSet(std::vector<MappedIcon>& out, const char* set, E last, const std::function<Symbol(E)>& of) {
  for (int i = 0; i <= static_cast<int>(last); ++i)
    out.push_back({QStringLiteral("%1 #%2").arg(QLatin1String(set)).arg(i), of(static_cast<E>(i))});
}

std::vector<MappedIcon> everyMappedIcon() {
  std::vector<MappedIcon> out;
  addSet<IconKind>(out, "IconKind", kLastIconKind, [](IconKind k) { return symbolOf(k); });
  // HomeIcon goes in twice because its symbol also depends on the filled flag.
  addSet<HomeIcon>(out, "HomeIcon", kLastHomeIcon, [](HomeIcon k) { return symbolOf(k, false); });
  addSet<HomeIcon>(out, "HomeIcon filled", kLastHomeIcon, [](HomeIcon k) { return symbolOf(k, true); });
  addSet<ModuleIcon>(out, "ModuleIcon", kLastModuleIcon, [](ModuleIcon k) { return symbolOf(k); });
  addSet<ReaderIcon>(out, "ReaderIcon", kLastReaderIcon, [](ReaderIcon k) { return symbolOf(k); });
  addSet<BlockIcon>(out, "BlockIcon", kLastBlockIcon, [](BlockIcon k) { return symbolOf(k); });
  return out;
}

// Share of the pixmap's pixels that are drawn, and whether every drawn pixel has the colour asked for.
struct Coverage {
  double inked = 0;
  bool onlyColour = true;
};

Coverage coverageOf(const QPixmap& pm, const QColor& colour) {
  // ARGB32 keeps colour apart from alpha, so a half-transparent edge pixel can still be compared
  // with the full colour.
  const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  Coverage c;
  int inked = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor px = img.pixelColor(x, y);
      // Faint edge pixels count neither as ink nor against the colour.
      if (px.alpha() < 128) continue;
      ++inked;
      // Three steps of slack per channel absorb rounding: for a red of 100, 103 passes and 104
      // does not.
      if (std::abs(px.red() - colour.red()) > 3 || std::abs(px.green() - colour.green()) > 3 ||
          std::abs(px.blue() - colour.blue()) > 3)
        c.onlyColour = false;
    }
  // The cast avoids integer division, which would give 0 for any partly drawn icon. The pixmap
  // must have pixels, or this is 0/0.
  c.inked = double(inked) / (img.width() * img.height());
  return c;
}

}  // namespace

TEST_F(IconsTest, EveryMappedIconRendersInBothThemes) {
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    const AppTheme theme = buildAppTheme(brightness);
    for (const QColor& colour : {theme.ink(), theme.scheme.primary}) {
      for (const MappedIcon& icon : everyMappedIcon()) {
        SCOPED_TRACE(icon.label.toStdString() + " " + icon.symbol.name);
        // ASSERT ends the whole test at the first unmapped icon, while the EXPECT checks below go
        // on to the next icon.
        ASSERT_STRNE(icon.symbol.name, "") << "no symbol chosen";
        const QPixmap pm = symbolPixmap(icon.symbol, colour, 24, 1.0);
        ASSERT_EQ(pm.size(), QSize(24, 24));
        const Coverage c = coverageOf(pm, colour);
        // Of 576 pixels, at least 6 must be drawn (6/576 is about 0.0104) and at most 518.
        EXPECT_GT(c.inked, 0.01) << "empty or missing icon";
        EXPECT_LT(c.inked, 0.9) << "a filled square, not a symbol";
        EXPECT_TRUE(c.onlyColour) << "not tinted with the theme colour";
      }
    }
  }
}

TEST_F(IconsTest, FilledFormDiffersFromOutline) {
  const QColor ink = Qt::black;
  for (const HomeIcon icon : {HomeIcon::house, HomeIcon::bookmark, HomeIcon::gear}) {
    const QImage outline = homeIconPixmap(icon, false, ink, 24, 1.0).toImage();
    const QImage filled = homeIconPixmap(icon, true, ink, 24, 1.0).toImage();
    EXPECT_NE(outline, filled);
    EXPECT_GT(coverageOf(QPixmap::fromImage(filled), ink).inked, coverageOf(QPixmap::fromImage(outline), ink).inked);
  }
}

TEST_F(IconsTest, IconsRenderAtTheScreensRatioNotScaledUp) {
  const QIcon icon = readerIcon(ReaderIcon::bookmark, Qt::black);
  ASSERT_FALSE(icon.isNull());
  const QPixmap at2 = icon.pixmap(QSize(24, 24), 2.0);
  EXPECT_EQ(at2.size(), QSize(48, 48));
  EXPECT_DOUBLE_EQ(at2.devicePixelRatio(), 2.0);
  // Scaling a 24-pixel rendering up would double the soft edge: count the half-covered pixels.
  auto softEdge = [](const QImage& img) {
    int n = 0;
    // Counts alphas from 21 to 234, leaving out both nearly clear and nearly solid pixels.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 20 && qAlpha(img.pixel(x, y)) < 235;
    return n;
  };
  const QImage native = symbolPixmap(symbolOf(ReaderIcon::bookmark), Qt::black, 48, 1.0).toImage();
  QImage scaledUp = symbolPixmap(symbolOf(ReaderIcon::bookmark), Qt::black, 24, 1.0)
                        .toImage()
                        .scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const int viaIcon = softEdge(at2.toImage());
  // The icon may have up to a fifth more soft pixels than a direct 48-pixel rendering: 120 where
  // that has 100.
  EXPECT_LE(viaIcon, softEdge(native) * 1.2);
  EXPECT_LT(viaIcon, softEdge(scaledUp));
}

TEST_F(IconsTest, DisabledIconIsFaded) {
  const QIcon icon = blockIcon(BlockIcon::starFilled, QColor(0, 0, 0));
  const QImage normal = icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal).toImage();
  const QImage disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
  // The peak alpha comes from the solid inside of the star, so soft edges do not disturb the
  // comparison.
  int maxNormal = 0, maxDisabled = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      maxNormal = std::max(maxNormal, qAlpha(normal.pixel(x, y)));
      maxDisabled = std::max(maxDisabled, qAlpha(disabled.pixel(x, y)));
    }
  EXPECT_EQ(maxNormal, 255);
  // 102 is 40% of 255; 100 to 104 passes.
  EXPECT_NEAR(maxDisabled, 102, 2);
}

TEST_F(IconsTest, UnknownSymbolGivesAnEmptyPixmapNotACrash) {
  // The pixmap keeps its requested size and stays clear, whereas the icon for the same unknown
  // name is null.
  const QPixmap pm = symbolPixmap(Symbol{"no_such_symbol_here"}, Qt::black, 24, 1.0);
  EXPECT_EQ(pm.size(), QSize(24, 24));
  EXPECT_EQ(coverageOf(pm, Qt::black).inked, 0.0);
  EXPECT_TRUE(symbolIcon(Symbol{"no_such_symbol_here"}, Qt::black).isNull());
}

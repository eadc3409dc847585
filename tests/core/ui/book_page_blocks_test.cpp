// The colour swatch, the answer option, the verse action button, the margin
// sticky tile and the page sheet's note placement.
#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "core/ui/answer_option_tile.h"
#include "core/ui/book_page_sheet.h"
#include "core/ui/color_swatch_button.h"
#include "core/ui/icons.h"
#include "core/ui/verse_action_button.h"
#include "support/test_support.h"
#include "ui_test_support.h"

namespace tarvene::test {
namespace {

class BookPageBlocksTest : public UiTest {};

TEST_F(BookPageBlocksTest, ColourSwatchReportsTapsAndLeavesTheChoiceToItsOwner) {
  int taps = 0;
  ColorSwatchButton swatch(QColor(0x1D, 0x4E, 0xD8), false, [&] { ++taps; });
  // The fixed size matters to the clicks below: (16, 13) is the exact centre of 32 × 26.
  EXPECT_EQ(swatch.size(), QSize(32, 26));
  EXPECT_EQ(swatch.accessibleName(), QStringLiteral("색 고르기"));
  swatch.show();
  QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(16, 13));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(swatch.selected()) << "the owner sets the selection";
  // The corners outside the circle are no target.
  QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(4, 1));
  // (4, 1) is 12 px from the centre both ways, about 17 in all, while a circle that fits the
  // height of 26 has a radius of at most 13. The tap count therefore stays at 1.
  EXPECT_EQ(taps, 1);
  swatch.setSelected(true);
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&swatch);
  ASSERT_NE(a11y, nullptr);
  // The selection must also reach assistive technology, as the checked state of the accessible
  // interface.
  EXPECT_TRUE(a11y->state().checked);
  setUiLang(UiLang::en);
  // The language is switched before this temporary button is built, so its name comes out in
  // English; the first swatch was named in Korean.
  EXPECT_EQ(ColorSwatchButton(Qt::red, true, {}).accessibleName(), QStringLiteral("Choose colour"));
}

TEST_F(BookPageBlocksTest, AnswerOptionShowsItsVerdictAndReactsOnlyWithAnAction) {
  struct Case {
    std::optional<bool> verdict;
    QColor fill;
  };
  const Case cases[] = {
      {true, QColor(0x34, 0xC7, 0x59, qRound(0.16 * 255))},
      {false, QColor(0xFF, 0x3B, 0x30, qRound(0.16 * 255))},
      {std::nullopt, panelSurfaceColor(currentTheme())},
  };
  for (const Case& c : cases) {
    const QColor fill = AnswerOptionTile::fillFor(c.verdict);
    // QColor::rgb() reports an opaque colour whatever the alpha is, so this compares the hue only
    // and the alpha needs its own check. 0.16 × 255 = 40.8 rounds to 41, and the tolerance of 1
    // allows for another way of rounding.
    EXPECT_EQ(fill.rgb(), c.fill.rgb());
    EXPECT_NEAR(fill.alpha(), c.fill.alpha(), 1);
  }
  int taps = 0;
  AnswerOptionTile tile(QStringLiteral("In the beginning"), std::nullopt, std::nullopt, [&] { ++taps; });
  // The tile's height depends on its width, so it is asked for at the same 300 px it is then
  // given.
  tile.resize(300, tile.heightForWidth(300));
  tile.show();
  QTest::mouseClick(&tile, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  tile.setVerdict(true);
  EXPECT_EQ(tile.verdict(), std::optional<bool>(true));

  AnswerOptionTile judged(QStringLiteral("Wrong"), QStringLiteral("Noto Serif CJK KR"), false, {});
  // An empty callback makes the tile inert, whatever its verdict is.
  EXPECT_FALSE(judged.reacts());
  EXPECT_EQ(judged.font().families().first(), QStringLiteral("Noto Serif CJK KR"));
  judged.show();
  QTest::mouseClick(&judged, Qt::LeftButton);  // nothing to call, nothing breaks
  // A long option wraps: taller for a narrow tile.
  AnswerOptionTile longer(QString(QStringLiteral("word ")).repeated(40), std::nullopt, std::nullopt, {});
  EXPECT_GT(longer.heightForWidth(200), longer.heightForWidth(800));
  // However few lines the text needs, the tile keeps room for the icon and the padding above and
  // below it.
  EXPECT_GE(longer.heightForWidth(800), 2 * AnswerOptionTile::kPadY + AnswerOptionTile::kIcon);
}

TEST_F(BookPageBlocksTest, VerseActionButtonStaysSeventySixWideWithOneLine) {
  int taps = 0;
  VerseActionButton short_(themedIcon(IconKind::note, Qt::black), QStringLiteral("복사"), [&] { ++taps; });
  VerseActionButton wide(themedIcon(IconKind::note, Qt::black), QStringLiteral("a label far wider than the tile"), {});
  EXPECT_EQ(short_.width(), 76);
  EXPECT_EQ(wide.width(), 76);
  EXPECT_EQ(short_.shownLabel(), QStringLiteral("복사"));
  // The label shown is cut, while text() keeps the full wording.
  EXPECT_NE(wide.shownLabel(), wide.text());
  EXPECT_LE(QFontMetrics(wide.labelFont()).horizontalAdvance(wide.shownLabel()), 76);
  // The wide label uses a smaller font, yet both buttons have the same height, so a row of them
  // stays aligned.
  EXPECT_EQ(short_.height(), wide.height());
  // A label far too wide shrinks no further than legible and ends in an ellipsis.
  EXPECT_EQ(short_.labelFont(), short_.font());
  // The font shrinks to no less than 0.85 of its normal size; the 1 px of slack allows for
  // rounding to whole pixels. What still does not fit is cut with the ellipsis.
  EXPECT_GE(QFontInfo(wide.labelFont()).pixelSize(), QFontInfo(wide.font()).pixelSize() * 0.85 - 1);
  EXPECT_TRUE(wide.shownLabel().endsWith(QChar(0x2026)));
  short_.show();
  QTest::mouseClick(&short_, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
}

TEST_F(BookPageBlocksTest, MarginNotesKeepFiftyApartAndNeverAboveTheirVerse) {
  // Three notes of one verse, then a verse whose line lies within that run, then one far below.
  const std::vector<double> tops = marginStickyTops({100, 100, 100, 160, 400});
  // Each top is the larger of the note's own line and the previous top + 50. The three at 100
  // become 100, 150 and 200; 160 is pushed to 250; 400 is already beyond 300 and stays at its
  // line.
  EXPECT_EQ(tops, (std::vector<double>{100, 150, 200, 250, 400}));
  EXPECT_TRUE(marginStickyTops({}).empty());
  EXPECT_EQ(pagePaperColor(Brightness::light), QColor(0xFB, 0xF6, 0xEA));
  EXPECT_EQ(pagePaperColor(Brightness::dark), QColor(0x2B, 0x27, 0x22));
}

TEST_F(BookPageBlocksTest, MarginStickyTileCutsItsTextAndHitsItsTurnedBox) {
  int taps = 0;
  const QString text = QString(QStringLiteral("a long sticky note text ")).repeated(6);
  MarginStickyTile tile(text, QColor(0xFF, 0xF4, 0xA3), Brightness::light, false, [&] { ++taps; });
  // An assertion, because the next check indexes the second line.
  ASSERT_EQ(tile.shownLines().size(), 2);
  EXPECT_TRUE(tile.shownLines()[1].endsWith(QChar(0x2026)));
  EXPECT_EQ(tile.toolTip(), text) << "the whole text on hover";
  // The flag passed as false turns the note by +0.05; the short note at the end passes true and
  // turns the other way.
  EXPECT_DOUBLE_EQ(tile.angle(), 0.05);
  // Turned clockwise, the top-right corner drops below the unturned corner.
  const QPoint corner = (tile.boxRect().topRight() + QPointF(-1, 0.5)).toPoint();
  // The point is 1 px in from the right and half a pixel below the top edge, so it lies inside the
  // unturned box. A hit test against the plain rectangle would wrongly accept it, and the click
  // that follows must be ignored as well.
  EXPECT_FALSE(tile.hitsNote(corner));
  tile.show();
  QTest::mouseClick(&tile, Qt::LeftButton, {}, corner);
  EXPECT_EQ(taps, 0);
  // The centre lies inside the note at any small turn, so this click has to count.
  QTest::mouseClick(&tile, Qt::LeftButton, {}, tile.boxRect().center().toPoint());
  EXPECT_EQ(taps, 1);
  MarginStickyTile shortNote(QStringLiteral("Amen"), Qt::yellow, Brightness::dark, true, {});
  EXPECT_EQ(shortNote.shownLines(), QStringList{QStringLiteral("Amen")});
  EXPECT_DOUBLE_EQ(shortNote.angle(), -0.05);
}

TEST_F(BookPageBlocksTest, SheetStacksItsLayersAndBlankPageShowsPaperOnly) {
  // The layer painters append their names here, so the vector records both which layers were
  // painted and in what order. They hold it by reference and are kept by the sheet, so it is
  // declared before the sheet.
  std::vector<QString> order;
  BookPageSheet::Layers layers;
  layers.pageSize = QSize(300, 420);
  layers.twoPage = true;
  layers.leftPage = true;
  layers.paper = [&](QPainter& p, const QSizeF& s) {
    order.push_back(QStringLiteral("paper"));
    p.fillRect(QRectF(QPointF(), s), pagePaperColor(Brightness::light));
  };
  layers.content = [&](QPainter&, const QSizeF&) { order.push_back(QStringLiteral("content")); };
  layers.ribbon = true;
  layers.ribbonPainter = [&](QPainter&, const QSizeF& s) {
    order.push_back(QStringLiteral("ribbon"));
    // The ribbon's painter gets the size of the ribbon, not that of the page as paper and content
    // do.
    EXPECT_EQ(s, QSizeF(14, 90));
  };
  layers.stickies = {{60, QStringLiteral("one"), Qt::yellow}, {70, QStringLiteral("two"), Qt::cyan}};
  std::vector<int> taps;
  layers.onStickyTap = [&](int i) { taps.push_back(i); };
  BookPageSheet sheet(layers);
  EXPECT_EQ(sheet.pageRect().size(), QSize(300, 420));
  // The notes stick out on the outer side: to the left for a left page, and not at all to the
  // right. The widget is thus wider than its page.
  EXPECT_GT(sheet.overhang().left(), 34);
  EXPECT_EQ(sheet.overhang().right(), 0);
  sheet.placePage(QPoint(100, 50));
  // placePage puts the page, not the widget, at the given point; the overhang then reaches further
  // left than x = 100.
  EXPECT_EQ(sheet.geometry().topLeft() + sheet.pageRect().topLeft(), QPoint(100, 50));
  const QImage image = sheet.renderPage(2);
  // The image covers the page alone, without the overhang: 300 × 420 at a ratio of 2.
  EXPECT_EQ(image.size(), QSize(600, 840));
  // The sheet has not been shown yet, so these entries come from renderPage alone, with one call
  // for each layer.
  EXPECT_EQ(order,
            (std::vector<QString>{QStringLiteral("paper"), QStringLiteral("content"), QStringLiteral("ribbon")}));
  ASSERT_EQ(sheet.stickyTiles().size(), 2u);
  sheet.show();
  MarginStickyTile* second = sheet.stickyTiles()[1];
  QTest::mouseClick(second, Qt::LeftButton, {}, second->boxRect().center().toPoint());
  // The callback receives the index in `stickies`, so the second note reports 1.
  EXPECT_EQ(taps, std::vector<int>{1});
  // The second note asks for 70, but the first stands at 60 and notes keep 50 apart, so it lands
  // at 110. The box and page offsets are added to turn the widget's position into one measured
  // from the page's top.
  EXPECT_EQ(second->pos().y() + second->boxRect().top() - sheet.pageRect().top(), 110);

  // Clearing drops what the first sheet recorded, since the blank page below uses the same paper
  // painter.
  order.clear();
  BlankBookPage blank(QSize(300, 420), true, false, layers.paper);
  EXPECT_TRUE(blank.stickyTiles().empty());
  blank.renderPage(1);
  EXPECT_EQ(order, std::vector<QString>{QStringLiteral("paper")});
}

// A page rendered from the sheet's layers stands for them until they change;
// one of another pixel ratio or size is never shown.
TEST_F(BookPageBlocksTest, SheetShowsItsRenderedPageUntilItsLayersChange) {
  // Counts real paints of the content layer. Together with the colour it tells whether the sheet
  // used the rendered page or painted its layers.
  int contentPaints = 0;
  BookPageSheet::Layers layers;
  layers.pageSize = QSize(200, 280);
  layers.paper = [](QPainter& p, const QSizeF& s) { p.fillRect(QRectF(QPointF(), s), Qt::white); };
  layers.content = [&](QPainter&, const QSizeF&) { ++contentPaints; };
  BookPageSheet sheet(layers);
  // The ratio is read from the sheet so that the matching case matches on any screen.
  const qreal dpr = sheet.devicePixelRatioF();
  // `size` is in logical pixels: the pixmap gets size × ratio real ones and is then tagged with
  // that ratio, so it still measures `size` when drawn.
  const auto renderedOf = [&](QColor colour, qreal ratio, QSize size) {
    QPixmap page(size * ratio);
    page.setDevicePixelRatio(ratio);
    page.fill(colour);
    return page;
  };
  // grab() makes the sheet paint itself now. Its image is in device pixels, so the page's logical
  // centre is multiplied by the ratio before the pixel is read. Red means the rendered page was
  // shown; white is the paper, since the content painter draws nothing.
  const auto middle = [&] {
    const QImage shot = sheet.grab().toImage();
    return shot.pixelColor((QPointF(sheet.pageRect().center()) * shot.devicePixelRatio()).toPoint());
  };
  struct Case {
    const char* what;
    QPixmap page;
    bool shown;
  };
  for (const Case& shownCase :
       {Case{"the page rendered for the sheet", renderedOf(Qt::red, dpr, layers.pageSize), true},
        Case{"at another pixel ratio", renderedOf(Qt::red, dpr * 2, layers.pageSize), false},
        Case{"of another size", renderedOf(Qt::red, dpr, QSize(100, 280)), false}}) {
    SCOPED_TRACE(shownCase.what);
    // Setting the layers again discards the page of the previous case, so each case starts with
    // none.
    sheet.setLayers(layers);
    sheet.setRenderedPage(shownCase.page);
    // Reset just before the grab, so that only the paint behind the next check is counted.
    contentPaints = 0;
    EXPECT_EQ(middle(), shownCase.shown ? QColor(Qt::red) : QColor(Qt::white));
    EXPECT_EQ(contentPaints, shownCase.shown ? 0 : 1);
  }
  // New content (a stroke being drawn) or new layers: painted again.
  sheet.setRenderedPage(renderedOf(Qt::red, dpr, layers.pageSize));
  // Replacing the content painter alone is enough to drop the rendered page, without setting the
  // other layers again.
  sheet.setContentPainter([&](QPainter&, const QSizeF&) { ++contentPaints; });
  EXPECT_EQ(middle(), QColor(Qt::white));
  sheet.setRenderedPage(renderedOf(Qt::red, dpr, layers.pageSize));
  sheet.setLayers(layers);
  EXPECT_EQ(middle(), QColor(Qt::white));
}

TEST_F(BookPageBlocksTest, Screenshots) {
  for (const bool dark : {false, true}) {
    // The theme is applied before the widgets are created, as several of them take their colours
    // from it or from the brightness passed in.
    applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
    QWidget frame;
    frame.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&frame);
    auto* swatches = new QHBoxLayout;
    // Counts the swatches as they are added, so that only the second is built as selected.
    int i = 0;
    for (const QColor c : {QColor(0x1F, 0x29, 0x37), QColor(0x1D, 0x4E, 0xD8), QColor(0xC0, 0x39, 0x2B)})
      swatches->addWidget(new ColorSwatchButton(c, i++ == 1, [] {}));
    swatches->addStretch();
    column->addLayout(swatches);
    column->addWidget(new AnswerOptionTile(QStringLiteral("In the beginning was the Word"), std::nullopt, true, {}));
    column->addWidget(
        new AnswerOptionTile(QStringLiteral("태초에 하나님이 천지를 창조하시니라"), std::nullopt, false, {}));
    column->addWidget(
        new AnswerOptionTile(QStringLiteral("And the earth was without form"), std::nullopt, std::nullopt, [] {}));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    for (const char* label : {"복사", "공유", "여러 절", "포스트잇", "노트에 넣기", "역본 비교"})
      actions->addWidget(new VerseActionButton(themedIcon(IconKind::note, Qt::black), QString::fromUtf8(label), [] {}));
    actions->addStretch();
    column->addLayout(actions);
    auto* notes = new QHBoxLayout;
    // The yellow and pink sticky papers of the brightness.
    notes->addWidget(new MarginStickyTile(QStringLiteral("The Word was in the beginning with God"),
                                          dark ? QColor(0x5B, 0x52, 0x21) : QColor(0xFF, 0xF4, 0xA3),
                                          dark ? Brightness::dark : Brightness::light, true, {}));
    notes->addWidget(new MarginStickyTile(QStringLiteral("말씀이 육신이 되어"),
                                          dark ? QColor(0x5E, 0x2F, 0x42) : QColor(0xFF, 0xD3, 0xE2),
                                          dark ? Brightness::dark : Brightness::light, false, {}));
    notes->addStretch();
    column->addLayout(notes);
    frame.resize(560, 420);
    // Checks only that an image was produced, not what it shows. The brightness is part of the
    // name, so the second pass does not overwrite the first.
    EXPECT_FALSE(
        grabScreenshot(frame, QStringLiteral("core_book_page_blocks_%1").arg(dark ? "dark" : "light")).isEmpty());
  }
}

}  // namespace
}  // namespace tarvene::test
